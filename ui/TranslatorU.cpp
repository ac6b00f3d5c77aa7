#include "orvane/ui/TranslatorU.h"

#include <string>

namespace orv {

TTranslator::TTranslator() { Load(); }

TTranslator::~TTranslator() { Unload(); }

void TTranslator::Load() {
  if (library_ != nullptr) return;
  LibraryHandle library = LoadLibrary(kLibraryName);
  if (library == nullptr) throw ETranslatorError(std::string("Load Library ") + kLibraryName + " Error!");
  auto toBig5 = reinterpret_cast<ConvertFn>(GetProcAddress(library, "GBtoBIG5"));
  auto toGb = reinterpret_cast<ConvertFn>(GetProcAddress(library, "BIG5toGB"));
  if (toBig5 == nullptr || toGb == nullptr) {
    // Nothing is stored in the object yet, and a constructor that throws runs no destructor, so
    // the library is released here.
    FreeLibrary(library);
    throw ETranslatorError("Get Library Procedure Address Error!");
  }
  library_ = library;
  gbToBig5_ = toBig5;
  big5ToGb_ = toGb;
}

void TTranslator::Unload() {
  if (library_ == nullptr) return;
  FreeLibrary(library_);
  library_ = nullptr;
  gbToBig5_ = nullptr;
  big5ToGb_ = nullptr;
}

AnsiString TTranslator::Call(ConvertFn fn, const AnsiString& text) {
  std::string out(text.size() * 2 + 16, '\0');
  size_t n = fn(text.data(), text.size(), out.data(), out.size());
  // A count above the buffer size is taken as the room needed, and the call is repeated once. A 10
  // byte text starts with 36 bytes.
  if (n > out.size()) {
    out.assign(n, '\0');
    n = fn(text.data(), text.size(), out.data(), out.size());
  }
  out.resize(std::min(n, out.size()));
  return out;
}

AnsiString TTranslator::ToBig5(const AnsiString& text) const {
  return gbToBig5_ == nullptr ? text : Call(gbToBig5_, text);
}

AnsiString TTranslator::ToGB(const AnsiString& text) const {
  return big5ToGb_ == nullptr ? text : Call(big5ToGb_, text);
}

}  // namespace orv
