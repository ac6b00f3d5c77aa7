#include "orvane/ui/StatusForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "orvane/platform/Edition.h"
#include "orvane/platform/Text.h"
#include "orvane/ui/StatusTexts.h"
#include "ui/QtText.h"

namespace orv {

namespace {

constexpr auto kEventInterval = std::chrono::milliseconds(250);
constexpr auto kExposeWait = std::chrono::milliseconds(500);

}  // namespace

TfrmStatus::TfrmStatus(QWidget* parent) : TQZForm(parent, DeferCreate{}) {
  setObjectName("frmStatus");
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(424, 55);
  SetCaption(QString::fromUtf8("批处理进度显示"));
  Font()->SetName(QString::fromUtf8("宋体"));
  Font()->SetHeight(-11);
  SetColor(clBtnFace);

  bevel_ = new TBevel(this);
  bevel_->setObjectName("Bevel1");
  bevel_->setGeometry(10, 10, 405, 37);

  gauge_ = new TGauge(this);
  gauge_->setObjectName("StatusBar");
  gauge_->setGeometry(17, 22, 389, 18);
  gauge_->SetBackColor(clWindow);
  gauge_->SetForeColor(clBlue);
  gauge_->Font()->SetName(QString::fromUtf8("宋体"));
  gauge_->Font()->SetHeight(-13);
  gauge_->Font()->SetColor(clBlue);

  label_ = new TLabel(this);
  label_->setObjectName("Label1");
  label_->setGeometry(17, 3, 91, 13);
  label_->Font()->SetName(QString::fromUtf8("宋体"));
  label_->Font()->SetHeight(-13);
  label_->SetCaption(QString::fromUtf8("批处理处理进度"));

  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // The base constructor centred a window of 400 by 191; at 424 by 55 the position has to be
    // worked out again.
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  // Must follow the creation of the children, because the create handler walks the components the
  // form owns at that moment.
  FormCreate();
}

TfrmStatus::~TfrmStatus() { FormDestroy(); }

AnsiString TfrmStatus::CaptionText() const { return QStringToAnsi(Caption()); }

AnsiString TfrmStatus::LabelText() const { return QStringToAnsi(label_->Caption()); }

void TfrmStatus::ShowStatus(const AnsiString& kind, const AnsiString& title, int maxValue, int minValue) {
  const TStatusTexts texts = StatusTextsFor(kind, title, [this](const char* key, const AnsiString& defaultText) {
    return GetLangText("TfrmStatus", key, false, defaultText);
  });
  SetCaption(AnsiToQString(texts.Caption));
  label_->SetCaption(AnsiToQString(texts.Label));

  gauge_->SetMinValue(minValue);
  gauge_->SetMaxValue(maxValue);
  gauge_->SetProgress(0);
  steps_ = 0;

  // A window converted before: only the new texts.
  if (Converted()) {
    QzConverter()->ConvertFormCaption(this);
    label_->SetCaption(QzConverter()->ConvertValue(label_->Caption()));
  }
  ConvertForm();
  Show();
  DrawShown();
  terminal_.Start((Caption() + " [" + AnsiToQString(title) + "]").toStdString(),
                  static_cast<long long>(maxValue) - minValue);
}

// Both editions let events through: a window that never processes them is
// never drawn on a display (it stays black) and its gauge never moves.
void TfrmStatus::StepStatus() {
  gauge_->SetProgress(gauge_->Progress() + 1);
  ++steps_;
  terminal_.Step(steps_);
  ProcessPendingEvents(steps_ == static_cast<long long>(gauge_->MaxValue()) - gauge_->MinValue());
}

// A window is drawn on a display only once it is mapped there (exposed):
// a repaint before that draws nothing. The wait is short and bounded.
void TfrmStatus::DrawShown() {
  QWindow* window = windowHandle();
  // The minimal platform never exposes a window: nothing to wait for there.
  if (window != nullptr && isVisible() && QGuiApplication::platformName() != "minimal") {
    QElapsedTimer waited;
    waited.start();
    while (!window->isExposed() && waited.elapsed() < kExposeWait.count())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  repaint();
  lastEvents_ = std::chrono::steady_clock::now();
}

// Once per record is the contract; a few times a second is what a person
// can see, and keeps the record loop free of drawing work.
void TfrmStatus::ProcessPendingEvents(bool force) {
  const auto now = std::chrono::steady_clock::now();
  if (!force && now - lastEvents_ < kEventInterval) return;
  // Stamped before the events run, so an unforced step made from within a handler returns early
  // while the interval lasts.
  lastEvents_ = now;
  // Handlers of pending events, user input included, run inside this call and thus in the middle
  // of the caller's record loop.
  QCoreApplication::processEvents();
}

}  // namespace orv
