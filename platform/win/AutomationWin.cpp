// Automation classes on Windows: real COM. The ProgID is resolved by
// CLSIDFromProgID, the object made by CoCreateInstance and driven through its
// IDispatch: a method is found by GetIDsOfNames and called by Invoke. As late
// binding passes them, a by-reference argument goes as a reference (a text as
// a reference to a BSTR, anything else as a reference to a VARIANT) and is
// copied back afterwards; a by-value argument goes as the value itself.
// Our own objects reach COM through an IDispatch of their own.
// (Built only on Windows.)
#include "orvane/platform/Automation.h"
#include "orvane/platform/AutomationServers.h"
#include "platform/win/OleVariant.h"

#include "platform/win/Windows.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <mutex>
#include <vector>

#include "orvane/platform/Text.h"

namespace orv {
namespace {

std::string HResultText(HRESULT hr) {
  char buffer[16];
  // "0x", eight digits and the terminator take 11 of the 16 bytes.
  std::snprintf(buffer, sizeof buffer, "0x%08lX", static_cast<unsigned long>(hr));
  return buffer;
}

// COM for the calling thread, once; the batch host calls from one thread.
void EnsureCom() {
  thread_local bool ready = false;
  if (ready) return;
  HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // RPC_E_CHANGED_MODE means the thread already runs COM in another apartment model, which serves
  // as well. After any other failure `ready` stays false, so the next call tries again.
  if (FAILED(hr) && hr != RPC_E_CHANGED_MODE) throw EOleError("CoInitializeEx failed: " + HResultText(hr));
  ready = true;
}

std::wstring Wide(const AnsiString& text) {
  std::u16string w = AnsiToWide(text);
  // wchar_t has 16 bits on Windows, so the UTF-16 units are copied one to one, surrogate pairs
  // included.
  return std::wstring(w.begin(), w.end());
}

// The length is passed explicitly, so embedded zero characters survive. A null BSTR, which COM
// treats as empty text, comes with length 0.
AnsiString Ansi(const wchar_t* text, UINT length) {
  return WideToAnsi(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
}

class ComObject;
void ToVariant(const Variant& from, VARIANT& to);
Variant FromVariant(const VARIANT& from);
IDispatch* NewDispatchAdapter(std::shared_ptr<AutomationObject> object);

// A COM object seen through its IDispatch.
class ComObject : public AutomationObject {
 public:
  explicit ComObject(IDispatch* dispatch) : dispatch_(dispatch) {}  // takes the reference
  // Release is called without a test, so the constructor must be given a non-null pointer.
  ~ComObject() override { dispatch_->Release(); }
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;
  // The pointer is borrowed; whoever keeps it beyond this object's life must call AddRef, as
  // ToVariant does.
  IDispatch* Dispatch() const { return dispatch_; }

  // A call without the caller's passing: every argument by reference.
  Variant Invoke(const std::string& name, std::vector<Variant*>& args) override {
    return InvokeArgs(name, args, std::vector<bool>(args.size(), true));
  }

  Variant InvokeArgs(const std::string& name, std::vector<Variant*>& args, const std::vector<bool>& byRef) override {
    std::wstring wideName = Wide(name);
    LPOLESTR names[] = {wideName.data()};
    DISPID id = 0;
    HRESULT hr = dispatch_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) throw EOleError("Method '" + name + "' not supported by automation object");

    // IDispatch takes its arguments last to first. The slots of by-value
    // arguments share their value with `values`, which alone is cleared.
    const size_t n = args.size();
    std::vector<VARIANT> values(n);
    std::vector<VARIANT> refs(n);
    for (size_t i = 0; i < n; ++i) {
      VariantInit(&values[i]);
      VariantInit(&refs[i]);
    }
    struct Cleanup {
      std::vector<VARIANT>& values;
      ~Cleanup() {
        for (VARIANT& v : values) VariantClear(&v);
      }
    } cleanup{values};
    for (size_t i = 0; i < n; ++i) {
      ToVariant(*args[i], values[i]);
      VARIANT& slot = refs[n - 1 - i];
      const bool reference = i < byRef.size() && byRef[i];
      if (!reference) {
        slot = values[i];
      } else if (values[i].vt == VT_BSTR) {
        slot.vt = VT_BYREF | VT_BSTR;
        slot.pbstrVal = &values[i].bstrVal;
      } else {
        slot.vt = VT_BYREF | VT_VARIANT;
        slot.pvarVal = &values[i];
      }
    }
    DISPPARAMS params = {refs.data(), nullptr, static_cast<UINT>(n), 0};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO error = {};
    UINT badArg = 0;
    hr = dispatch_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &params, &result,
                           &error, &badArg);
    if (hr == DISP_E_EXCEPTION) {
      if (error.pfnDeferredFillIn) error.pfnDeferredFillIn(&error);
      AnsiString text = error.bstrDescription ? Ansi(error.bstrDescription, SysStringLen(error.bstrDescription))
                                              : "Method '" + name + "' raised an exception";
      SysFreeString(error.bstrSource);
      SysFreeString(error.bstrDescription);
      SysFreeString(error.bstrHelpFile);
      throw EOleError(text);
    }
    if (FAILED(hr)) throw EOleError("Method '" + name + "' failed: " + HResultText(hr));
    for (size_t i = 0; i < n; ++i)
      if (i < byRef.size() && byRef[i]) *args[i] = FromVariant(values[i]);
    Variant answer = FromVariant(result);
    VariantClear(&result);
    return answer;
  }

 private:
  IDispatch* dispatch_;
};

// Our variant as a COM VARIANT; `to` is empty on entry.
void ToVariant(const Variant& from, VARIANT& to) {
  switch (from.Type()) {
    case VarType::Empty: to.vt = VT_EMPTY; break;
    case VarType::Null: to.vt = VT_NULL; break;
    case VarType::SmallInt:
      to.vt = VT_I2;
      to.iVal = static_cast<SHORT>(from.AsInteger());
      break;
    case VarType::Integer:
      to.vt = VT_I4;
      to.lVal = from.AsInteger();
      break;
    case VarType::Byte:
      to.vt = VT_UI1;
      to.bVal = static_cast<BYTE>(from.AsInteger());
      break;
    case VarType::Boolean:
      to.vt = VT_BOOL;
      to.boolVal = from.AsBoolean() ? VARIANT_TRUE : VARIANT_FALSE;
      break;
    case VarType::Single:
      to.vt = VT_R4;
      to.fltVal = static_cast<float>(from.AsDouble());
      break;
    case VarType::Double:
      to.vt = VT_R8;
      to.dblVal = from.AsDouble();
      break;
    case VarType::Currency:
      to.vt = VT_CY;
      to.cyVal.int64 = std::llround(from.AsDouble() * 10000.0);
      break;
    case VarType::Date:
      to.vt = VT_DATE;
      to.date = from.AsDate();
      break;
    case VarType::String: {
      std::wstring w = Wide(from.AsString());
      to.vt = VT_BSTR;
      to.bstrVal = SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
      break;
    }
    case VarType::Dispatch: {
      // A COM object as itself; one of ours through an IDispatch of its own.
      if (auto* com = dynamic_cast<ComObject*>(from.AsObject().get())) {
        com->Dispatch()->AddRef();
        to.vt = VT_DISPATCH;
        to.pdispVal = com->Dispatch();
      } else {
        to.vt = VT_DISPATCH;
        to.pdispVal = NewDispatchAdapter(from.AsObject());
      }
      break;
    }
    case VarType::Array: {
      const int dims = from.DimCount();
      if (dims > 2) throw EOleError("Arrays of more than two dimensions cannot be passed");
      std::vector<SAFEARRAYBOUND> bounds(dims);
      for (int d = 0; d < dims; ++d) {
        bounds[d].lLbound = from.LowBound(d + 1);
        bounds[d].cElements = static_cast<ULONG>(from.HighBound(d + 1) - from.LowBound(d + 1) + 1);
      }
      SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, static_cast<UINT>(dims), bounds.data());
      if (!array) throw EOleError("SafeArrayCreate failed");
      to.vt = VT_ARRAY | VT_VARIANT;
      to.parray = array;
      for (int i = from.LowBound(1); i <= from.HighBound(1); ++i) {
        const int jLow = dims == 2 ? from.LowBound(2) : 0;
        const int jHigh = dims == 2 ? from.HighBound(2) : 0;
        for (int j = jLow; j <= jHigh; ++j) {
          VARIANT element;
          VariantInit(&element);
          ToVariant(dims == 2 ? from.At(i, j) : from.At(i), element);
          LONG index[2] = {i, j};
          HRESULT hr = SafeArrayPutElement(array, index, &element);
          VariantClear(&element);
          if (FAILED(hr)) throw EOleError("SafeArrayPutElement failed: " + HResultText(hr));
        }
      }
      break;
    }
  }
}

// A COM VARIANT as our variant; references are followed.
Variant FromVariant(const VARIANT& from) {
  if (from.vt == (VT_BYREF | VT_VARIANT)) return FromVariant(*from.pvarVal);
  if (from.vt & VT_ARRAY) {
    SAFEARRAY* array = (from.vt & VT_BYREF) ? *from.pparray : from.parray;
    const UINT dims = SafeArrayGetDim(array);
    if (dims < 1 || dims > 2) throw EOleError("Arrays of more than two dimensions are not supported");
    std::vector<ArrayBound> bounds(dims);
    for (UINT d = 0; d < dims; ++d) {
      LONG low = 0, high = -1;
      SafeArrayGetLBound(array, d + 1, &low);
      SafeArrayGetUBound(array, d + 1, &high);
      bounds[d] = {static_cast<int>(low), static_cast<int>(high)};
    }
    Variant out = Variant::CreateArray(bounds);
    VARTYPE elementType = VT_EMPTY;
    SafeArrayGetVartype(array, &elementType);
    for (int i = bounds[0].low; i <= bounds[0].high; ++i) {
      const int jLow = dims == 2 ? bounds[1].low : 0;
      const int jHigh = dims == 2 ? bounds[1].high : 0;
      for (int j = jLow; j <= jHigh; ++j) {
        LONG index[2] = {i, j};
        VARIANT element;
        VariantInit(&element);
        HRESULT hr;
        if (elementType == VT_VARIANT) {
          hr = SafeArrayGetElement(array, index, &element);
        } else if (elementType == VT_DECIMAL) {
          hr = SafeArrayGetElement(array, index, &element.decVal);
          element.vt = VT_DECIMAL;
        } else {
          element.vt = elementType;
          hr = SafeArrayGetElement(array, index, &element.llVal);
        }
        if (FAILED(hr)) throw EOleError("SafeArrayGetElement failed: " + HResultText(hr));
        Variant value = FromVariant(element);
        VariantClear(&element);
        (dims == 2 ? out.At(i, j) : out.At(i)) = value;
      }
    }
    return out;
  }
  VARIANT plain;
  VariantInit(&plain);
  if (from.vt & VT_BYREF) {
    if (FAILED(VariantCopyInd(&plain, const_cast<VARIANT*>(&from))))
      throw EOleError("Cannot read a by-reference value");
  } else if (FAILED(VariantCopy(&plain, const_cast<VARIANT*>(&from)))) {
    throw EOleError("Cannot copy a value");
  }
  Variant out;
  switch (plain.vt) {
    case VT_EMPTY: break;
    case VT_NULL: out = Variant::Null(); break;
    case VT_I2: out = Variant(static_cast<int16_t>(plain.iVal)); break;
    case VT_I4: out = Variant(static_cast<int32_t>(plain.lVal)); break;
    case VT_UI1: out = Variant(static_cast<uint8_t>(plain.bVal)); break;
    case VT_BOOL: out = Variant(plain.boolVal != VARIANT_FALSE); break;
    case VT_R4: out = Variant::FromSingle(plain.fltVal); break;
    case VT_R8: out = Variant(plain.dblVal); break;
    case VT_CY: out = Variant::FromCurrency(static_cast<double>(plain.cyVal.int64) / 10000.0); break;
    case VT_DATE: out = Variant::FromDate(plain.date); break;
    case VT_BSTR: out = Variant(Ansi(plain.bstrVal, SysStringLen(plain.bstrVal))); break;
    case VT_DISPATCH:
      if (plain.pdispVal) {
        plain.pdispVal->AddRef();
        out = Variant(std::shared_ptr<AutomationObject>(new ComObject(plain.pdispVal)));
      }
      break;
    default: {
      // Other numbers (decimal, 64-bit, unsigned) as floating point, the rest as text.
      VARIANT number;
      VariantInit(&number);
      if (SUCCEEDED(VariantChangeType(&number, &plain, 0, VT_R8))) {
        out = Variant(number.dblVal);
        break;
      }
      VARIANT text;
      VariantInit(&text);
      HRESULT hr = VariantChangeType(&text, &plain, 0, VT_BSTR);
      if (FAILED(hr)) {
        const VARTYPE type = plain.vt;
        VariantClear(&plain);
        throw EOleError("A COM value of type " + std::to_string(type) + " cannot be read");
      }
      out = Variant(Ansi(text.bstrVal, SysStringLen(text.bstrVal)));
      VariantClear(&text);
    }
  }
  VariantClear(&plain);
  return out;
}

// One of our automation objects seen by COM: names get DISPIDs as they are
// asked for, and Invoke calls the object with the arguments in call order
// (a by-reference argument is written back after the call). An exception of
// the object becomes DISP_E_EXCEPTION with its text.
class DispatchAdapter final : public IDispatch {
 public:
  explicit DispatchAdapter(std::shared_ptr<AutomationObject> object) : object_(std::move(object)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (names == nullptr || ids == nullptr || count == 0) return E_INVALIDARG;
    const AnsiString name = Ansi(names[0], static_cast<UINT>(std::wcslen(names[0])));
    std::lock_guard<std::mutex> lock(mutex_);
    size_t at = 0;
    while (at < names_.size() && AsciiUpperCase(names_[at]) != AsciiUpperCase(name)) ++at;
    if (at == names_.size()) names_.push_back(name);
    ids[0] = static_cast<DISPID>(at + 1);
    for (UINT i = 1; i < count; ++i) ids[i] = DISPID_UNKNOWN;  // named arguments are not served
    return count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO* error,
                                   UINT*) override {
    std::string name;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (id < 1 || static_cast<size_t>(id) > names_.size()) return DISP_E_MEMBERNOTFOUND;
      name = names_[static_cast<size_t>(id) - 1];
    }
    const UINT n = params ? params->cArgs : 0;
    if (params && params->cNamedArgs > 0) return DISP_E_NONAMEDARGS;
    try {
      std::vector<Variant> values(n);
      std::vector<bool> byRef(n);
      std::vector<Variant*> args(n);
      for (UINT i = 0; i < n; ++i) {
        const VARIANT& arg = params->rgvarg[n - 1 - i];  // last to first
        values[i] = FromVariant(arg);
        byRef[i] = (arg.vt & VT_BYREF) != 0;
        args[i] = &values[i];
      }
      Variant answer = object_->InvokeArgs(name, args, byRef);
      for (UINT i = 0; i < n; ++i) {
        VARIANT& arg = params->rgvarg[n - 1 - i];
        if (arg.vt == (VT_BYREF | VT_VARIANT) && arg.pvarVal) {
          VariantClear(arg.pvarVal);
          ToVariant(values[i], *arg.pvarVal);
        } else if (arg.vt == (VT_BYREF | VT_BSTR) && arg.pbstrVal) {
          SysFreeString(*arg.pbstrVal);
          const std::wstring w = Wide(values[i].AsString());
          *arg.pbstrVal = SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
        }
      }
      if (result) ToVariant(answer, *result);
      return S_OK;
    } catch (const std::exception& e) {
      if (error) {
        *error = EXCEPINFO{};
        const std::wstring text = Wide(e.what());
        error->bstrDescription = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        error->scode = E_FAIL;
      }
      return DISP_E_EXCEPTION;
    }
  }

 private:
  ~DispatchAdapter() = default;
  std::atomic<ULONG> refs_{1};
  std::shared_ptr<AutomationObject> object_;
  std::mutex mutex_;
  std::vector<AnsiString> names_;  // DISPID i + 1
};

IDispatch* NewDispatchAdapter(std::shared_ptr<AutomationObject> object) {
  return new DispatchAdapter(std::move(object));
}

}  // namespace

void VariantToOle(const Variant& from, VARIANT& to) { ToVariant(from, to); }
Variant OleToVariant(const VARIANT& from) { return FromVariant(from); }

namespace {}  // namespace

Variant CreateOleObject(const std::string& progId) {
  if (LibraryServerRegistered(progId)) return CreateLibraryServerObject(progId);
  EnsureCom();
  std::wstring name = Wide(progId);
  CLSID clsid;
  HRESULT hr = CLSIDFromProgID(name.c_str(), &clsid);
  if (FAILED(hr)) throw EOleError("Invalid class string '" + progId + "': the class is not registered");
  IDispatch* dispatch = nullptr;
  hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDispatch,
                        reinterpret_cast<void**>(&dispatch));
  if (FAILED(hr) || !dispatch) throw EOleError("Cannot create an object of class '" + progId + "': " + HResultText(hr));
  return Variant(std::shared_ptr<AutomationObject>(new ComObject(dispatch)));
}

}  // namespace orv
