// The one way into <windows.h> for this folder. Its macros rename functions
// the platform layer declares under the same names (LoadLibrary -> LoadLibraryA,
// GetProfileString, MessageBox, GetUserName, CreateFile...): those renames are
// undone here so that orv::LoadLibrary stays orv::LoadLibrary; the Windows
// functions are called by their explicit A/W names. min/max stay functions.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <objbase.h>
#include <oleauto.h>
#include <windows.h>

#undef LoadLibrary
#undef GetProcAddress
#undef FreeLibrary
#undef GetProfileString
#undef GetPrivateProfileString
#undef WriteProfileString
#undef MessageBox
#undef GetUserName
#undef CreateFile
#undef DeleteFile
#undef CopyFile
#undef ReplaceFile
#undef MoveFile
#undef GetTempPath
#undef GetTempFileName
#undef CreateDirectory
#undef GetModuleFileName
#undef FindText
#undef GetObject
#undef SendMessage
#undef PostMessage
#undef GetCurrentTime
#undef Yield
#undef interface
