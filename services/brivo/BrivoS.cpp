// BrivoS.so: our build of the Brivo backend service, class "BrivoS.Class1".
// It answers the system values and the user-defined field services from its
// configuration file BrivoS.ini (see README.md), read afresh on every call so
// that a change of the file is seen by the next run.
#include <stdexcept>
#include <string>
#include <vector>

#include "orvane/platform/Automation.h"
#include "orvane/platform/ProfileFile.h"
#include "orvane/platform/Text.h"
#include "services/brivo/BrivoConfig.h"

namespace orv::brivo {
namespace {

constexpr const char* kClassName = "BrivoS.Class1";

// The first element of a service's argument array (or the value itself when
// the caller passed a single value).
Variant FirstArgument(const Variant& args, const char* service) {
  if (!args.IsArray()) {
    if (args.IsEmptyOrNull()) throw EOleError(std::string("BrivoS: service ") + service + " needs an argument");
    return args;
  }
  if (args.DimCount() != 1 || args.HighBound(1) < args.LowBound(1))
    throw EOleError(std::string("BrivoS: service ") + service + " needs a one-dimensional argument array");
  return args.At(args.LowBound(1));
}

class BrivoServer : public DispatchObject {
 public:
  BrivoServer() {
    AddMethod("GetSysInfo", [](std::vector<Variant*>& args) {
      CheckArgCount("GetSysInfo", args, 1);
      return GetSysInfo(args[0]->AsString());
    });
    AddMethod("GetBrivo", [](std::vector<Variant*>& args) {
      CheckArgCount("GetBrivo", args, 3);
      return GetBrivo(args[0]->AsString(), *args[1]);
    });
  }

 private:
  // Two-dimensional answer: [0, i] key, [1, i] value of entry i.
  static Variant GetSysInfo(const AnsiString& company) {
    TProfileFile config(ConfigFileName());
    const KeyValues values = SysInfoOf(config, company);
    Variant answer = Variant::CreateArray({{0, 1}, {0, static_cast<int>(values.size()) - 1}});
    for (size_t i = 0; i < values.size(); ++i) {
      answer.At(0, static_cast<int>(i)) = Variant(values[i].first);
      answer.At(1, static_cast<int>(i)) = Variant(values[i].second);
    }
    return answer;
  }

  static Variant GetBrivo(const AnsiString& service, const Variant& args) {
    if (SameText(Trim(service), "GetUDFTimes")) {
      TProfileFile config(ConfigFileName());
      return Variant(UDFTimesOf(config, FirstArgument(args, "GetUDFTimes").AsString()));
    }
    // This backend keeps no user-defined fields (it has no database of its
    // own), so it has nothing to update: it says so with false rather than
    // report work as done. A job that [UDFTimes] names then gets the run's
    // note "(Error in Deal With User Define Data)".
    if (SameText(Trim(service), "DoUpdateUDFFields")) {
      FirstArgument(args, "DoUpdateUDFFields");
      return Variant(false);
    }
    throw EOleError("BrivoS: unknown service '" + service + "'");
  }
};

}  // namespace
}  // namespace orv::brivo

extern "C" __attribute__((visibility("default"))) orv::AutomationObject* OrvaneCreateObject(const char* progId) {
  if (!progId || !orv::SameText(progId, orv::brivo::kClassName)) return nullptr;
  return new orv::brivo::BrivoServer();
}
