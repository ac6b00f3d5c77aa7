// Helpers of the backend tests: registering automation classes in the
// installation's registry file and driving the recording test server.
#pragma once

#include <string>
#include <vector>

#include "orvane/platform/Automation.h"
#include "tests/support/Installation.h"

namespace orv::test {

inline const std::string kRecorderLibrary = ORV_TEST_RECORDER_SO;
inline const std::string kNoFactoryLibrary = ORV_TEST_NOFACTORY_SO;
inline const std::string kBrivoLibrary = ORV_BRIVOS_SO;

// HKEY_CLASSES_ROOT\<progId>\InprocServer32 default value := library.
inline void RegisterClass(Installation& inst, const std::string& progId, const std::string& library) {
  inst.SetRegistryValue("HKEY_CLASSES_ROOT\\" + progId + "\\InprocServer32", "", library);
}

// The test's handle on the recording server ("OrvTest.Control"): while it
// lives, the server library stays loaded and keeps its script and log.
class Recorder {
 public:
  explicit Recorder(Installation& inst) {
    RegisterClass(inst, "OrvTest.Control", kRecorderLibrary);
    control_ = CreateOleObject("OrvTest.Control");
    OleInvoke(control_, "Reset");
  }
  // The answer of a method ("GetSysInfo") or of a method called with a first
  // argument ("GetBrivo:GetUDFTimes").
  void Answer(const std::string& key, const Variant& value) {
    OleInvoke(control_, "Answer", {OleArg::ByVal(Variant(key)), OleArg::ByVal(value)});
  }
  void Fail(const std::string& key, const std::string& message) {
    OleInvoke(control_, "Fail", {OleArg::ByVal(Variant(key)), OleArg::ByVal(Variant(message))});
  }
  // The call assigns `value` to its argument `index`.
  void SetArg(const std::string& key, int index, const Variant& value) {
    OleInvoke(control_, "SetArg",
              {OleArg::ByVal(Variant(key)), OleArg::ByVal(Variant(static_cast<int32_t>(index))), OleArg::ByVal(value)});
  }
  void Refuse(const std::string& progId) { OleInvoke(control_, "Refuse", {OleArg::ByVal(Variant(progId))}); }
  std::vector<std::string> Log() {
    Variant lines = OleInvoke(control_, "Log");
    std::vector<std::string> out;
    for (int i = lines.LowBound(); i <= lines.HighBound(); ++i) out.push_back(lines.At(i).AsString());
    return out;
  }
  int Live() { return OleInvoke(control_, "Live").AsInteger(); }
  // How the arguments of the last recorded call were passed: "ref,val,..."
  std::string Passing() { return OleInvoke(control_, "Passing").AsString(); }

 private:
  Variant control_;
};

}  // namespace orv::test
