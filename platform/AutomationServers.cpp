// Automation classes served by our own libraries: a ProgID names, through the
// registry, the shared library that serves it (default value of
// HKEY_CLASSES_ROOT\<ProgID>\InprocServer32); the library's factory makes the
// object. Each object keeps its library loaded until it is destroyed. The
// whole of automation on POSIX; on Windows the first way tried (a COM class
// has no InprocServer32 under its ProgID, only under its CLSID).
#include "orvane/platform/AutomationServers.h"

#include "orvane/platform/Library.h"
#include "orvane/platform/Paths.h"
#include "orvane/platform/Registry.h"
#include "orvane/platform/Text.h"

namespace orv {
namespace {

// A class name may not reach another registry key or carry control bytes.
bool IsValidProgId(const std::string& progId) {
  if (progId.empty() || progId.size() > 255) return false;
  for (unsigned char c : progId)
    if (c < 0x20 || c == 0x7F || c == '\\' || c == '/') return false;
  return true;
}

// The registered library, empty when the class names none.
std::string RegisteredLibraryOf(const std::string& progId) {
  if (!IsValidProgId(progId)) throw EOleError("Invalid class string '" + progId + "'");
  TRegistryKey key;
  AnsiString path;
  if (!key.Open(RegistryRoot::ClassesRoot, progId + "\\InprocServer32") || !key.ReadString("", path) ||
      Trim(path).empty())
    return {};
  // Registered in Windows form: "\" separators and a library name "X.dll".
  return NativeLibraryName(NativePath(Trim(path)));
}

std::string ServerLibraryOf(const std::string& progId) {
  std::string path = RegisteredLibraryOf(progId);
  if (path.empty()) throw EOleError("Invalid class string '" + progId + "': the class is not registered");
  return path;
}

// One reference on a loaded server library.
class LoadedLibrary {
 public:
  explicit LoadedLibrary(LibraryHandle handle) : handle_(handle) {}
  ~LoadedLibrary() { FreeLibrary(handle_); }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

 private:
  LibraryHandle handle_;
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

bool LibraryServerRegistered(const std::string& progId) { return !RegisteredLibraryOf(progId).empty(); }

Variant CreateLibraryServerObject(const std::string& progId) {
  const std::string path = ServerLibraryOf(progId);
  std::string reason;
  LibraryHandle handle = LoadLibrary(path, &reason);
  if (!handle) throw EOleError("Cannot load the server of class '" + progId + "' (" + path + "): " + reason);
  auto library = std::make_shared<LoadedLibrary>(handle);
  void* symbol = GetProcAddress(handle, kAutomationFactory);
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
