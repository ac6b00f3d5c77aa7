#include "orvane/diagnostics/QZDownLoadNewFileU.h"

#include <cstdlib>
#include <cstring>

#include "diagnostics/ArchiveSignature.h"
#include "diagnostics/LogFile.h"
#include "orvane/db/QzADO.h"
#include "orvane/diagnostics/UpdateFolder.h"
#include "orvane/platform/HostFolder.h"
#include "orvane/platform/MessageBox.h"
#include "orvane/platform/OleDate.h"
#include "orvane/platform/Paths.h"
#include "orvane/platform/Registry.h"
#include "orvane/platform/Text.h"

namespace orv {

namespace {

constexpr const char* kLogName = "QZDownLoadNewFileU";

template <class Proc>
Proc Resolve(LibraryHandle library, const char* name) {
  // A missing entry gives null, which the bridge's methods test before calling.
  return reinterpret_cast<Proc>(GetProcAddress(library, name));
}

// The library answers a Boolean in the low byte of its result.
bool LowByte(int32_t result) { return static_cast<uint8_t>(result) != 0; }

// A network path starts with two separators ("\\server\share"; on POSIX,
// where the path arrives with "/", also "//server/share"). A doubled
// separator further on is just a local path written loosely.
bool IsNetworkPath(const AnsiString& path) {
  auto separator = [](char c) { return c == '\\' || c == '/'; };
  return path.size() >= 2 && separator(path[0]) && separator(path[1]);
}

// A failed step: interactive, the operator chooses Retry (return) or Abort;
// otherwise, and after Abort, the step fails with the text.
void RetryOrFail(const AnsiString& failure, bool interactive) {
  if (interactive && MessageBox(failure, "Error", MsgButtons::AbortRetry, MsgIcon::Error) == MsgAnswer::Retry) return;
  throw EQZDownLoadError(failure);
}

std::unique_ptr<TQZDownLoad> DefaultBridge() { return std::make_unique<TQZDownLoad>(); }

}  // namespace

// ---- Daily log ----------------------------------------------------------------

std::string DailyLogFileName(std::string_view logName, std::string_view granularity, double oleDate) {
  std::string stamp = FormatYMD(oleDate);
  if (granularity == "M")
    stamp = stamp.substr(0, 6);
  else if (granularity == "Y")
    stamp = stamp.substr(0, 4);
  std::string name = "Alert_" + std::string(logName) + "_" + stamp;
  if (logName.find('.') == std::string_view::npos) name += ".log";
  return name;
}

// The host folder is often not writable for the user that runs the job (a
// program installed by root), so the folder can be named.
std::string DailyLogFolder() {
  std::string folder;
  if (const char* env = std::getenv("ORVANE_LOG_DIR"); env && *env) {
    folder = env;
  } else {
    try {
      folder = NativePath(ReadRegistryString(RegistryRoot::LocalMachine, "Software\\QZR\\Orvane", "DailyLogPath"));
    } catch (...) {
      folder.clear();
    }
    if (folder.empty()) {
      const std::string host = HostFolder();
      if (host.empty()) return {};  // never a "Log" folder at the file-system root
      return host + "/Log";
    }
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

bool WriteDailyLog(std::string_view logName, std::string_view text, std::string_view granularity) {
  try {
    const std::string folder = DailyLogFolder();
    if (folder.empty()) return false;
    double now = NowOle();
    std::string file = folder + "/" + DailyLogFileName(logName, granularity, now);
    std::string line = "[" + FormatDateTimeMs(now) + "] " + std::string(text);
    return AppendLogLine(folder, file, line);
  } catch (...) {
    return false;
  }
}

// ---- Download bridge ----------------------------------------------------------

AnsiString MessageBufferText(const char* buffer) {
  // The bounded length keeps the read inside the buffer when the library fills all 256 bytes
  // without a NUL.
  return buffer == nullptr ? AnsiString() : AnsiString(buffer, ::strnlen(buffer, kQZDownLoadMessageSize));
}

TQZDownLoad::TQZDownLoad(const AnsiString& library) {
  Handle = LoadLibrary(library);
  // The entry pointers keep their null defaults, so construction succeeds and the failure surfaces
  // at the first call that needs one.
  if (Handle == nullptr) return;
  FQZDownLoadFileEx = Resolve<TQZDownLoadFileExProc>(Handle, "QZDownLoadFileEx");
  FUnZipFilesOrDir = Resolve<TUnZipFilesOrDirProc>(Handle, "UnZipFilesOrDir");
  FCompareFileToDown = Resolve<TCompareFileToDownProc>(Handle, "CompareFileToDown");
  FCompareFileToDownEx = Resolve<TCompareFileToDownExProc>(Handle, "CompareFileToDownEx");
  FNeedDownLoad = Resolve<TNeedDownLoadProc>(Handle, "NeedDownLoad");
  FUnZipFilesList = Resolve<TUnZipFilesListProc>(Handle, "UnZipFilesList");
  FUnZipFilesXML = Resolve<TUnZipFilesXMLProc>(Handle, "UnZipFilesXML");
  FGetFileList = Resolve<TGetFileListProc>(Handle, "GetFileList");
}

TQZDownLoad::~TQZDownLoad() { FreeLibrary(Handle); }

bool TQZDownLoad::CompareFileToDown(const AnsiString& stamp, const AnsiString& localFile) {
  // Raised, not returned, because false already means that the local file is current.
  if (FCompareFileToDown == nullptr) throw EQZDownLoadError("function QzDownLoad.CompareFileToDown not found!");
  return LowByte(FCompareFileToDown(stamp.c_str(), localFile.c_str()));
}

bool TQZDownLoad::DownLoadFile(const AnsiString& source, const AnsiString& dest, AnsiString& message) {
  // Reported as an ordinary failure, so it takes the caller's retry path like a failed transfer.
  if (FQZDownLoadFileEx == nullptr) {
    message = "function QzDownLoad.QZDownLoadFile not found!";
    return false;
  }
  int32_t size = 0;
  int32_t errorCode = 0;
  // Zeroed first, so an entry that writes no text yields an empty message.
  char buffer[kQZDownLoadMessageSize] = {};
  const bool ok = LowByte(FQZDownLoadFileEx(0, ServerText.c_str(), "HVRS", "60", source.c_str(), dest.c_str(), &size,
                                            buffer, &errorCode, 0));
  message = MessageBufferText(buffer);
  return ok;
}

bool TQZDownLoad::UnZipFilesOrDir(const AnsiString& zip, const AnsiString& folder, AnsiString& message) {
  if (FUnZipFilesOrDir == nullptr) {
    message = "function QzDownLoad.UnZipFilesOrDir not found!";
    return false;
  }
  int32_t count = 0;
  char buffer[kQZDownLoadMessageSize] = {};
  // The count is required by the entry's signature but not used; success rests on the low byte
  // alone.
  const bool ok = LowByte(FUnZipFilesOrDir(zip.c_str(), folder.c_str(), buffer, &count));
  message = MessageBufferText(buffer);
  return ok;
}

// ---- Update switch and file update ----------------------------------------------

bool IsUpgradeEnabled() {
  AnsiString value;
  try {
    TRegistryKey key;
    if (!key.Open(RegistryRoot::LocalMachine, kUpgraderRegistryPath)) {
      WriteDailyLog(kLogName, "Read Upgrader Registry Error: No UPGRADER_REGISTRY_PATH", "D");
      return false;
    }
    value = key.ReadString("GoAhead");
  } catch (...) {
    // An exception while opening the key or reading the value counts as switched off, with the
    // same log text as a missing key.
    WriteDailyLog(kLogName, "Read Upgrader Registry Error: No UPGRADER_REGISTRY_PATH", "D");
    return false;
  }
  // " 1 " switches updates on; "01", "true" and an empty value do not.
  return Trim(value) == "1";
}

namespace {

// The signed statement of a verified archive, judged against what it would
// replace: it must be signed for this file, and its release must not be
// older than the one installed (the stamp kept beside the file) or, for a
// file never installed so, than the one FILELIST announces. Empty when it
// may be installed.
std::string RollBackProblem(const TArchiveStatement& statement, const AnsiString& zip, const AnsiString& localFile,
                            const AnsiString& announced) {
  const AnsiString name = ExtractFileName(localFile);
  if (!SameText(statement.name, name))
    return "Archive [" + zip + "] is signed for [" + statement.name + "], not for [" + name + "]";
  const std::string installed = ReadInstalledStamp(localFile);
  if (!installed.empty()) {
    if (statement.stamp < installed)
      return "Archive [" + zip + "] is older than the installed file: signed stamp " + statement.stamp +
             ", installed stamp " + installed;
    return {};
  }
  const AnsiString modify = Trim(announced);
  if (IsReleaseStamp(modify) && statement.stamp < modify)
    return "Archive [" + zip + "] is older than FILELIST announces: signed stamp " + statement.stamp +
           ", announced stamp " + modify;
  return {};
}

// UpdateFileFromShare once the switch has been found on.
bool UpdateWithSwitchOn(const AnsiString& stamp, const AnsiString& shareFolder, const AnsiString& localFile,
                        bool interactive, AnsiString& message, const TQZDownLoadFactory& makeBridge) {
  std::unique_ptr<TQZDownLoad> bridge = makeBridge();
  try {
    if (!bridge->CompareFileToDown(stamp, localFile)) return true;
    if (IsNetworkPath(localFile)) throw EQZDownLoadError("Net File can't update![" + localFile + "]");

    // The share keeps lower-case names; its folder is used as written, since a
    // mounted folder's name is case-sensitive here.
    const AnsiString name = ExtractFileName(localFile);
    const AnsiString source = IncludeTrailingPathDelimiter(NativePath(Trim(shareFolder))) + LowerCase(name);
    // One update of a plug-in folder at a time; each in a folder of its own.
    TFolderLock lock(ExtractFilePath(localFile));
    TUpdateFolder work(TempFolder());
    const AnsiString zip = IncludeTrailingPathDelimiter(work.Path()) + name + ".zip";

    // The operator's answer may take long: others may update meanwhile.
    auto ask = [&](const AnsiString& failure) {
      lock.Release();
      RetryOrFail(failure, interactive);
      lock.Acquire();
    };

    std::unique_ptr<TPinnedArchive> archive;
    TArchiveStatement verified;
    while (true) {
      message.clear();
      archive.reset();
      bool fetched = bridge->DownLoadFile(source + ".zip", zip, message);
      if (fetched) {
        // The library fetches the signature beside the archive. The archive is
        // opened once; what is checked is what will be unpacked. An archive
        // that does not verify counts as not fetched.
        try {
          archive = std::make_unique<TPinnedArchive>(zip);
          verified = VerifyArchive(archive->Descriptor(), zip, zip + ".sig", ConfiguredPublicKey());
          std::string why = RollBackProblem(verified, zip, localFile, stamp);
          if (!why.empty()) throw EArchiveNotVerified(why);
        } catch (const std::exception& e) {
          fetched = false;
          message = e.what();
        }
      }
      if (fetched) break;
      ask("DownLoad new file[" + localFile + "] failed. " + message);
    }
    while (true) {
      // Judged again after an operator's answer: another update may have
      // installed a newer release in between.
      std::string why = RollBackProblem(verified, zip, localFile, stamp);
      if (!why.empty()) throw EQZDownLoadError("DownLoad new file[" + localFile + "] failed. " + why);
      // The very release that is installed already is not unpacked again.
      if (FileExists(localFile) && ReadInstalledStamp(localFile) == verified.stamp) {
        message.clear();
        return true;
      }
      message.clear();
      if (bridge->UnZipFilesOrDir(zip, ExtractFilePath(localFile), message)) break;
      ask("Unzip new file[" + localFile + "] failed. " + message);
    }
    WriteInstalledStamp(localFile, verified.stamp);
    return true;
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    message = "Unknown failure";
  }
  WriteDailyLog(kLogName, message, "D");
  return false;
}

}  // namespace

bool CheckAndUpdateFile(const AnsiString& localFile, AnsiString& message, db::TQzADOConnection& connection) {
  return CheckAndUpdateFile(localFile, message, connection, DefaultBridge);
}

bool CheckAndUpdateFile(const AnsiString& localFile, AnsiString& message, db::TQzADOConnection& connection,
                        const TQZDownLoadFactory& makeBridge) {
  // With the switch off, neither the database nor the download library is touched and message
  // keeps the caller's text.
  if (!IsUpgradeEnabled()) return true;
  AnsiString path;
  AnsiString modify;
  {
    db::TQzADOQuery query("qryFileList", &connection);
    query.SQL().Add(" select * from FILELIST where FILENAME=:FILENAME ");
    // The lookup uses the bare lower-case file name, so FILELIST rows must match that form; the
    // local folder plays no part.
    query.ParamByName("FILENAME").SetAsString(LowerCase(ExtractFileName(localFile)));
    query.Open();
    // A file without a row is not managed by the update and counts as success.
    if (query.Eof()) return true;
    message.clear();
    path = Trim(query.FieldByName("PATH").AsString());
    modify = Trim(query.FieldByName("MODIFY").AsString());
  }
  // Both texts were copied out in the block above, so the query object is gone before downloads
  // and dialogs begin. MODIFY serves as the stamp, PATH as the share folder.
  return UpdateWithSwitchOn(modify, path, localFile, true, message, makeBridge);  // the switch was read above
}

bool UpdateFileFromShare(const AnsiString& stamp, const AnsiString& shareFolder, const AnsiString& localFile,
                         bool interactive, AnsiString& message) {
  return UpdateFileFromShare(stamp, shareFolder, localFile, interactive, message, DefaultBridge);
}

bool UpdateFileFromShare(const AnsiString& stamp, const AnsiString& shareFolder, const AnsiString& localFile,
                         bool interactive, AnsiString& message, const TQZDownLoadFactory& makeBridge) {
  // Off counts as success, so callers can go on to load the file they have.
  if (!IsUpgradeEnabled()) return true;
  return UpdateWithSwitchOn(stamp, shareFolder, localFile, interactive, message, makeBridge);
}

}  // namespace orv
