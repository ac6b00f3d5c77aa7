// Language packages: where they are found, how one text is looked up, and
// how a package is applied to a live component tree. A package is an XML file
// (any encoding its declaration names) per class and language: a message
// element named after a key holds its text in "Msg"; a component element
// named after a component holds property paths and their values as
// attributes.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "orvane/platform/Variant.h"
#include "orvane/ui/LangMessage.h"
#include "orvane/ui/StdCtrls.h"
#include "orvane/ui/UiTypes.h"

typedef struct _xmlNode xmlNode;
typedef struct _xmlDoc xmlDoc;
typedef struct _xmlAttr xmlAttr;

namespace orv {

// CodePageToLangDir, GetLangPath, ReadLangMessage, GetLangMessage and
// GetAttributeText: orvane/ui/LangMessage.h.

// Failures of the language controller: a package that cannot be found or
// parsed (with the parser's reason), a reader asked for while inactive.
class LanguageControllerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using TNotifyEvent = std::function<void(QObject* sender)>;
using TLoadComponentEvent = std::function<void(QObject* xComponent, xmlNode* xComponentNode)>;

// Applies one element of a package to one component.
class ILangRead {
 public:
  virtual ~ILangRead() = default;
  virtual QObject* Component() const = 0;
  virtual xmlNode* ComponentNode() const = 0;
  virtual void SetComponent(QObject* component) = 0;
  virtual void SetComponentNode(xmlNode* node) = 0;
  // By position (an integer variant) or by name (a string variant).
  virtual void ReadAttribute(const Variant& indexOrName) = 0;
  virtual void ReadAttributes() = 0;
};

class TComponentRead : public ILangRead {
 public:
  TComponentRead(QObject* component, xmlNode* node);
  QObject* Component() const override { return component_; }
  xmlNode* ComponentNode() const override { return node_; }
  void SetComponent(QObject* component) override { component_ = component; }
  void SetComponentNode(xmlNode* node) override { node_ = node; }
  void ReadAttribute(const Variant& indexOrName) override;
  void ReadAttributes() override;

  // The attribute's name is a property path of the component, its text the
  // value; a path that does not resolve or a value that does not fit is
  // skipped.
  virtual void ApplyAttribute(xmlAttr* attribute);

 private:
  QPointer<QObject> component_;
  xmlNode* node_;
};

// Combo boxes keep their selected item while their items are rewritten.
class TCustomComboBoxRead : public TComponentRead {
 public:
  using TComponentRead::TComponentRead;
  void ReadAttributes() override;
};

// The same for the data-aware combo boxes of the component pack
// (classes that inherit "TwwDBCustomComboBox" and publish "ItemIndex").
class TwwDBCustomComboBoxRead : public TComponentRead {
 public:
  using TComponentRead::TComponentRead;
  void ReadAttributes() override;
};

class TReaderFactory {
 public:
  static std::shared_ptr<ILangRead> CreateComponentReader(QObject* component, xmlNode* node);
};

// Walks a component tree over an open package document.
class TLangReader {
 public:
  explicit TLangReader(xmlDoc* document);
  virtual ~TLangReader() = default;

  void SetExcludeControls(const TStrings* list);  // null empties the list
  const QStringList& ExcludeControls() const { return exclude_; }
  bool IsExcluded(const QString& name) const;
  // The first element named so, anywhere in the document; null for a name
  // that is not a valid element name.
  xmlNode* FindComponentNode(const QString& name) const;
  // The form's own element (the document element, for a form alone), then
  // the component's element by name, then every component it owns (each
  // once, though a container's controls are also the form's).
  virtual void LoadComponent(QObject* component);

  TLoadComponentEvent BeforeLoadComponent;
  TLoadComponentEvent AfterLoadComponent;

 private:
  void Apply(QObject* component, xmlNode* node);
  void LoadOnce(QObject* component);

  QSet<QObject*> loaded_;  // during one LoadComponent
  int depth_ = 0;

  xmlDoc* document_;
  QStringList exclude_;
};

class TLanguageController : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool Active READ Active WRITE SetActive)
  Q_PROPERTY(QObject* XmlText READ XmlText)
  Q_PROPERTY(QObject* ExcludeControls READ ExcludeControls)

 public:
  explicit TLanguageController(QObject* owner = nullptr);
  ~TLanguageController() override;

  bool Active() const;
  // Opens (parses the in-memory text or the file, raising
  // LanguageControllerError on failure) or closes the package.
  void SetActive(bool active);

  const AnsiString& FileName() const { return fileName_; }
  void SetFileName(const AnsiString& name);
  TStrings* XmlText() const { return xmlText_.get(); }
  TStrings* ExcludeControls() const { return exclude_.get(); }
  void SetExcludeControls(const TStrings* list);
  xmlDoc* Document() const { return document_; }
  // Raises "No active LanguageController!" while inactive.
  TLangReader& Reader() const;

  // While the controller is being built from a design (between BeginLoading
  // and Loaded), a requested activation waits in StreamedActive.
  void BeginLoading() { loading_ = true; }
  void Loaded();
  bool StreamedActive() const { return streamedActive_; }

  TNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TLoadComponentEvent BeforeLoadComponent, AfterLoadComponent;

 private:
  void XmlChanged();
  void Open();
  void Close();
  void DropDocument();

  std::unique_ptr<TStrings> xmlText_;
  std::unique_ptr<TStrings> exclude_;
  AnsiString fileName_;
  xmlDoc* document_ = nullptr;
  std::unique_ptr<TLangReader> reader_;
  bool streamedActive_ = false;
  bool loading_ = false;
};

// The controller of a form: the package by class name, from the language
// folder of the client or server profile.
class TQzLangController : public TLanguageController {
  Q_OBJECT
  Q_CLASSINFO("enum:DesignType", "TDesignType")
  Q_PROPERTY(int DesignType READ DesignTypeValue WRITE SetDesignTypeValue)
  ORV_ENUM_ACCESSORS(DesignType, TDesignType)

 public:
  explicit TQzLangController(QObject* owner = nullptr);
  const AnsiString& LangPackageName() const { return packageName_; }
  // The folder is taken now: a later DesignType does not move FileName.
  void SetLangPackageName(const AnsiString& name);
  TDesignType DesignType() const { return designType_; }
  void SetDesignType(TDesignType type) { designType_ = type; }

 private:
  AnsiString packageName_;
  TDesignType designType_ = TDesignType::dtClient;
};

}  // namespace orv
