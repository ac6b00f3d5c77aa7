// Loading shared libraries by name or path at run time.
//
// A name written as "X.dll" (any letter case) is loaded as "X.so" on POSIX, so
// the names used by the system's own code work on both platforms. A name
// without a folder goes through the dynamic linker's usual search.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace orv {

using LibraryHandle = void*;  // null: not loaded

// The file name this platform loads for a library name ("X.dll" -> "X.so").
std::string NativeLibraryName(std::string_view name);

// Null on failure; `error` (when given) then receives the system's reason.
LibraryHandle LoadLibrary(const std::string& name, std::string* error = nullptr);
// Null when the symbol is missing or the handle is null.
void* GetProcAddress(LibraryHandle library, const char* symbol);
// Unloads; a null handle is ignored.
void FreeLibrary(LibraryHandle library);

// The files of the libraries loaded into the process now.
std::set<std::string> LoadedLibraryFiles();
// The loaded library of that file, or the one holding that address, stays
// loaded for the life of the process (nothing happens when none is loaded).
void PinLoadedLibrary(const std::string& file);
void PinLibraryOfAddress(const void* address);

}  // namespace orv
