// TCodeConverter: converts the texts of a form and of the components it owns
// between GB (936) and Big5 (950) through the translation library, switches
// their fonts to a character set that can show the result, and converts
// single values. The direction comes from the code-page settings of the
// client or server profile.
//
// Modes: 0 none; 1 Big5 -> GB; 2 GB -> Big5; 3 none, Big5 fonts; 4 none,
// GB fonts (a GB user interface on a Big5 system).
#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>

#include "orvane/platform/Variant.h"
#include "orvane/ui/TranslatorU.h"
#include "orvane/ui/UiTypes.h"

namespace orv {

class TFont;

class TCodeConverter : public QObject {
  Q_OBJECT
  Q_CLASSINFO("enum:DesignType", "TDesignType")
  Q_PROPERTY(int DesignType READ DesignTypeValue WRITE SetDesignTypeValue)
  ORV_ENUM_ACCESSORS(DesignType, TDesignType)

 public:
  // Reads the client profile; creates the translator when the mode is not 0
  // (raises ETranslatorError when the library cannot be loaded or bound).
  explicit TCodeConverter(QObject* owner = nullptr);
  ~TCodeConverter() override;

  TDesignType DesignType() const { return designType_; }
  void SetDesignType(TDesignType type) { designType_ = type; }
  // Copies the code pages and the UI conversion mode from the profile of
  // DesignType. Does not create or drop the translator.
  void ReadSettings();

  const AnsiString& SysCodePage() const { return sysCodePage_; }
  const AnsiString& UICodePage() const { return uiCodePage_; }
  uint8_t UIConvertMode() const { return uiConvertMode_; }
  TTranslator* Translator() const { return translator_.get(); }

  // On a Big5 system only: the control's caption (or text) GB -> Big5.
  void ConvertFormCaption(QObject* control);
  // Root and the components it owns; Deep also converts tree nodes and grid cells.
  void ConvertControls(QObject* root, bool deep);

  Variant ConvertValue(const Variant& value) const { return ConvertVariant(uiConvertMode_, value); }
  QString ConvertValue(const QString& text) const { return ConvertText(uiConvertMode_, text); }
  // Strings, numbers and dates come back as converted strings; arrays of
  // one dimension element by element (nested arrays alike), of two by
  // first then second index, of more unchanged.
  Variant ConvertVariant(uint8_t mode, const Variant& value) const;
  // A window text: encoded in the source code page of the mode, converted,
  // decoded from the target code page. Modes other than 1 and 2 return it.
  QString ConvertText(uint8_t mode, const QString& text) const;

  // Name "SimSun" and set 134 (modes 0, 1, 4) or 136 (modes 2, 3); any other
  // mode leaves the font alone.
  static void SetFontCharset(uint8_t mode, TFont* font);

  // The process-wide fonts the converter switches: icon titles, hints, menus.
  static TFont& IconFont();
  static TFont& HintFont();
  static TFont& MenuFont();

 private:
  AnsiString ConvertBytes(uint8_t mode, const AnsiString& text) const;
  void ConvertStringProperty(QObject* component, const char* name);
  void ConvertStrings(QObject* component, const char* name);
  void ConvertStringListProperty(QObject* component, const char* name);
  void ConvertStyle(QObject* component);
  void ConvertPanels(QObject* component);
  void ConvertClassStep(QObject* component, bool deep);
  void ConvertListView(QObject* listView);

  TDesignType designType_ = TDesignType::dtClient;
  AnsiString sysCodePage_ = "936";
  AnsiString uiCodePage_ = "936";
  uint8_t uiConvertMode_ = 0;
  std::unique_ptr<TTranslator> translator_;
};

}  // namespace orv
