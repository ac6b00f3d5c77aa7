// Shared pieces of the user-interface tests: an installation whose client
// profile names the UI code page, and a component that records the
// properties written to it.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>

#include "orvane/ui/Font.h"
#include "orvane/ui/StdCtrls.h"
#include "tests/support/Installation.h"

namespace orv::test {

// A client installation (ClientPath = the folder) with this UI code page and
// this system code page.
inline std::unique_ptr<Installation> ClientInstallation(const std::string& uiCodePage, int systemCodePage = 936) {
  Installation::Options options;
  options.clientPath = true;
  options.codePage = systemCodePage;
  auto inst = std::make_unique<Installation>(options);
  inst->SetClientProfileValue("CodePage", "UICodePage", uiCodePage);
  return inst;
}

// Records every property write in order; holds the converter's properties.
class TProbe : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* Font READ Font)
  Q_PROPERTY(QObject* TitleFont READ TitleFont)
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
  Q_PROPERTY(QString ButtonHint READ ButtonHint WRITE SetButtonHint)
  Q_PROPERTY(QObject* Items READ Items)
  Q_PROPERTY(QObject* Lines READ Lines)
  Q_PROPERTY(QString Text READ Text WRITE SetText)

 public:
  explicit TProbe(QObject* owner) : QObject(owner) {
    connect(&font_, &TFont::Changed, this, [this] { Log("Font"); });
    connect(&titleFont_, &TFont::Changed, this, [this] { Log("TitleFont"); });
    connect(&items_, &TStrings::Changed, this, [this] { Log("Items"); });
    connect(&lines_, &TStrings::Changed, this, [this] { Log("Lines"); });
  }
  TFont* Font() { return &font_; }
  TFont* TitleFont() { return &titleFont_; }
  QString Caption() const { return caption_; }
  void SetCaption(const QString& v) { caption_ = v, Log("Caption"); }
  QString Hint() const { return hint_; }
  void SetHint(const QString& v) { hint_ = v, Log("Hint"); }
  QString ButtonHint() const { return buttonHint_; }
  void SetButtonHint(const QString& v) { buttonHint_ = v, Log("ButtonHint"); }
  TStrings* Items() { return &items_; }
  TStrings* Lines() { return &lines_; }
  QString Text() const { return text_; }
  void SetText(const QString& v) { text_ = v, Log("Text"); }

  QStringList writes;

 private:
  void Log(const char* name) {
    if (writes.isEmpty() || writes.back() != name) writes << name;
  }

  TFont font_;
  TFont titleFont_;
  TStrings items_;
  TStrings lines_;
  QString caption_, hint_, buttonHint_, text_;
};

}  // namespace orv::test
