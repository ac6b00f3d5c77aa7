// The demonstration form of the component library: every component, the
// labelled edits bound to the vendors of the demo company.
#pragma once

#include <QLabel>
#include <QWidget>
#include <filesystem>
#include <memory>

#include "components/DataLink.h"
#include "orvane/db/QzADO.h"
#include "orvane/ui/QZForm.h"
#include "orvane/ui/StdCtrls.h"

namespace orv::components::demo {

// A window of the system: derived from the base form, which gives the
// buttons their disabled images when it is created.
class TfrmComponentsDemo : public TQZForm {
  Q_OBJECT
 public:
  // `dataDir` is the folder of the demo company's database (DEMO.db).
  explicit TfrmComponentsDemo(const std::filesystem::path& dataDir);
  ~TfrmComponentsDemo() override;

  // The last open-window request the form received, as shown on it.
  QString LastRequest() const { return requestLine_->text(); }

 protected:
  bool event(QEvent* event) override;

 private:
  void BuildSelectPanels();
  void BuildButtons();
  void BuildEdits();
  void BuildCheckBoxes();
  void Move(bool first);

  std::unique_ptr<db::TQzADOConnection> connection_;
  std::unique_ptr<db::TQzADOQuery> vendors_;
  TDataSource* source_ = nullptr;
  TLabel* requestLine_ = nullptr;
};

}  // namespace orv::components::demo
