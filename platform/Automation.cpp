#include "orvane/platform/Automation.h"

#include "orvane/platform/Text.h"

namespace orv {

// Builds the argument pointers of one call: by-value arguments point at the
// call's own copies, so whatever the callee writes there is dropped. What the
// callee raises is raised again as our own EOleError with the same message:
// the callee's exception object may belong to a server library that is
// unloaded as soon as the caller lets go of the object, while the caller still
// handles the exception.
Variant OleInvoke(const Variant& object, const std::string& name, std::vector<OleArg> args) {
  if (!object.IsObject()) throw EOleError("Cannot call method '" + name + "': the variant holds no automation object");
  std::shared_ptr<AutomationObject> target = object.AsObject();
  if (!target) throw EOleError("Cannot call method '" + name + "': the automation object is released");
  std::vector<Variant*> pointers;
  std::vector<bool> byRef;
  pointers.reserve(args.size());
  byRef.reserve(args.size());
  for (OleArg& arg : args) {
    pointers.push_back(arg.target_ ? arg.target_ : &arg.value_);
    byRef.push_back(arg.target_ != nullptr);
  }
  try {
    return target->InvokeArgs(name, pointers, byRef);
  } catch (const std::exception& e) {
    throw EOleError(e.what());
  } catch (...) {
    throw EOleError("Method '" + name + "' raised an unknown exception");
  }
}

Variant DispatchObject::Invoke(const std::string& name, std::vector<Variant*>& args) {
  for (auto& [methodName, method] : methods_)
    if (SameText(methodName, name)) return method(args);
  throw EOleError("Method '" + name + "' not supported by automation object");
}

void DispatchObject::AddMethod(std::string name, Method method) {
  methods_.emplace_back(std::move(name), std::move(method));
}

void DispatchObject::CheckArgCount(std::string_view method, const std::vector<Variant*>& args, size_t count) {
  if (args.size() != count)
    throw EOleError("Method '" + std::string(method) + "' takes " + std::to_string(count) + " argument(s), " +
                    std::to_string(args.size()) + " given");
}

}  // namespace orv
