// A download library for the bridge tests: it records every call with its
// arguments and answers from a script, so the tests see exactly what the
// plug-in passes and how it reads the answers. Its download copies the
// archive and its signature like the real library, so signatures can be
// checked. Builds leave out one entry each (QZRECORD_NO_*) for the
// "not found" cases.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "orvane/platform/CallingConvention.h"

#define QZD_EXPORT ORV_LIBRARY_ENTRY

namespace {

std::string gCalls;
std::map<std::string, std::string> gScripts;   // entry -> answers still to give
std::map<std::string, std::string> gMessages;  // entry -> bytes put into the buffer

// The next answer for the entry: '1' true, '0' false, 'h' a value whose low
// byte is 0 (false) although it is not 0. Without a script: true.
int32_t Answer(const std::string& entry) {
  std::string& script = gScripts[entry];
  if (script.empty()) return 1;
  char c = script.front();
  script.erase(0, 1);
  return c == '1' ? 1 : c == 'h' ? 0x100 : 0;
}

void PutMessage(const std::string& entry, char* buffer) {
  auto it = gMessages.find(entry);
  if (it == gMessages.end() || buffer == nullptr) return;
  std::memcpy(buffer, it->second.data(), it->second.size() < 256 ? it->second.size() : 256);
}

std::string Text(const char* s) { return s == nullptr ? "<null>" : s; }

}  // namespace

QZD_EXPORT void RecordReset() {
  gCalls.clear();
  gScripts.clear();
  gMessages.clear();
}
QZD_EXPORT const char* RecordCalls() { return gCalls.c_str(); }
QZD_EXPORT void RecordScript(const char* entry, const char* answers) { gScripts[entry] = answers; }
QZD_EXPORT void RecordMessage(const char* entry, const char* bytes, int32_t size) {
  gMessages[entry] = std::string(bytes, static_cast<size_t>(size));
}

#ifndef QZRECORD_NO_COMPARE
QZD_EXPORT int32_t ORV_STDCALL CompareFileToDown(const char* stamp, const char* localFile) {
  gCalls += "Compare(" + Text(stamp) + "|" + Text(localFile) + ");";
  return Answer("Compare");
}
#endif

#ifndef QZRECORD_NO_DOWNLOAD
QZD_EXPORT int32_t ORV_STDCALL QZDownLoadFileEx(int32_t mode, const char* server, const char* application,
                                                const char* timeout, const char* source, const char* dest,
                                                int32_t* size, char* message, int32_t* errorCode, uint8_t progress) {
  gCalls += "Download(" + std::to_string(mode) + "|" + Text(server) + "|" + Text(application) + "|" + Text(timeout) +
            "|" + Text(source) + "|" + Text(dest) + "|" + (size ? std::to_string(*size) : "<null>") + "|" +
            (errorCode ? "int" : "<null>") + "|" + std::to_string(progress) + ");";
  if (size) *size = 77;
  if (errorCode) *errorCode = 88;
  PutMessage("Download", message);
  int32_t answer = Answer("Download");
  if (answer == 1) {
    std::error_code ec;
    std::filesystem::copy_file(source, dest, std::filesystem::copy_options::overwrite_existing, ec);
    std::filesystem::remove(std::string(dest) + ".sig", ec);
    std::filesystem::copy_file(std::string(source) + ".sig", std::string(dest) + ".sig", ec);
  }
  return answer;
}
#endif

#ifndef QZRECORD_NO_UNZIP
QZD_EXPORT int32_t ORV_STDCALL UnZipFilesOrDir(const char* zip, const char* folder, char* message, int32_t* count) {
  gCalls += "Unzip(" + Text(zip) + "|" + Text(folder) + "|" + (count ? "int" : "<null>") + ");";
  PutMessage("Unzip", message);
  return Answer("Unzip");
}
#endif

// Resolved by the bridge, called by nothing.
QZD_EXPORT int32_t ORV_STDCALL CompareFileToDownEx(const char*, const char*, char*, int32_t*) { return 0; }
QZD_EXPORT int32_t ORV_STDCALL NeedDownLoad(const char*, const char*, const char*) { return 0; }
QZD_EXPORT int32_t ORV_STDCALL UnZipFilesList(const char*, const char*, const char*, char*, int32_t*) { return 0; }
QZD_EXPORT int32_t ORV_STDCALL UnZipFilesXML(const char*, const char*, char*, int32_t, char*, int32_t*) { return 0; }
QZD_EXPORT int32_t ORV_STDCALL GetFileList(const char*, char*, int32_t, char*, int32_t*) { return 0; }
