#include "orvane/ui/QZForm.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QScreen>
#include <QShowEvent>
#include <QStringList>

#include "orvane/diagnostics/QZDownLoadNewFileU.h"
#include "orvane/platform/Edition.h"
#include "orvane/platform/Paths.h"
#include "orvane/ui/Glyphs.h"
#include "orvane/ui/StdCtrls.h"
#include "ui/PropertyPath.h"
#include "ui/QtText.h"

namespace orv {

namespace {

// "orv::TfrmStatus" -> "TfrmStatus": package names are bare class names.
QString BareClassName(const QMetaObject* meta) {
  const QString name = QString::fromLatin1(meta->className());
  const qsizetype colon = name.lastIndexOf("::");
  return colon < 0 ? name : name.mid(colon + 2);
}

// A glyph of one image becomes a strip of normal and disabled images.
void AddDisabledGlyphTo(QObject* button) {
  if (button == nullptr || !HasProperty(button, "Glyph") || !HasProperty(button, "NumGlyphs")) return;
  if (button->property("NumGlyphs").toInt() != 1) return;
  QImage glyph = button->property("Glyph").value<QImage>();
  if (glyph.isNull()) return;
  AddDisabledGlyph(glyph);
  button->setProperty("Glyph", glyph);
  button->setProperty("NumGlyphs", 2);
}

// Speed buttons of our own and of the component library alike.
bool IsSpeedButton(const QObject* object) { return InheritsClass(object, "TSpeedButton"); }

QObjectList SpeedButtonsOf(QObject* component) {
  QObjectList buttons;
  for (QObject* child : OwnedComponents(component))
    if (IsSpeedButton(child)) buttons.append(child);
  return buttons;
}

}  // namespace

TQZForm::TQZForm(QWidget* parent) : TQZForm(parent, DeferCreate{}) { FormCreate(); }

TQZForm::TQZForm(QWidget* parent, DeferCreate) : QWidget(parent, Qt::Window), font_(std::make_unique<TFont>()) {
  setObjectName("QZForm");
  setWindowTitle("QZForm");
  resize(400, 191);
  font_->Bind(this);
  font_->SetName(QString::fromUtf8("宋体"));
  font_->SetHeight(-13);
  SetColor(clBtnFace);
  // The converter raises when it needs the translation library and cannot
  // load it: the form is not created then.
  converter_ = new TCodeConverter(this);
  converter_->setObjectName("QzConverter");
  if (!IsBdeEdition()) langController_ = new TQzLangController(this);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = geometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  // Keys before the controls get them, hints switched off: both are seen
  // before any widget of the form handles the event.
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

TQZForm::~TQZForm() = default;

void TQZForm::SetColor(TColor color) {
  color_ = color;
  QPalette p = palette();
  p.setColor(QPalette::Window, ColorToQColor(color));
  setPalette(p);
  setAutoFillBackground(true);
}

void TQZForm::FormCreate() {
  converted_ = false;
  loadLangOnShow_ = true;
  if (IsBdeEdition()) return;
  const bool english = GetUICodePage() == "437";
  for (QObject* component : OwnedComponents(this)) {
    if (HasProperty(component, "ImeName")) component->setProperty("ImeName", QString());
    // The English code page: fonts that also show GB texts.
    if (english && HasProperty(component, "Font")) {
      TrySetPropertyPath(component, "Font.Charset", Variant(static_cast<int32_t>(GB2312_CHARSET)));
      TrySetPropertyPath(component, "Font.Name", Variant("Tahoma"));
    }
    AddDisabledGlyphs(component);
  }
}

// The first class test that matches decides which buttons get a strip.
void TQZForm::AddDisabledGlyphs(QObject* component) {
  if (InheritsClass(component, "TQzBtnDBEdit") || InheritsClass(component, "TQzBtnDBCombo")) {
    const QObjectList buttons = SpeedButtonsOf(component);
    if (!buttons.isEmpty()) AddDisabledGlyphTo(buttons.front());
  } else if (IsSpeedButton(component) || InheritsClass(component, "TBitBtn")) {
    AddDisabledGlyphTo(component);
  } else if (InheritsClass(component, "TSelectPanel")) {
    for (QObject* button : SpeedButtonsOf(component).mid(0, 3)) AddDisabledGlyphTo(button);
  }
}

void TQZForm::ConvertForm() {
  if (converted_) return;
  converter_->ConvertControls(this, true);
  converted_ = true;
}

AnsiString TQZForm::GetUICodePage() const { return converter_->UICodePage(); }

uint8_t TQZForm::GetUIConvertMode() const { return converter_->UIConvertMode(); }

void TQZForm::LoadLanguage(bool withAncestors) { ApplyLanguage(this, withAncestors); }

void TQZForm::ApplyLanguage(QObject* component, bool withAncestors) {
  ApplyChain(component, withAncestors, &QWidget::staticMetaObject);
}

void TQZForm::ApplyOwnLanguage(QObject* component, bool withAncestors) {
  ApplyChain(component, withAncestors, &TQZForm::staticMetaObject);
}

// Package names from the most basic class down; a later package overrides
// what an earlier one set. A package file that does not exist is skipped.
void TQZForm::ApplyChain(QObject* component, bool withAncestors, const QMetaObject* stopAt) {
  if (langController_ == nullptr || component == nullptr) return;
  QStringList names;
  if (withAncestors) {
    for (const QMetaObject* meta = component->metaObject(); meta != nullptr && meta != stopAt;
         meta = meta->superClass()) {
      if (meta == &QWidget::staticMetaObject) break;
      names.prepend(BareClassName(meta));
    }
  } else {
    names << BareClassName(component->metaObject());
  }
  for (const QString& name : names) {
    applyingPackage_ = name.toStdString();
    langController_->SetLangPackageName(applyingPackage_);
    if (!FileExists(langController_->FileName())) continue;
    langController_->SetActive(true);
    langController_->Reader().LoadComponent(component);
  }
  applyingPackage_.clear();
}

AnsiString TQZForm::GetLangText(const AnsiString& formName, const AnsiString& key, bool convertDefault,
                                const AnsiString& defaultText) const {
  AnsiString fallback = defaultText;
  if (convertDefault) fallback = converter_->ConvertValue(Variant(fallback)).AsString();
  const TDesignType design = langController_ != nullptr ? langController_->DesignType() : TDesignType::dtClient;
  return GetLangMessage(design, formName, key, fallback);
}

void TQZForm::FormShow() {
  if (loadLangOnShow_) LoadLanguage(true);
}

void TQZForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous() || IsBdeEdition()) return;
  // Qt's event delivery is no place for an exception: keep it for Show(),
  // or, when the form was shown another way, log it.
  applyingPackage_.clear();
  try {
    FormShow();
  } catch (...) {
    if (inShow_) {
      showError_ = std::current_exception();
    } else {
      LogShowError(std::current_exception());
    }
  }
}

void TQZForm::LogShowError(std::exception_ptr error) {
  std::string what = "unknown error";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  const std::string package = applyingPackage_.empty() ? std::string("?") : applyingPackage_;
  WriteDailyLog("TQZForm", objectName().toStdString() + ": language package " + package + ": " + what, "D");
}

void TQZForm::Show() {
  showError_ = nullptr;
  inShow_ = true;
  show();
  inShow_ = false;
  if (showError_) {
    std::exception_ptr error = showError_;
    showError_ = nullptr;
    std::rethrow_exception(error);
  }
}

bool TQZForm::FireKeyEvents(QKeyEvent* event) {
  int key = event->key();
  if (event->type() == QEvent::KeyPress) {
    if (OnKeyDown) {
      OnKeyDown(this, key, event->modifiers());
      if (key == 0) return true;
    }
    if (OnKeyPress && !event->text().isEmpty()) {
      QString text = event->text();
      OnKeyPress(this, text);
      if (text.isEmpty()) return true;
    }
  } else if (OnKeyUp) {
    OnKeyUp(this, key, event->modifiers());
    if (key == 0) return true;
  }
  return false;
}

bool TQZForm::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ToolTip)
    return QWidget::eventFilter(watched, event);
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || widget->window() != this) return QWidget::eventFilter(watched, event);
  if (type == QEvent::ToolTip) {
    if (showHint_) return QWidget::eventFilter(watched, event);
    event->ignore();
    return true;  // hints are off for the whole form
  }
  // A key travels up from the focused control while no one takes it (the
  // same event, from a widget to its parent): the form previews it once, at
  // its first receiver.
  if (!keyPreview_) return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const bool travelling = event == previewed_.event && type == previewed_.type && key->key() == previewed_.key &&
                          key->timestamp() == previewed_.timestamp && previewed_.at != nullptr &&
                          widget != previewed_.at && widget->isAncestorOf(previewed_.at);
  previewed_ = {event, type, key->key(), key->timestamp(), widget};
  if (travelling) return QWidget::eventFilter(watched, event);
  if (FireKeyEvents(key)) {
    event->accept();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// With KeyPreview the form has seen the key already, before any control.
void TQZForm::keyPressEvent(QKeyEvent* event) {
  if (!keyPreview_ && FireKeyEvents(event)) return;
  QWidget::keyPressEvent(event);
}

void TQZForm::keyReleaseEvent(QKeyEvent* event) {
  if (!keyPreview_ && FireKeyEvents(event)) return;
  QWidget::keyReleaseEvent(event);
}

}  // namespace orv
