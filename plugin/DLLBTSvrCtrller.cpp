#include "orvane/plugin/DLLBTSvrCtrller.h"

#include <stdexcept>

#include "orvane/framework/BaseBatchSD.h"
#include "orvane/platform/Text.h"

namespace orv {

namespace {

// The host always gets a text: a byte the code page cannot convert (a broken
// double-byte character in a message) becomes U+FFFD instead of an error.
std::u16string ToWide(const AnsiString& text) {
  try {
    return AnsiToWide(text);
  } catch (const std::exception&) {
  }
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += static_cast<char16_t>(c);
      continue;
    }
    try {
      if (i + 1 < text.size()) {
        out += AnsiToWide(text.substr(i, 2));
        ++i;
        continue;
      }
    } catch (const std::exception&) {
    }
    out += u'\uFFFD';
  }
  return out;
}

}  // namespace

TDLLBTSvrCtrller::TDLLBTSvrCtrller() = default;

TDLLBTSvrCtrller::~TDLLBTSvrCtrller() {
  try {
    ReleaseBatch();
  } catch (...) {
    // A destructor must not throw; the reference is cleared in any case.
  }
}

void TDLLBTSvrCtrller::Reserved0() {}

std::u16string TDLLBTSvrCtrller::GetResultCode() {
  if (dmBatch_ == nullptr) return u"-1";
  return ToWide(dmBatch_->ResultCode);
}

std::u16string TDLLBTSvrCtrller::GetResultText() {
  if (dmBatch_ == nullptr) return u"Com Does not Execute!";
  return ToWide(dmBatch_->ResultText);
}

// Runs one batch; the data module is created on the first run and kept.
//
// An exception leaves as a std::runtime_error with the same text. Its own
// class (a database error, say) is code of this library: its table of virtual
// functions and its destructor. A caller that releases the library while the
// exception is still on its way — a library handle freed as the stack unwinds,
// as a job does with the sub-batch it loaded — would then handle an object
// whose code is no longer mapped. The C++ runtime's own class stays loaded.
void TDLLBTSvrCtrller::Execute(const Variant& params) {
  try {
    const Variant own(params);  // the host's copy stays untouched
    if (dmBatch_ == nullptr) {
      if (dmBatchClass == nullptr)
        throw std::runtime_error("QZR DLL Internal Error :\rNot Assign \"dmBatchClass\" varible");
      dmBatch_ = dmBatchClass();
    }
    dmBatch_->Execute(own);
  } catch (const std::exception& e) {
    throw std::runtime_error(e.what());
  }
}

// Frees the data module; the reference is cleared even when freeing raises.
void TDLLBTSvrCtrller::ReleaseBatch() {
  if (dmBatch_ == nullptr) return;
  TdmBatch* module = dmBatch_;
  if (releasing_) return;
  releasing_ = true;
  struct Clear {
    TDLLBTSvrCtrller& self;
    ~Clear() {
      self.dmBatch_ = nullptr;
      self.releasing_ = false;
    }
  } clear{*this};
  delete module;
}

void RegisterBTSvrController() { DLLSvrControllerClass = &CreateController<TDLLBTSvrCtrller>; }

}  // namespace orv
