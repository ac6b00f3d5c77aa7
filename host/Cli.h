// Command-line conventions of batchhost's sub-commands: "--name value" and
// "--name=value", bare switches, --help; the plug-in found by name.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace orv::host {

// A command line that cannot be used; the message says why (exit code 2).
class EUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ArgReader {
 public:
  explicit ArgReader(std::vector<std::string> args) : args_(std::move(args)) {}
  // The next option's name ("--plugin"); false after the last argument.
  // A word that is no option raises.
  bool Next(std::string& name);
  // The current option's value: the text after "=", else the next argument.
  // Raises "<name> needs <what>" when there is none.
  std::string Value(const std::string& what);
  // A switch must not carry "=value".
  void NoValue();

 private:
  std::vector<std::string> args_;
  size_t next_ = 0;
  std::string name_;
  std::string inline_;
  bool hasInline_ = false;
};

// The plug-in file for --plugin: a path as given; a bare name is looked for
// in the current folder, then in the lib folder beside batchhost's, then left
// to the dynamic linker. A folder raises EUsageError.
std::string ResolvePlugin(const std::string& name);

// Raises EUsageError when path names a folder (what: "the parameter file").
void RefuseFolder(const std::string& path, const std::string& what);

}  // namespace orv::host
