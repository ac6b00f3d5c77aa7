// What a host does with a plug-in library: load it, ask its export for a
// controller, and unload it at the end.
#pragma once

#include <stdexcept>
#include <string>

#include "orvane/platform/Library.h"
#include "orvane/platform/PluginLoader.h"
#include "orvane/plugin/DLLBaseSvrCtrller.h"

namespace orv::test {

class TPluginLibrary {
 public:
  explicit TPluginLibrary(const std::string& path) {
    std::string error;
    handle_ = LoadLibrary(path, &error);
    if (handle_ == nullptr) throw std::runtime_error("cannot load " + path + ": " + error);
  }
  ~TPluginLibrary() { FreeLibrary(handle_); }
  TPluginLibrary(const TPluginLibrary&) = delete;
  TPluginLibrary& operator=(const TPluginLibrary&) = delete;

  // A new controller from the export; the caller owns it.
  TDLLBaseSvrController* NewController() const {
    (void)Symbol(kGetSvrControllerName);  // raises when missing
    return ControllerFactoryOf(handle_)();
  }
  void* Symbol(const char* name) const {
    void* sym = GetProcAddress(handle_, name);
    if (sym == nullptr) throw std::runtime_error(std::string("missing export ") + name);
    return sym;
  }
  LibraryHandle Handle() const { return handle_; }
  template <class F>
  F Function(const char* name) const {
    return reinterpret_cast<F>(Symbol(name));
  }

 private:
  LibraryHandle handle_ = nullptr;
};

}  // namespace orv::test
