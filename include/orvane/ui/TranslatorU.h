// TTranslator: the bridge to the translation library "Dezuruvero.dll"
// (Dezuruvero.so here), loaded by name through the usual library search.
// Each bridge holds its own load of the library.
#pragma once

#include <cstddef>
#include <stdexcept>

#include "orvane/platform/Library.h"
#include "orvane/platform/Variant.h"

namespace orv {

class ETranslatorError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TTranslator {
 public:
  // Loads and binds; raises ETranslatorError ("Load Library Dezuruvero.dll
  // Error!" or "Get Library Procedure Address Error!"), releasing a library
  // that was loaded.
  TTranslator();
  ~TTranslator();
  TTranslator(const TTranslator&) = delete;
  TTranslator& operator=(const TTranslator&) = delete;

  void Load();
  void Unload();
  bool Loaded() const { return library_ != nullptr; }

  // GB to Big5 and back; the text unchanged when the entry is not bound.
  AnsiString ToBig5(const AnsiString& text) const;
  AnsiString ToGB(const AnsiString& text) const;

  // The library name the bridge loads.
  static constexpr const char* kLibraryName = "Dezuruvero.dll";

 private:
  using ConvertFn = size_t (*)(const char*, size_t, char*, size_t);
  static AnsiString Call(ConvertFn fn, const AnsiString& text);

  LibraryHandle library_ = nullptr;
  ConvertFn gbToBig5_ = nullptr;
  ConvertFn big5ToGb_ = nullptr;
};

}  // namespace orv
