// The standard calling convention of 32-bit Windows libraries (the callee
// removes its arguments), for entries that outside programs call: the
// download library's, the plug-in's export and controller slots. Empty on
// POSIX; on 64-bit Windows, which has one convention, the compiler ignores it.
#pragma once

#if defined(_WIN32)
#define ORV_STDCALL __stdcall
#else
#define ORV_STDCALL
#endif

// An entry a library exports by its plain name (exports: the .def file or
// the version script; on Windows the decoration "@N" is removed at the link).
#if defined(_WIN32)
#define ORV_LIBRARY_ENTRY extern "C" __declspec(dllexport)
#else
#define ORV_LIBRARY_ENTRY extern "C" __attribute__((visibility("default")))
#endif
