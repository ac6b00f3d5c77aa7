// Automation classes on POSIX: a ProgID names, through the registry file, the
// shared library that serves it (default value of
// HKEY_CLASSES_ROOT\<ProgID>\InprocServer32); the library's factory makes the
// object. Each object keeps its library loaded until it is destroyed.
#include "platform/Automation.h"

#include <dlfcn.h>

#include "platform/Registry.h"
#include "platform/Text.h"

namespace orv {
namespace {

// A class name may not reach another registry key or carry control bytes.
bool IsValidProgId(const std::string& progId) {
  if (progId.empty() || progId.size() > 255) return false;
  for (unsigned char c : progId)
    if (c < 0x20 || c == 0x7F || c == '\\' || c == '/') return false;
  return true;
}

// Registered path as this platform names it: "\" separators become "/", and a
// Windows library name "X.dll" is the shared object "X.so".
std::string NativeLibraryPath(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path.size() > 4 && SameText(std::string_view(path).substr(path.size() - 4), ".dll"))
    path.replace(path.size() - 4, 4, ".so");
  return path;
}

std::string ServerLibraryOf(const std::string& progId) {
  if (!IsValidProgId(progId)) throw EOleError("Invalid class string '" + progId + "'");
  TRegistryKey key;
  AnsiString path;
  if (!key.Open(RegistryRoot::ClassesRoot, progId + "\\InprocServer32") || !key.ReadString("", path) ||
      Trim(path).empty())
    throw EOleError("Invalid class string '" + progId + "': the class is not registered");
  return NativeLibraryPath(Trim(path));
}

// One reference on a loaded server library.
class LoadedLibrary {
 public:
  explicit LoadedLibrary(void* handle) : handle_(handle) {}
  ~LoadedLibrary() { dlclose(handle_); }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;
  void* Handle() const { return handle_; }

 private:
  void* handle_;
};

// Deletes the object first, then lets go of its library: the object's code
// lives there.
struct ObjectReleaser {
  std::shared_ptr<LoadedLibrary> library;
  void operator()(AutomationObject* object) {
    delete object;
    library.reset();
  }
};

}  // namespace

Variant CreateOleObject(const std::string& progId) {
  const std::string path = ServerLibraryOf(progId);
  dlerror();
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    throw EOleError("Cannot load the server of class '" + progId + "' (" + path +
                    "): " + (reason ? reason : "unknown reason"));
  }
  auto library = std::make_shared<LoadedLibrary>(handle);
  dlerror();
  void* symbol = dlsym(handle, kAutomationFactory);
  if (!symbol)
    throw EOleError("The server of class '" + progId + "' (" + path + ") does not export " + kAutomationFactory);
  auto factory = reinterpret_cast<AutomationFactory>(symbol);
  AutomationObject* object = nullptr;
  try {
    object = factory(progId.c_str());
  } catch (const std::exception& e) {
    throw EOleError("Cannot create an object of class '" + progId + "': " + e.what());
  } catch (...) {
    throw EOleError("Cannot create an object of class '" + progId + "': unknown exception");
  }
  if (!object) throw EOleError("The server " + path + " does not serve class '" + progId + "'");
  std::shared_ptr<AutomationObject> shared(object, ObjectReleaser{std::move(library)});
  return Variant(std::move(shared));
}

}  // namespace orv
