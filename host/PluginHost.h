// Drives one batch-job plug-in the way the batch server does: load the
// library, take a controller from its export, execute one run, read the
// result code and text, release the controller.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "orvane/platform/Variant.h"

namespace orv::host {

// The plug-in cannot be loaded or lacks its export.
class EPluginError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RunOutcome {
  bool raised = false;     // Execute raised; `error` holds its message
  std::string error;       // UTF-8
  std::string resultCode;  // UTF-8
  std::string resultText;  // UTF-8
};

class PluginHost {
 public:
  explicit PluginHost(const std::string& pluginFile);  // raises EPluginError
  ~PluginHost();
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;

  // One run on a new controller, released afterwards (also when Execute raises).
  // A sink (an automation object) goes to the run as parameter 6.
  RunOutcome Run(const Variant& params, const Variant& sink = Variant());

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace orv::host
