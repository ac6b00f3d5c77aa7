// TQZForm: the base form of every window. It owns the code-page converter
// QzConverter and the language controller LangController; on creation it
// clears input-method names, sets fonts for the English code page and turns
// one-image button glyphs into normal/disabled strips; it converts itself
// once on request; when shown it applies the language packages of its class
// chain (the most basic class first).
//
// A derived form builds its components in its constructor and then calls
// FormCreate(), as the platform runs the create handler after the design of
// every class of the chain is applied.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "orvane/platform/Variant.h"
#include "orvane/ui/CodeConverter.h"
#include "orvane/ui/Font.h"
#include "orvane/ui/LanguageController.h"
#include "orvane/ui/UiTypes.h"

namespace orv {

class TQZForm : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
  Q_PROPERTY(QObject* Font READ Font)
  Q_CLASSINFO("enum:Color", "TColor")
  Q_PROPERTY(int Color READ ColorValue WRITE SetColorValue)
  ORV_ENUM_ACCESSORS(Color, TColor)
  Q_PROPERTY(bool KeyPreview READ KeyPreview WRITE SetKeyPreview)
  Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)

 public:
  // A form of this class itself, with its create handler run. Raises when
  // the converter needs the translation library and cannot load it.
  explicit TQZForm(QWidget* parent = nullptr);
  ~TQZForm() override;

  TCodeConverter* QzConverter() const { return converter_; }
  // Null in the BDE edition.
  TQzLangController* LangController() const { return langController_; }
  bool Converted() const { return converted_; }
  bool LoadLangOnShow() const { return loadLangOnShow_; }
  void SetLoadLangOnShow(bool on) { loadLangOnShow_ = on; }

  QString Caption() const { return windowTitle(); }
  void SetCaption(const QString& caption) { setWindowTitle(caption); }
  QString Hint() const { return toolTip(); }
  void SetHint(const QString& hint) { setToolTip(hint); }
  TFont* Font() const { return font_.get(); }
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  // With KeyPreview the form's key events fire before the focused control
  // gets the key; without it only for keys that reach the form itself.
  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool on) { keyPreview_ = on; }
  // Off: no hint of the form or its controls shows.
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool on) { showHint_ = on; }

  // The form's key events; setting the key to 0 (or the text to empty)
  // swallows it, so the control does not get it.
  std::function<void(QObject* sender, int& key, Qt::KeyboardModifiers shift)> OnKeyDown;
  std::function<void(QObject* sender, int& key, Qt::KeyboardModifiers shift)> OnKeyUp;
  std::function<void(QObject* sender, QString& key)> OnKeyPress;

  // Converts the whole form (deep) the first time; later calls do nothing.
  void ConvertForm();
  AnsiString GetUICodePage() const;
  uint8_t GetUIConvertMode() const;
  void LoadLanguage(bool withAncestors);
  // Applies the packages of the component's class chain down from the first
  // class below the platform's form (with ancestors) or of its own class.
  virtual void ApplyLanguage(QObject* component, bool withAncestors);
  // The same, leaving out the base form's own package "TQZForm".
  virtual void ApplyOwnLanguage(QObject* component, bool withAncestors);
  // A text of a package by key, the default first converted when asked to.
  AnsiString GetLangText(const AnsiString& formName, const AnsiString& key, bool convertDefault,
                         const AnsiString& defaultText) const;

  // Shows the form (modeless). An error raised while the packages are
  // applied on showing reaches the caller here. A form shown otherwise (Qt's
  // show(), a parent shown) writes such an error to the daily log "TQZForm"
  // with the package's name, since Qt's event delivery cannot carry it.
  void Show();

 protected:
  struct DeferCreate {};
  // For derived forms: the create handler waits for their own FormCreate() call.
  TQZForm(QWidget* parent, DeferCreate);
  // The create handler: flags, input-method names, 437 fonts, glyph strips.
  void FormCreate();
  // The show handler: the packages when LoadLangOnShow.
  virtual void FormShow();

  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  void ApplyChain(QObject* component, bool withAncestors, const QMetaObject* stopBelow);
  void AddDisabledGlyphs(QObject* component);
  // The form's key events for one key event; true when a handler swallowed it.
  bool FireKeyEvents(QKeyEvent* event);
  void LogShowError(std::exception_ptr error);

  TCodeConverter* converter_ = nullptr;
  TQzLangController* langController_ = nullptr;
  std::unique_ptr<TFont> font_;
  TColor color_ = clBtnFace;
  bool keyPreview_ = true;
  bool showHint_ = true;
  bool converted_ = false;
  bool loadLangOnShow_ = true;
  std::exception_ptr showError_;
  bool inShow_ = false;
  std::string applyingPackage_;  // the package being applied, for the log
  // The key event the form previewed last and the widget it has reached.
  struct Previewed {
    const QEvent* event = nullptr;
    int type = 0;
    int key = 0;
    quint64 timestamp = 0;
    QPointer<QWidget> at;
  } previewed_;
};

}  // namespace orv
