#include "components/demo/DemoForm.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

#include "components/BtChkBox.h"
#include "components/F2Button.h"
#include "components/GSpdBtn.h"
#include "components/OpenWinRequest.h"
#include "components/QtText.h"
#include "components/QzrEdit.h"
#include "components/SelectPnl.h"
#include "orvane/ui/StdCtrls.h"

namespace orv::components::demo {
namespace {

// The captions are UTF-8 literals with Chinese text, so they are converted explicitly; this source
// must stay saved as UTF-8.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Headings are the base form's labels, so the form's conversion reaches them.
TLabel* Heading(QWidget* parent, const QString& text, int x, int y) {
  auto* label = new TLabel(parent);
  label->Font()->SetStyle(TFontStyles(fsBold));
  label->SetCaption(text);
  label->move(x, y);
  return label;
}

// A framed group that holds controls of the form (as a group box on a form
// of the system does): the base form's walk reaches them inside it.
QFrame* Group(QWidget* parent, const char* name, const QRect& bounds) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(name);
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setFrameShadow(QFrame::Sunken);
  frame->setGeometry(bounds);
  return frame;
}

}  // namespace

TfrmComponentsDemo::TfrmComponentsDemo(const std::filesystem::path& dataDir) : TQZForm(nullptr, DeferCreate{}) {
  setObjectName("frmComponentsDemo");
  SetCaption(U("组件示例"));
  resize(790, 560);

  connection_ = std::make_unique<db::TQzADOConnection>("dbDemo");
  connection_->SetConnectionString("Provider=SQLOLEDB.1;Password=;User ID=sa;Initial Catalog=DEMO;Data Source=sqlite:" +
                                   dataDir.string());
  vendors_ = std::make_unique<db::TQzADOQuery>("qryVendors", connection_.get());
  vendors_->SQL().Add("SELECT MA001, MA002, MA003 FROM PURMA ORDER BY MA001");
  vendors_->Open();
  source_ = new TDataSource(this);
  source_->SetDataSet(vendors_.get());
  source_->SetUpdateTable("PURMA", {"MA001"});

  BuildSelectPanels();
  BuildButtons();
  BuildEdits();
  BuildCheckBoxes();

  requestLine_ = new TLabel(this);
  requestLine_->setObjectName("RequestLine");
  requestLine_->SetAutoSize(false);
  requestLine_->SetCaption(U("开窗请求: (无)"));
  requestLine_->setGeometry(12, 530, 760, 20);
  FormCreate();
}

// The source is a child object, which the QObject base deletes only after the unique_ptr members
// are gone. Without this call it would still point at a destroyed query in between.
TfrmComponentsDemo::~TfrmComponentsDemo() {
  source_->SetDataSet(nullptr);  // the links let go before the query does
}

void TfrmComponentsDemo::BuildSelectPanels() {
  Heading(this, U("选择面板"), 12, 8);
  auto* range = new TSelectPanel(this);
  range->setObjectName("spnDate");
  range->setTitle(U("单据日期 (区间)"));
  range->move(12, 30);
  range->SetValueType(TValueType::vt_Date);
  range->SetDateType(TDateType::dt_YYYYMMDD);
  range->SetEditMask("9999/99/99;1;_");
  range->BeginEdit()->setText("2001/12/31");
  range->EndEdit()->setText("2001/01/05");

  auto* vertical = new TSelectPanel(this);
  vertical->setObjectName("spnAmount");
  vertical->setTitle(U("金额 (上下排列)"));
  vertical->move(12, 84);
  vertical->SetValueType(TValueType::vt_Float);
  vertical->SetUseVertical(true);
  vertical->BeginEdit()->setText("1200.50");
  vertical->EndEdit()->setText("99.5");

  auto* discrete = new TSelectPanel(this);
  discrete->setObjectName("spnVendors");
  discrete->setTitle(U("供应商 (多选)"));
  discrete->setGeometry(230, 84, 250, 105);
  discrete->SetStyle(TSelectPanel::sp_Discrete);
  discrete->resize(250, 105);
  discrete->SetColumnCaptions({U("代号"), U("名称")});
  discrete->SetShowColumnHeader(true);
  discrete->SetCheckDuplicate(TSelectPanel::cd_CaseInsensitive);
  // Fills the two columns declared above: MA001 as the code, MA002 as the name. The loop leaves
  // the cursor behind the last row.
  for (vendors_->First(); !vendors_->Eof(); vendors_->Next())
    discrete->AddItem(ToQString(vendors_->FieldByName("MA001").AsString()),
                      {ToQString(vendors_->FieldByName("MA002").AsString())});
  // Back to the first vendor, so the edits bound later in BuildEdits start on a row and not at the
  // end of the data.
  vendors_->First();

  auto* choice = new TSelectPanel(this);
  choice->setObjectName("spnItems");
  choice->setTitle(U("品号 (自选方式)"));
  choice->setGeometry(490, 84, 250, 105);
  choice->SetStyle(TSelectPanel::sp_UserChoice);
  // This size, set after the style, is the one that stands: the panel ends at y = 84 + 125 = 209,
  // above the next heading at 232.
  choice->resize(250, 125);
  choice->BeginEdit()->setText("A-100");
  choice->EndEdit()->setText("A-900");
}

void TfrmComponentsDemo::BuildButtons() {
  Heading(this, U("图形按钮 (DiRadA5)"), 12, 232);
  // The buttons stand in a framed group: their glyph strips and hints come
  // from the base form all the same.
  QFrame* group = Group(this, "fraButtons", QRect(8, 250, 770, 36));
  int x = 4;
  for (int glyph : {1, 2, 3, 4, 5, 7, 8, 9, 10, 45, 46, 47, 48, 6}) {
    auto* button = new TGSpeedButton(group);
    button->setObjectName(QString("btnGlyph%1").arg(glyph));
    button->SetGlyphIndex(glyph);
    button->SetHint(QString::number(glyph));
    button->setGeometry(x, 5, 25, 25);
    x += 28;
  }
  auto* off = new TGSpeedButton(group);
  off->setObjectName("btnDisabled");
  off->SetGlyphIndex(4);
  off->SetHint(U("停用的按钮"));
  off->setGeometry(x + 8, 5, 25, 25);
  off->setEnabled(false);

  auto* itemLabel = new TLabel(group);
  itemLabel->setObjectName("lblItem");
  itemLabel->SetCaption(U("品号"));
  itemLabel->move(x + 44, 11);
  auto* edit = new QLineEdit(group);
  edit->setObjectName("edtItem");
  edit->setGeometry(x + 80, 7, 100, 21);
  auto* f2 = new TF2Button(group);
  f2->setObjectName("btnItem");
  f2->SetHint(U("品号开窗"));
  f2->SetF2Control(edit);
}

void TfrmComponentsDemo::BuildEdits() {
  Heading(this, U("标签数据编辑 (PURMA)"), 12, 296);
  auto* code = new TQzBtnDBEdit(this);
  code->setObjectName("edtVendor");
  code->setGeometry(90, 322, 100, 21);
  code->SetCaption(U("供应商代号"));
  code->SetButtonHint(U("供应商开窗"));
  code->SetDataSource(source_);
  code->SetDataField("MA001");
  code->setReadOnly(true);

  auto* name = new TQzDBEdit(this);
  name->setObjectName("edtVendorName");
  name->setGeometry(90, 352, 220, 21);
  name->SetCaption(U("供应商简称"));
  name->SetDataSource(source_);
  name->SetDataField("MA002");

  auto* full = new TQzDBEdit(this);
  full->setObjectName("edtVendorFull");
  full->setGeometry(340, 322, 300, 21);
  full->SetLabelPosition(TQzDBEdit::lpAbove);
  full->SetCaption(U("供应商全称 (标签在上)"));
  full->SetDataSource(source_);
  full->SetDataField("MA003");

  auto* first = new TBitBtn(this);
  first->setObjectName("btnFirst");
  first->SetCaption(U("第一笔"));
  first->setGeometry(340, 352, 80, 24);
  connect(first, &QPushButton::clicked, this, [this] { Move(true); });
  auto* next = new TBitBtn(this);
  next->setObjectName("btnNext");
  next->SetCaption(U("下一笔"));
  next->setGeometry(430, 352, 80, 24);
  connect(next, &QPushButton::clicked, this, [this] { Move(false); });
}

void TfrmComponentsDemo::BuildCheckBoxes() {
  QFrame* group = Group(this, "fraCheckBoxes", QRect(8, 388, 770, 78));
  Heading(group, U("图形复选框"), 4, 4);
  struct Box {
    const char* name;
    const char* caption;
    TBitCheckBox::TCheckBoxState state;
    bool allowGrayed, enabled, leftJustify;
  };
  const Box boxes[] = {
      {"chkPlain", "未选中", TBitCheckBox::TCheckBoxState::cbUnchecked, false, true, false},
      {"chkChecked", "已选中", TBitCheckBox::TCheckBoxState::cbChecked, false, true, false},
      {"chkGrayed", "&Grayed 三态", TBitCheckBox::TCheckBoxState::cbGrayed, true, true, false},
      {"chkDisabled", "停用", TBitCheckBox::TCheckBoxState::cbChecked, false, false, false},
      {"chkLeft", "图在右边", TBitCheckBox::TCheckBoxState::cbChecked, false, true, true},
  };
  int x = 4;
  for (const Box& b : boxes) {
    auto* box = new TBitCheckBox(group);
    box->setObjectName(b.name);
    box->SetCaption(U(b.caption));
    box->SetAllowGrayed(b.allowGrayed);
    box->SetState(b.state);
    box->setEnabled(b.enabled);
    if (b.leftJustify) box->SetAlignment(TBitCheckBox::TLeftRight::taLeftJustify);
    box->setGeometry(x, 26, 110, 17);
    x += 120;
  }
  auto* pell = new TPellCheckBox(group);
  pell->setObjectName("chkPell");
  pell->SetCaption(U("TPellCheckBox"));
  pell->setGeometry(4, 52, 130, 17);
}

// The cursor moves on the query itself, so the source has to be told afterwards for the bound
// edits to follow. True goes to the first row, false one row on.
void TfrmComponentsDemo::Move(bool first) {
  if (first)
    vendors_->First();
  else
    vendors_->Next();
  source_->DataChanged();
}

// The requests of the buttons arrive here, as they would at any form.
bool TfrmComponentsDemo::event(QEvent* event) {
  if (event->type() == TOpenWinEvent::EventType()) {
    auto* request = static_cast<TOpenWinEvent*>(event);
    const QString control = request->LParam() ? request->LParam()->objectName() : U("(已释放)");
    requestLine_->setText(QzConverter()->ConvertValue(U("开窗请求 %1: %2").arg(request->Msg()).arg(control)));
    return true;
  }
  return TQZForm::event(event);
}

}  // namespace orv::components::demo
