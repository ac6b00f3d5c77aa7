/*
 * Reads a sub-command's words one option at a time and finds the plug-in file. Next moves to an
 * option and sets aside the text after "="; the caller then asks Value or NoValue before it calls
 * Next again. Unusable words are raised as EUsageError.
 */
#include "host/Cli.h"

#include <filesystem>

#include "orvane/platform/HostFolder.h"

namespace orv::host {

namespace fs = std::filesystem;

bool ArgReader::Next(std::string& name) {
  if (next_ >= args_.size()) return false;
  const std::string& arg = args_[next_++];
  if (arg.size() < 2 || arg[0] != '-') throw EUsageError("unexpected argument " + arg);
  // The first "=" splits a long option, so "--dir=a=b" gives "--dir" and "a=b"; a short "-h=x"
  // stays whole as the name.
  const size_t eq = arg.find('=');
  hasInline_ = arg.rfind("--", 0) == 0 && eq != std::string::npos;
  name_ = hasInline_ ? arg.substr(0, eq) : arg;
  inline_ = hasInline_ ? arg.substr(eq + 1) : std::string();
  name = name_;
  return true;
}

std::string ArgReader::Value(const std::string& what) {
  if (hasInline_) {
    hasInline_ = false;
    return inline_;
  }
  if (next_ >= args_.size()) throw EUsageError(name_ + " needs " + what);
  return args_[next_++];
}

void ArgReader::NoValue() {
  if (hasInline_) throw EUsageError(name_ + " takes no value");
}

void RefuseFolder(const std::string& path, const std::string& what) {
  std::error_code ec;
  // With ec, a path that is missing or cannot be examined counts as no folder instead of raising
  // filesystem_error.
  if (fs::is_directory(path, ec)) throw EUsageError(what + " " + path + " is a folder, not a file");
}

std::string ResolvePlugin(const std::string& name) {
  RefuseFolder(name, "the plug-in");
  if (name.find('/') != std::string::npos) return name;
  std::error_code ec;
  const fs::path here = fs::current_path(ec) / name;
  if (!ec && fs::is_regular_file(here, ec)) return here.string();
  const fs::path beside = fs::path(HostFolder()) / ".." / "lib" / name;
  if (fs::is_regular_file(beside, ec)) return fs::weakly_canonical(beside, ec).string();
  return name;
}

}  // namespace orv::host
