// Automation objects: objects created by class name (ProgID) and driven by
// late-bound method calls, the way the backend services are reached.
//
// Server side: a library serving automation classes exports
//   extern "C" orv::AutomationObject* OrvaneCreateObject(const char* progId);
// which returns a new object allocated with `new` (the caller owns it and
// deletes it through the virtual destructor), or nullptr when the library does
// not serve that class. Both sides are built from these headers with the same
// compiler, so the C++ interface below is the boundary. Exceptions thrown by
// Invoke or by the factory reach the caller as EOleError with their message
// (derive them from std::exception). The library stays loaded while any of its
// objects lives; an answer must not hold an object of the server.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orvane/platform/Variant.h"

namespace orv {

// Failures of automation itself: a class that is not registered, a server
// library that cannot be loaded or serves nothing, a method the object lacks.
class EOleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An automation object. `args` are in call order; a by-reference argument
// points at the caller's variable, so the callee may assign it.
class AutomationObject {
 public:
  virtual ~AutomationObject() = default;
  virtual Variant Invoke(const std::string& name, std::vector<Variant*>& args) = 0;
  // The call as OleInvoke makes it: byRef[i] tells whether argument i is the
  // caller's variable. Objects that pass arguments on to a foreign object
  // model (COM, where a reference and a value travel differently) override
  // it; for the others both kinds are the same and Invoke serves.
  virtual Variant InvokeArgs(const std::string& name, std::vector<Variant*>& args, const std::vector<bool>& byRef) {
    (void)byRef;
    return Invoke(name, args);
  }
};

// One argument of a late-bound call: a copy, or the caller's own variable.
class OleArg {
 public:
  static OleArg ByVal(Variant value) { return OleArg(std::move(value), nullptr); }
  static OleArg ByRef(Variant& variable) { return OleArg(Variant(), &variable); }

  bool IsByRef() const { return target_ != nullptr; }

 private:
  friend Variant OleInvoke(const Variant& object, const std::string& name, std::vector<OleArg> args);
  OleArg(Variant value, Variant* target) : value_(std::move(value)), target_(target) {}
  Variant value_;
  Variant* target_;
};

// Calls method `name` of the object held by `object`. A variant that holds no
// object raises EOleError; so does the method's own failure, with its message.
Variant OleInvoke(const Variant& object, const std::string& name, std::vector<OleArg> args = {});

// Creates an object of the registered class `progId` and returns a variant
// holding it. The object is reference counted: it is destroyed, and its
// server library unloaded, when the last variant holding it is cleared.
// Raises EOleError when the class is not registered, its library does not
// load or lacks the factory, or the factory refuses the class.
Variant CreateOleObject(const std::string& progId);

// Name of the factory a server library exports.
inline constexpr const char* kAutomationFactory = "OrvaneCreateObject";
using AutomationFactory = AutomationObject* (*)(const char* progId);

// Base for the objects our own server libraries serve: methods are looked up
// by name without regard to letter case, as late binding does.
class DispatchObject : public AutomationObject {
 public:
  using Method = std::function<Variant(std::vector<Variant*>& args)>;

  Variant Invoke(const std::string& name, std::vector<Variant*>& args) override;

 protected:
  void AddMethod(std::string name, Method method);
  // Raises EOleError unless the call brought exactly `count` arguments.
  static void CheckArgCount(std::string_view method, const std::vector<Variant*>& args, size_t count);

 private:
  std::vector<std::pair<std::string, Method>> methods_;
};

}  // namespace orv
