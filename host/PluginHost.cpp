/*
 * Loads a plug-in library, runs one controller from it per call and hands back the result as plain
 * UTF-8 strings. The constructor either ends with both a loaded library and its controller factory
 * or throws, so Run uses the factory without testing it. The library stays loaded until the host
 * is destroyed, which keeps the controller's code available throughout Run.
 */
#include "host/PluginHost.h"

#include <vector>

#include "orvane/platform/Library.h"
#include "orvane/platform/PluginLoader.h"
#include "orvane/platform/Text.h"

namespace orv::host {

namespace {

// Exception texts are in the system code page; one that is not passes as it is.
std::string MessageUtf8(const char* text) {
  try {
    return AnsiToUtf8(text);
  } catch (const std::exception&) {
    return text;
  }
}

}  // namespace

struct PluginHost::Impl {
  LibraryHandle library;
  TControllerFactory getController;
};

PluginHost::PluginHost(const std::string& pluginFile) : impl_(std::make_unique<Impl>()) {
  std::string error;
  impl_->library = LoadLibrary(pluginFile, &error);
  if (!impl_->library) throw EPluginError("cannot load the plug-in " + pluginFile + ": " + error);
  impl_->getController = ControllerFactoryOf(impl_->library);
  if (!impl_->getController) {
    // The destructor does not run when a constructor throws, so the library has to be released
    // here.
    FreeLibrary(impl_->library);
    throw EPluginError("the plug-in " + pluginFile + " does not export " + kGetSvrControllerName);
  }
}

PluginHost::~PluginHost() { FreeLibrary(impl_->library); }

// Result texts arrive as UTF-16 and leave as UTF-8.
RunOutcome PluginHost::Run(const Variant& given, const Variant& sink) {
  RunOutcome outcome;
  Variant params = given;
  if (sink.IsObject()) {
    // Parameters 0 to 5 as given (missing ones empty), then the sink.
    std::vector<Variant> elements(7);
    // Copies by offset from the array's own lower bound. Four given parameters fill elements 0 to
    // 3 and leave 4 and 5 empty; anything after the sixth is dropped.
    if (given.IsArray())
      for (int i = 0; i <= 5 && given.LowBound(1) + i <= given.HighBound(1); ++i)
        elements[static_cast<size_t>(i)] = given.At(given.LowBound(1) + i);
    elements[6] = sink;
    params = Variant::ArrayOf(elements);
  }
  std::unique_ptr<TDLLBaseSvrController> controller;
  try {
    controller.reset(impl_->getController());
  } catch (const std::exception& e) {
    outcome.raised = true;
    outcome.error = MessageUtf8(e.what());
    return outcome;
  }
  try {
    controller->Execute(params);
  } catch (const std::exception& e) {
    outcome.raised = true;
    outcome.error = MessageUtf8(e.what());
  } catch (...) {
    outcome.raised = true;
    outcome.error = "unknown exception";
  }
  // Reached after an exception in Execute as well, so a raised run still delivers its code and
  // text; both are read before ReleaseBatch.
  outcome.resultCode = WideToUtf8(controller->GetResultCode());
  outcome.resultText = WideToUtf8(controller->GetResultText());
  controller->ReleaseBatch();
  return outcome;
}

}  // namespace orv::host
