// QZDownLoad.so: the download library of the self-update. Its eight entries
// keep the calling contract of the system's own download library (C calling
// convention, NUL-terminated texts in the system code page, a Boolean result
// in the low byte, messages in the caller's 256-byte buffer); behind them a
// download is a copy from the mounted share and unpacking goes through
// SafeUnzip. No entry raises: every failure is a false result with a message.
#include <sys/stat.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "services/qzdownload/FileStamp.h"
#include "services/qzdownload/SafeUnzip.h"
#include "services/qzdownload/ShareCopy.h"

#include "orvane/platform/CallingConvention.h"

#define QZD_EXPORT ORV_LIBRARY_ENTRY

namespace {

constexpr size_t kMessageSize = 256;  // the caller's message buffer

// Text into a caller's buffer of `size` bytes, cut to fit, always NUL-terminated.
void PutText(char* buffer, size_t size, std::string_view text) {
  if (buffer == nullptr || size == 0) return;
  const size_t n = text.size() < size ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

void PutMessage(char* message, std::string_view text) { PutText(message, kMessageSize, text); }

void PutInt(int32_t* out, int64_t value) {
  if (out != nullptr) *out = value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

std::string Text(const char* text) { return text == nullptr ? std::string() : std::string(text); }

// Runs one entry's work; an exception becomes a false result and its message.
template <class Work>
int32_t Guarded(char* message, Work&& work) {
  try {
    work();
    PutMessage(message, "");
    return 1;
  } catch (const std::exception& e) {
    PutMessage(message, e.what());
  } catch (...) {
    PutMessage(message, "Unknown failure");
  }
  return 0;
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string AppendSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// "a.so;b.so" -> {"a.so", "b.so"}; blanks around names and empty items dropped.
std::vector<std::string> SplitNames(const std::string& list) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    std::string name = list.substr(start, end - start);
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (!name.empty()) names.push_back(name);
    start = end + 1;
  }
  return names;
}

std::string XmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

// True when the local file must be replaced by the share's version: it is
// missing, older than the stamp, or the stamp cannot be read.
QZD_EXPORT int32_t ORV_STDCALL CompareFileToDown(const char* stamp, const char* localFile) {
  return orv::qzd::CompareToStamp(Text(stamp), localFile) != orv::qzd::StampVerdict::Current;
}

// CompareFileToDown with the reason: *verdict 0 current, 1 older, 2 missing,
// 3 stamp unreadable, and a text saying so.
QZD_EXPORT int32_t ORV_STDCALL CompareFileToDownEx(const char* stamp, const char* localFile, char* message,
                                                   int32_t* verdict) {
  using orv::qzd::StampVerdict;
  const StampVerdict v = orv::qzd::CompareToStamp(Text(stamp), localFile);
  static const char* const kTexts[] = {"Local file is current", "Local file is older than the share's version",
                                       "Local file not found", "Stamp is not YYYYMMDDhhmmss"};
  PutInt(verdict, static_cast<int32_t>(v));
  PutMessage(message, kTexts[static_cast<int>(v)]);
  return v != StampVerdict::Current;
}

// True when the local file must be replaced and the share holds the archive.
QZD_EXPORT int32_t ORV_STDCALL NeedDownLoad(const char* stamp, const char* localFile, const char* source) {
  return CompareFileToDown(stamp, localFile) != 0 && IsRegularFile(Text(source));
}

// Copies the archive `source` (under the folder `server` when that is given
// and source is relative) and its signature to `dest`. mode must be 0 (a plain
// copy); `application` names the caller and `progress` asks for a progress
// display, neither of which a copy on a server uses; `timeout` is the
// time-out in seconds ("" or "0": none). *size receives the archive's size,
// *errorCode 0 on success and 1 on failure.
QZD_EXPORT int32_t ORV_STDCALL QZDownLoadFileEx(int32_t mode, const char* server, const char* application,
                                                const char* timeout, const char* source, const char* dest,
                                                int32_t* size, char* message, int32_t* errorCode, uint8_t progress) {
  (void)application;
  (void)progress;
  int32_t ok = Guarded(message, [&] {
    if (mode != 0) throw std::runtime_error("Download mode " + std::to_string(mode) + " is not supported");
    const std::string limit = Text(timeout);
    int seconds = 0;
    if (!limit.empty()) {
      auto [end, ec] = std::from_chars(limit.data(), limit.data() + limit.size(), seconds);
      if (ec != std::errc() || end != limit.data() + limit.size() || seconds < 0)
        throw std::runtime_error("Time-out [" + limit + "] is not a number of seconds");
    }
    std::string from = Text(source);
    const std::string root = Text(server);
    if (!root.empty() && !from.empty() && from.front() != '/') from = AppendSlash(root) + from;
    if (from.empty() || Text(dest).empty()) throw std::runtime_error("No source or destination given");
    PutInt(size, orv::qzd::CopyFromShare(from, Text(dest), seconds));
  });
  PutInt(errorCode, ok ? 0 : 1);
  return ok;
}

// Unpacks the one file the archive is named after ("X.so.zip" holds "X.so")
// into `folder`; *count receives the number of files written.
QZD_EXPORT int32_t ORV_STDCALL UnZipFilesOrDir(const char* zip, const char* folder, char* message, int32_t* count) {
  PutInt(count, 0);
  return Guarded(message, [&] {
    const std::string archive = Text(zip);
    orv::qzd::UnpackArchive(archive, Text(folder), {orv::qzd::ExpectedNameOfArchive(archive)});
    PutInt(count, 1);
  });
}

// Unpacks the files named in `names` (separated by ";"); the archive must hold
// exactly these.
QZD_EXPORT int32_t ORV_STDCALL UnZipFilesList(const char* zip, const char* folder, const char* names, char* message,
                                              int32_t* count) {
  PutInt(count, 0);
  return Guarded(message, [&] {
    std::vector<std::string> expected = SplitNames(Text(names));
    if (expected.empty()) throw std::runtime_error("No file names given");
    orv::qzd::UnpackArchive(Text(zip), Text(folder), expected);
    PutInt(count, static_cast<int64_t>(expected.size()));
  });
}

// UnZipFilesOrDir, describing the written file as XML in `xml` (xmlSize bytes):
// <files><file name="X.so" folder="..."/></files>.
QZD_EXPORT int32_t ORV_STDCALL UnZipFilesXML(const char* zip, const char* folder, char* xml, int32_t xmlSize,
                                             char* message, int32_t* count) {
  PutInt(count, 0);
  if (xml != nullptr && xmlSize > 0) xml[0] = '\0';
  return Guarded(message, [&] {
    const std::string archive = Text(zip);
    const std::string name = orv::qzd::ExpectedNameOfArchive(archive);
    const std::string text =
        "<files><file name=\"" + XmlEscaped(name) + "\" folder=\"" + XmlEscaped(Text(folder)) + "\"/></files>";
    if (xml == nullptr || xmlSize <= 0 || text.size() >= static_cast<size_t>(xmlSize))
      throw std::runtime_error("XML buffer too small");
    orv::qzd::UnpackArchive(archive, Text(folder), {name});
    PutText(xml, static_cast<size_t>(xmlSize), text);
    PutInt(count, 1);
  });
}

// The entry names of an archive, each followed by CR LF, in `list` (listSize
// bytes); *count receives their number. An archive with an unsafe entry is
// refused as by the unpacking entries.
QZD_EXPORT int32_t ORV_STDCALL GetFileList(const char* zip, char* list, int32_t listSize, char* message,
                                           int32_t* count) {
  PutInt(count, 0);
  if (list != nullptr && listSize > 0) list[0] = '\0';
  return Guarded(message, [&] {
    std::string text;
    std::vector<std::string> names = orv::qzd::ListArchive(Text(zip));
    for (const std::string& name : names) text += name + "\r\n";
    if (list == nullptr || listSize <= 0 || text.size() >= static_cast<size_t>(listSize))
      throw std::runtime_error("List buffer too small");
    PutText(list, static_cast<size_t>(listSize), text);
    PutInt(count, static_cast<int64_t>(names.size()));
  });
}
