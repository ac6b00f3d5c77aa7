// The plug-in boundary on Windows: the binary controller of
// orvane/platform/PluginInterface.h on both sides. The plug-in wraps its C++
// controller (ExportController); a host wraps what the export returns
// (ControllerFactoryOf). Variants cross as OLE VARIANTs, texts as BSTRs, a
// failure as the text TakeException hands over.
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include "orvane/platform/PluginLoader.h"
#include "orvane/platform/Text.h"
#include "platform/win/OleVariant.h"

namespace orv {

namespace {

BSTR ToBstr(const std::u16string& text) {
  return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
}

// Takes over a BSTR of the other side.
std::u16string TakeBstr(BSTR text) {
  if (text == nullptr) return {};
  std::u16string out(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
  SysFreeString(text);
  return out;
}

// Failure texts pass whatever bytes they hold: what does not convert is "?".
std::u16string FailureToWide(const AnsiString& text) {
  try {
    return AnsiToWide(text);
  } catch (const std::exception&) {
    std::u16string out;
    for (unsigned char c : text) out += c < 0x80 ? static_cast<char16_t>(c) : u'?';
    return out;
  }
}

AnsiString FailureFromWide(const std::u16string& text) {
  try {
    return WideToAnsi(text);
  } catch (const std::exception&) {
    AnsiString out;
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
  }
}

// The plug-in's side.
class ExportedController final : public IOrvSvrController {
 public:
  explicit ExportedController(TDLLBaseSvrController* inner) : inner_(inner) {}

  void __stdcall Reserved0() override {
    Guard([&] { inner_->Reserved0(); });
  }
  wchar_t* __stdcall GetResultCode() override {
    BSTR out = nullptr;
    Guard([&] { out = ToBstr(inner_->GetResultCode()); });
    return out;
  }
  wchar_t* __stdcall GetResultText() override {
    BSTR out = nullptr;
    Guard([&] { out = ToBstr(inner_->GetResultText()); });
    return out;
  }
  void __stdcall Execute(const ::tagVARIANT* params) override {
    Guard([&] { inner_->Execute(params != nullptr ? OleToVariant(*params) : Variant()); });
  }
  void __stdcall ReleaseBatch() override {
    Guard([&] { inner_->ReleaseBatch(); });
  }
  void __stdcall Destroy() override {
    try {
      inner_.reset();
    } catch (...) {
      // a destructor that raised: the object goes all the same
    }
    delete this;
  }
  wchar_t* __stdcall TakeException() override {
    if (!failed_) return nullptr;
    failed_ = false;
    return ToBstr(FailureToWide(exception_));
  }

 private:
  ~ExportedController() = default;

  template <class F>
  void Guard(F&& call) {
    failed_ = false;
    try {
      call();
    } catch (const std::exception& e) {
      Fail(e.what());
    } catch (...) {
      Fail("unknown exception");
    }
  }
  void Fail(const char* text) {
    failed_ = true;
    exception_ = text;
  }

  std::unique_ptr<TDLLBaseSvrController> inner_;
  bool failed_ = false;
  AnsiString exception_;
};

// The host's side: each operation raises the failure the plug-in reported.
class ImportedController final : public TDLLBaseSvrController {
 public:
  explicit ImportedController(IOrvSvrController* outer) : outer_(outer) {}
  ~ImportedController() override { outer_->Destroy(); }
  ImportedController(const ImportedController&) = delete;
  ImportedController& operator=(const ImportedController&) = delete;

  void Reserved0() override {
    outer_->Reserved0();
    RaiseFailure();
  }
  std::u16string GetResultCode() override {
    std::u16string out = TakeBstr(outer_->GetResultCode());
    RaiseFailure();
    return out;
  }
  std::u16string GetResultText() override {
    std::u16string out = TakeBstr(outer_->GetResultText());
    RaiseFailure();
    return out;
  }
  void Execute(const Variant& params) override {
    VARIANT value;
    VariantInit(&value);
    VariantToOle(params, value);
    outer_->Execute(&value);
    VariantClear(&value);
    RaiseFailure();
  }
  void ReleaseBatch() override {
    outer_->ReleaseBatch();
    RaiseFailure();
  }

 private:
  void RaiseFailure() {
    BSTR text = outer_->TakeException();
    if (text != nullptr) throw std::runtime_error(FailureFromWide(TakeBstr(text)));
  }

  IOrvSvrController* outer_;
};

}  // namespace

IOrvSvrController* ExportController(TDLLBaseSvrController* controller) { return new ExportedController(controller); }

TControllerFactory ControllerFactoryOf(LibraryHandle library) {
  auto entry = reinterpret_cast<TGetSvrController>(GetProcAddress(library, kGetSvrControllerName));
  if (entry == nullptr) return {};
  return [entry]() -> TDLLBaseSvrController* {
    IOrvSvrController* controller = entry();
    if (controller == nullptr)
      throw std::runtime_error("the plug-in handed out no controller (its reason is on standard error)");
    return new ImportedController(controller);
  };
}

}  // namespace orv
