// Daily log, update switch and self-update of plug-in files.
//
// The daily log is one text file per period under the host's "Log" folder, one
// timestamped line per event; the self-update writes its failures there.
//
// The self-update brings a local plug-in file up to date from the central
// share before it is loaded: the table FILELIST names the share folder and
// the stamp of the current version, the download library QZDownLoad decides
// whether the local copy is older, fetches the zipped version into a private
// folder under the temporary folder and unpacks it over the local copy. A
// fetched archive is unpacked only when its signed statement verifies over
// the very bytes unpacked and names this file and a release not older than
// the installed one (ArchiveSignature.h, UpdateFolder.h).
#pragma once

#include "orvane/platform/CallingConvention.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "orvane/platform/Library.h"
#include "orvane/platform/Variant.h"

namespace orv {

namespace db {
class TQzADOConnection;
}

// The folder of the daily logs: the environment variable ORVANE_LOG_DIR when
// set (batchhost --log-dir sets it), else the registry value "DailyLogPath" of
// HKEY_LOCAL_MACHINE\Software\QZR\Orvane, else <host folder>/Log. Without a
// trailing separator; empty when none can be named.
std::string DailyLogFolder();

// Appends "[YYYY/MM/DD hh:nn:ss:zzz] " + text + CR LF to
// DailyLogFolder()/Alert_<logName>_<stamp>[.log]. The stamp is today's date
// as "YYYYMMDD" for granularity "D", "YYYYMM" for "M", "YYYY" for "Y" (upper
// case only; anything else counts as "D"); ".log" is appended unless logName
// contains a ".". Missing folders are created. False on any failure; never raises.
bool WriteDailyLog(std::string_view logName, std::string_view text, std::string_view granularity);

// The file name WriteDailyLog uses for that log name, granularity and date.
std::string DailyLogFileName(std::string_view logName, std::string_view granularity, double oleDate);

// A failure of the self-update; its text is the message the caller receives.
class EQZDownLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Entries of the download library: the standard calling convention of 32-bit
// Windows libraries (ORV_STDCALL; C elsewhere), NUL-terminated texts
// in the system code page, a Boolean in the low byte of the result.
using TQZDownLoadFileExProc = int32_t(ORV_STDCALL*)(int32_t mode, const char* server, const char* application,
                                                    const char* timeout, const char* source, const char* dest,
                                                    int32_t* size, char* message, int32_t* errorCode, uint8_t progress);
using TUnZipFilesOrDirProc = int32_t(ORV_STDCALL*)(const char* zip, const char* folder, char* message, int32_t* count);
using TCompareFileToDownProc = int32_t(ORV_STDCALL*)(const char* stamp, const char* localFile);
using TCompareFileToDownExProc = int32_t(ORV_STDCALL*)(const char* stamp, const char* localFile, char* message,
                                                       int32_t* verdict);
using TNeedDownLoadProc = int32_t(ORV_STDCALL*)(const char* stamp, const char* localFile, const char* source);
using TUnZipFilesListProc = int32_t(ORV_STDCALL*)(const char* zip, const char* folder, const char* names, char* message,
                                                  int32_t* count);
using TUnZipFilesXMLProc = int32_t(ORV_STDCALL*)(const char* zip, const char* folder, char* xml, int32_t xmlSize,
                                                 char* message, int32_t* count);
using TGetFileListProc = int32_t(ORV_STDCALL*)(const char* zip, char* list, int32_t listSize, char* message,
                                               int32_t* count);

// Size of the message buffer every entry writes into.
inline constexpr size_t kQZDownLoadMessageSize = 256;

// The bridge to the download library, loaded when constructed and unloaded
// when destroyed. A missing library or entry is no error until it is used.
class TQZDownLoad {
 public:
  // The library by name ("QZDownLoad.dll", found by the system's usual library
  // search), or the file given (tests, hosts that keep it elsewhere).
  explicit TQZDownLoad(const AnsiString& library = "QZDownLoad.dll");
  virtual ~TQZDownLoad();
  TQZDownLoad(const TQZDownLoad&) = delete;
  TQZDownLoad& operator=(const TQZDownLoad&) = delete;

  // True: the local file must be replaced by the share's version. Raises
  // EQZDownLoadError "function QzDownLoad.CompareFileToDown not found!" when
  // the entry is missing.
  bool CompareFileToDown(const AnsiString& stamp, const AnsiString& localFile);
  // Fetches source to dest; false with the library's message on failure, or
  // with a "not found" message when the entry is missing (never raises).
  bool DownLoadFile(const AnsiString& source, const AnsiString& dest, AnsiString& message);
  // Unpacks zip into folder (ending in the separator); as DownLoadFile.
  bool UnZipFilesOrDir(const AnsiString& zip, const AnsiString& folder, AnsiString& message);

  // Fields in the order of the library's entries; the last five are resolved
  // for completeness and called by nothing here.
  LibraryHandle Handle = nullptr;
  TQZDownLoadFileExProc FQZDownLoadFileEx = nullptr;
  TUnZipFilesOrDirProc FUnZipFilesOrDir = nullptr;
  TCompareFileToDownProc FCompareFileToDown = nullptr;
  TCompareFileToDownExProc FCompareFileToDownEx = nullptr;
  TNeedDownLoadProc FNeedDownLoad = nullptr;
  TUnZipFilesListProc FUnZipFilesList = nullptr;
  TUnZipFilesXMLProc FUnZipFilesXML = nullptr;
  TGetFileListProc FGetFileList = nullptr;
  AnsiString ServerText;  // passed to the download entry; this plug-in never sets it
};

// Makes the bridge each update uses.
using TQZDownLoadFactory = std::function<std::unique_ptr<TQZDownLoad>()>;

// The text of a message buffer: up to its first NUL, at most its 256 bytes.
AnsiString MessageBufferText(const char* buffer);

// The registry switch: HKEY_LOCAL_MACHINE "Software\HVRS\Relvana", value
// "GoAhead", trimmed, exactly "1". A missing key is written to the daily log.
bool IsUpgradeEnabled();

// Brings the local file up to date from the share that FILELIST names for it
// (interactive: a failure asks Abort or Retry). True when the file is current
// or the update is off or not configured for it; false with the reason in
// `message`. Errors of the FILELIST query reach the caller.
bool CheckAndUpdateFile(const AnsiString& localFile, AnsiString& message, db::TQzADOConnection& connection);
bool CheckAndUpdateFile(const AnsiString& localFile, AnsiString& message, db::TQzADOConnection& connection,
                        const TQZDownLoadFactory& makeBridge);

// Replaces the local file by the version in the share folder when the stamp
// says it is newer: download, signature and roll-back check, unpack, and the
// release stamp kept beside the file. Interactive: each failing step asks
// Abort or Retry. False with the reason in `message` (also written to the
// daily log).
bool UpdateFileFromShare(const AnsiString& stamp, const AnsiString& shareFolder, const AnsiString& localFile,
                         bool interactive, AnsiString& message);
bool UpdateFileFromShare(const AnsiString& stamp, const AnsiString& shareFolder, const AnsiString& localFile,
                         bool interactive, AnsiString& message, const TQZDownLoadFactory& makeBridge);

}  // namespace orv
