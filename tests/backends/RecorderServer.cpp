// Test-only automation server: every object it serves records the calls it
// receives (method names and arguments in call order) in one process-wide
// log, answers what the test scripted, and raises where the test told it to.
//
// Classes: "OrvTest.Control" is the test's handle on the script and the log;
// every other ProgID gets a recording object (unless refused). Script keys are
// a method name ("GetSysInfo") or a method name and the text of its first
// argument ("GetBrivo:GetUDFTimes"); the longer key wins.
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "orvane/platform/Automation.h"
#include "orvane/platform/Text.h"

namespace orv::test {
namespace {

struct ArgAssignment {
  size_t index;
  Variant value;
};

struct Script {
  std::map<std::string, Variant> answers;
  std::map<std::string, std::string> failures;
  std::map<std::string, std::vector<ArgAssignment>> assignments;
  std::set<std::string> refusedClasses;
  std::vector<std::string> log;
  std::string lastPassing;  // how the last call's arguments came: "ref", "val", comma-separated
  int live = 0;
};

Script& TheScript() {
  static Script script;
  return script;
}

// Text form of a value in the log: strings quoted, arrays in brackets (rows
// of a two-dimensional array as nested brackets).
std::string Describe(const Variant& value) {
  switch (value.Type()) {
    case VarType::Empty: return "Empty";
    case VarType::Null: return "Null";
    case VarType::String: return "\"" + value.AsString() + "\"";
    case VarType::Dispatch: return "<object>";
    case VarType::Array: {
      std::string out = "[";
      if (value.DimCount() == 1) {
        for (int i = value.LowBound(1); i <= value.HighBound(1); ++i)
          out += (i > value.LowBound(1) ? ", " : "") + Describe(value.At(i));
      } else {
        for (int i = value.LowBound(1); i <= value.HighBound(1); ++i) {
          out += i > value.LowBound(1) ? ", [" : "[";
          for (int j = value.LowBound(2); j <= value.HighBound(2); ++j)
            out += (j > value.LowBound(2) ? ", " : "") + Describe(value.At(i, j));
          out += "]";
        }
      }
      return out + "]";
    }
    default: return value.AsString();
  }
}

// The script keys that may apply to a call, most specific first.
std::vector<std::string> KeysOf(const std::string& method, const std::vector<Variant*>& args) {
  std::vector<std::string> keys;
  if (!args.empty() && args[0]->Type() == VarType::String) keys.push_back(method + ":" + args[0]->AsString());
  keys.push_back(method);
  return keys;
}

class RecordingObject : public AutomationObject {
 public:
  explicit RecordingObject(std::string progId) : progId_(std::move(progId)) {
    ++TheScript().live;
    TheScript().log.push_back("create " + progId_);
  }
  ~RecordingObject() override {
    --TheScript().live;
    TheScript().log.push_back("release " + progId_);
  }

  Variant InvokeArgs(const std::string& name, std::vector<Variant*>& args, const std::vector<bool>& byRef) override {
    std::string passing;
    for (size_t i = 0; i < byRef.size(); ++i) passing += (i ? "," : "") + std::string(byRef[i] ? "ref" : "val");
    TheScript().lastPassing = passing;
    return Invoke(name, args);
  }

  Variant Invoke(const std::string& name, std::vector<Variant*>& args) override {
    Script& script = TheScript();
    std::string line = progId_ + "." + name + "(";
    for (size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + Describe(*args[i]);
    script.log.push_back(line + ")");
    const std::vector<std::string> keys = KeysOf(name, args);
    for (const std::string& key : keys) {
      auto failure = script.failures.find(key);
      if (failure != script.failures.end()) throw std::runtime_error(failure->second);
    }
    for (const std::string& key : keys) {
      auto assignment = script.assignments.find(key);
      if (assignment == script.assignments.end()) continue;
      for (const ArgAssignment& a : assignment->second)
        if (a.index < args.size()) *args[a.index] = a.value;
      break;
    }
    for (const std::string& key : keys) {
      auto answer = script.answers.find(key);
      if (answer != script.answers.end()) return answer->second;
    }
    return Variant();
  }

 private:
  std::string progId_;
};

// The test's handle: scripts answers and failures and reads the log.
class ControlObject : public DispatchObject {
 public:
  ControlObject() {
    AddMethod("Reset", [](std::vector<Variant*>& args) {
      CheckArgCount("Reset", args, 0);
      int live = TheScript().live;
      TheScript() = Script();
      TheScript().live = live;
      return Variant();
    });
    AddMethod("Answer", [](std::vector<Variant*>& args) {
      CheckArgCount("Answer", args, 2);
      TheScript().answers[args[0]->AsString()] = *args[1];
      return Variant();
    });
    AddMethod("Fail", [](std::vector<Variant*>& args) {
      CheckArgCount("Fail", args, 2);
      TheScript().failures[args[0]->AsString()] = args[1]->AsString();
      return Variant();
    });
    AddMethod("SetArg", [](std::vector<Variant*>& args) {
      CheckArgCount("SetArg", args, 3);
      TheScript().assignments[args[0]->AsString()].push_back({static_cast<size_t>(args[1]->AsInteger()), *args[2]});
      return Variant();
    });
    AddMethod("Refuse", [](std::vector<Variant*>& args) {
      CheckArgCount("Refuse", args, 1);
      TheScript().refusedClasses.insert(args[0]->AsString());
      return Variant();
    });
    AddMethod("Log", [](std::vector<Variant*>& args) {
      CheckArgCount("Log", args, 0);
      std::vector<Variant> lines;
      for (const std::string& line : TheScript().log) lines.emplace_back(line);
      return Variant::ArrayOf(lines);
    });
    AddMethod("Passing", [](std::vector<Variant*>& args) {
      CheckArgCount("Passing", args, 0);
      return Variant(TheScript().lastPassing);
    });
    AddMethod("Live", [](std::vector<Variant*>& args) {
      CheckArgCount("Live", args, 0);
      return Variant(static_cast<int32_t>(TheScript().live));
    });
  }
};

}  // namespace
}  // namespace orv::test

extern "C" __attribute__((visibility("default"))) orv::AutomationObject* OrvaneCreateObject(const char* progId) {
  using namespace orv::test;
  std::string name = progId ? progId : "";
  if (name == "OrvTest.Control") return new ControlObject();
  if (name == "OrvTest.Unknown") return nullptr;
  if (TheScript().refusedClasses.count(name)) throw std::runtime_error("class " + name + " refused by the test");
  return new RecordingObject(name);
}
