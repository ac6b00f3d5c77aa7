// The file-system side of one self-update: a private folder for the fetched
// archive, the archive held open from its check to its unpacking, a lock that
// keeps two updates of one plug-in folder apart, and the release stamp kept
// beside an installed plug-in file.
#pragma once

#include <string>

namespace orv {

// A folder of its own for one update under the temporary folder: a unique
// name ("orvane-update-XXXXXX"), mode 0700, so no other account can put,
// replace or block a file in it, and no other update shares it. Removed with
// everything in it when the object goes. Raises EQZDownLoadError when none
// can be made.
class TUpdateFolder {
 public:
  explicit TUpdateFolder(const std::string& tempFolder);
  ~TUpdateFolder();
  TUpdateFolder(const TUpdateFolder&) = delete;
  TUpdateFolder& operator=(const TUpdateFolder&) = delete;

  const std::string& Path() const { return path_; }  // without a trailing separator

 private:
  std::string path_;
};

// A fetched archive opened once and copied (at most kMaxArchiveSize bytes)
// into a file without a name in its private folder, which no other process
// ever had open. The name is then given to a link to this process's
// descriptor of the copy ("/proc/self/fd/N"), so whoever opens the name in
// this process (the download library unpacking it) reads the very bytes
// that are checked through Descriptor(); to any other process the link
// leads nowhere. Where the system offers no such link the archive keeps its
// name in the private folder. Raises EQZDownLoadError when the file cannot
// be read or is no regular file, EArchiveNotVerified when it is too large.
class TPinnedArchive {
 public:
  explicit TPinnedArchive(const std::string& path);
  ~TPinnedArchive();
  TPinnedArchive(const TPinnedArchive&) = delete;
  TPinnedArchive& operator=(const TPinnedArchive&) = delete;

  int Descriptor() const { return fd_; }
  bool Pinned() const { return pinned_; }  // the name now leads to the descriptor

 private:
  std::string path_;
  int fd_ = -1;
  bool pinned_ = false;
};

// An exclusive lock on a folder, held while the object lives: updates of the
// same plug-in folder, in this or another process, run one after another.
// When the folder cannot be opened no lock is taken (the update then fails
// on the folder by itself).
class TFolderLock {
 public:
  explicit TFolderLock(const std::string& folder);
  ~TFolderLock();
  TFolderLock(const TFolderLock&) = delete;
  TFolderLock& operator=(const TFolderLock&) = delete;

  // Lets others in for a while (an operator's answer can take long) and waits
  // for the lock again.
  void Release();
  void Acquire();

 private:
#ifdef _WIN32
  void* mutex_ = nullptr;  // HANDLE
#else
  int fd_ = -1;
#endif
};

// The file beside an installed plug-in file that holds the release stamp of
// the archive it came from: local file + ".stamp".
std::string InstalledStampFile(const std::string& localFile);
// The stamp kept for the local file; empty when there is none or it is no
// stamp.
std::string ReadInstalledStamp(const std::string& localFile);
// Keeps the stamp for the local file, replacing the file as a whole. Raises
// EQZDownLoadError when it cannot be written.
void WriteInstalledStamp(const std::string& localFile, const std::string& stamp);

}  // namespace orv
