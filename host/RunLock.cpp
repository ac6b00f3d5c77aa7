/*
 * Keeps two runs of a plug-in on one company apart through an exclusive lock on a file named after
 * both. TakeRunLockOptions first strips the lock options from the command line, RunLockFolder
 * finds the place, and Acquire opens, locks and labels the file. The descriptor is the lock: the
 * RunLock that owns it passes it on when moved and closes it when destroyed. The text in the file
 * serves just the message to a refused run; it does not decide who holds the lock.
 */
#include "host/RunLock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "host/Cli.h"
#include "orvane/platform/Descriptors.h"
#include "orvane/platform/Paths.h"
#include "orvane/platform/Registry.h"

namespace orv::host {

namespace fs = std::filesystem;

const char* const kRunLockUsage =
    "--wait[=SECONDS]   when another run of the plug-in holds the company, wait for it (at most SECONDS)\n"
    "--concurrent       run beside other runs of the plug-in on the company (disjoint selections)\n";

namespace {

// Works byte by byte: "A/S 10" becomes "A_S_10", and a two-byte UTF-8 letter becomes two
// underscores. The check against 0x80 keeps the result independent of what the locale calls a
// letter.
std::string FilePart(const std::string& text) {
  std::string out;
  for (unsigned char c : text)
    out += (std::isalnum(c) || c == '-' || c == '_') && c < 0x80 ? static_cast<char>(c) : '_';
  return out.empty() ? std::string("_") : out;
}

std::string LocalTimeIso(std::time_t t) {
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  char buf[40];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S%z", &tm);
  return buf;
}

// What the holder wrote into the file: "pid <n> started <time>".
std::string Holder(int fd) {
  char buf[256];
  const long long n = ReadAt(fd, buf, sizeof buf - 1, 0);
  // Nothing to read is a normal case: a holder takes the lock first and writes its text
  // afterwards.
  if (n <= 0) return "a run that has not yet written its pid";
  std::string text(buf, static_cast<size_t>(n));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

// A value must be joined with "=": from "--wait 30" just "--wait" is taken and "30" stays in args.
// args is replaced after the last check, so an exception leaves it as it was.
RunLockOptions TakeRunLockOptions(std::vector<std::string>& args) {
  RunLockOptions o;
  std::vector<std::string> rest;
  for (const std::string& a : args) {
    if (a == "--concurrent") {
      o.concurrent = true;
    } else if (a.rfind("--concurrent=", 0) == 0) {
      throw EUsageError("--concurrent takes no value");
    } else if (a == "--wait") {
      o.wait = true;
    } else if (a.rfind("--wait=", 0) == 0) {
      const std::string value = a.substr(7);
      char* end = nullptr;
      // strtod sets errno on a range error but does not clear it, so an older value would make a
      // good number look bad.
      errno = 0;
      const double seconds = std::strtod(value.c_str(), &end);
      // "2.5" passes; "5x" stops before its end, "1e999" overflows, and "inf", "nan" and "-1" fail
      // the last two tests.
      if (value.empty() || *end != '\0' || errno != 0 || !std::isfinite(seconds) || seconds < 0)
        throw EUsageError("--wait needs a number of seconds (0 or more), not \"" + value + "\"");
      o.wait = true;
      o.waitSeconds = seconds;
    } else {
      rest.push_back(a);
    }
  }
  if (o.concurrent && o.wait) throw EUsageError("--wait and --concurrent exclude each other");
  args = std::move(rest);
  return o;
}

std::string RunLock::FileName(const std::string& plugin, const std::string& company) {
  std::string stem = fs::path(plugin).filename().string();
  // Cuts at the first dot, so "job.so.1" and "job.dll" both give "job" and, for company 10,
  // "job.10.runlock". A dot in first place does not cut, as nothing would remain.
  const size_t dot = stem.find('.');
  if (dot != std::string::npos && dot > 0) stem.resize(dot);
  return FilePart(stem) + "." + FilePart(company) + ".runlock";
}

RunLock RunLock::Acquire(const std::string& dir, const std::string& plugin, const std::string& company,
                         const RunLockOptions& options) {
  RunLock lock;
  lock.file_ = (fs::path(dir) / FileName(plugin, company)).string();
#ifdef _WIN32
  const int fd = open(lock.file_.c_str(), O_RDWR | O_CREAT | O_BINARY | O_NOINHERIT, 0644);
#else
  // The file is not truncated on opening, because it may hold the text of the current holder.
  // O_CLOEXEC keeps a program started during the run from inheriting the descriptor and with it
  // the lock.
  const int fd = open(lock.file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
#endif
  if (fd < 0) throw std::runtime_error("cannot open the run lock " + lock.file_ + ": " + std::strerror(errno));
  // Owned by lock from here on, so each exception below closes it.
  lock.fd_ = fd;

  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    // A wait without limit blocks in the call and is resumed after a signal; the other cases try
    // without blocking, and a limited wait repeats that.
    if (options.wait && !options.waitSeconds) {
      if (LockDescriptor(fd, true)) break;
      if (errno == EINTR) continue;
    } else if (LockDescriptor(fd, false)) {
      break;
    }
    if (errno != EWOULDBLOCK && errno != EINTR)
      throw std::runtime_error("cannot take the run lock " + lock.file_ + ": " + std::strerror(errno));
    // The limit is checked after each failed try, so a wait of 0.25 s ends at the try near 0.3 s,
    // and 0 means a single try. The steady clock keeps a change of the system time from stretching
    // or cutting the wait.
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!options.wait || waited >= *options.waitSeconds)
      throw ERunLockBusy("another run of " + fs::path(plugin).filename().string() + " on company " + company +
                         " holds " + lock.file_ + " (" + Holder(fd) + ")" +
                         (options.wait ? "; waited " + std::to_string(static_cast<long>(waited)) + " s"
                                       : std::string("; --wait waits for it, --concurrent runs beside it")));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // Ours now: who holds it, for the next run to name.
  const std::string holder = "pid " + std::to_string(getpid()) + " started " + LocalTimeIso(std::time(nullptr)) + "\n";
  // Emptied first, or a shorter text would leave the end of the previous holder's behind it.
  if (ftruncate(fd, 0) != 0 || WriteAt(fd, holder.data(), holder.size(), 0) != static_cast<long long>(holder.size()))
    throw std::runtime_error("cannot write the run lock " + lock.file_ + ": " + std::strerror(errno));
  return lock;
}

// The source must give up its descriptor: its destructor would otherwise close it and release the
// lock that has just moved here.
RunLock::RunLock(RunLock&& other) noexcept : fd_(other.fd_), file_(std::move(other.file_)) { other.fd_ = -1; }

RunLock& RunLock::operator=(RunLock&& other) noexcept {
  if (this != &other) {
    // A lock already held is released before the new one is taken over.
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    file_ = std::move(other.file_);
    other.fd_ = -1;
  }
  return *this;
}

// Closing the descriptor releases the lock. The file stays: removing it
// would let a waiting run lock a file that a third run no longer sees.
RunLock::~RunLock() {
  if (fd_ >= 0) close(fd_);
}

// RunCommand calls this after CheckInstallation, which has already refused an empty ServerPath and
// a missing folder.
std::string RunLockFolder() {
  const std::string value = ReadRegistryString(RegistryRoot::LocalMachine, "Software\\QZR\\Orvane", "ServerPath");
  if (value.empty()) return {};
  const std::string dir = NativePath(value);
  std::error_code ec;
  return fs::is_directory(dir, ec) ? dir : std::string();
}

}  // namespace orv::host
