// Running batchhost as a command from the host tests: its path, the
// plug-in's, shell quoting, and the exit code and output of one call.
#pragma once

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "orvane/platform/Environment.h"
#include "orvane/platform/HostFolder.h"

namespace orv::test {

namespace fs = std::filesystem;

// The build folder: ORV_BUILD_DIR, else the parent of the test's bin folder.
inline fs::path BuildDir() {
  const char* dir = std::getenv("ORV_BUILD_DIR");
  return dir && *dir ? fs::path(dir) : fs::path(orv::HostFolder()).parent_path();
}
#ifdef _WIN32
inline fs::path BatchhostPath() { return BuildDir() / "bin" / "batchhost.exe"; }
inline fs::path Plugin() { return BuildDir() / "bin" / "KPVX42S.dll"; }
inline fs::path BdePlugin() { return BuildDir() / "bin" / "bde" / "KPVX42S.dll"; }
#else
inline fs::path BatchhostPath() { return BuildDir() / "bin" / "batchhost"; }
inline fs::path Plugin() { return BuildDir() / "lib" / "KPVX42S.so"; }
inline fs::path BdePlugin() { return BuildDir() / "lib" / "bde" / "KPVX42S.so"; }
#endif

struct Outcome {
  int exitCode = -1;
  std::string output;  // standard output and standard error
};

// A run on ODBC (the BDE edition, a data source) is not tested on Windows.
#ifdef _WIN32
#define ORV_SKIP_ODBC_RUN_ON_WINDOWS(odbc)                                                                            \
  if (odbc)                                                                                                           \
  GTEST_SKIP() << "ODBC is not tested on Windows: Wine's odbc32 passes the calls to the Linux driver manager, whose " \
                  "driver gets Windows paths"
#else
#define ORV_SKIP_ODBC_RUN_ON_WINDOWS(odbc) (void)(odbc)
#endif

// One argument for the command interpreter: sh, or on Windows the C
// library's rules for a program's command line (backslashes double only
// before a quote).
inline std::string Quote(const std::string& s) {
#ifdef _WIN32
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : s) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  return out + "\"";
#else
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
#endif
}

// `env` adds variables to batchhost's environment.
inline Outcome RunBatchhost(const std::string& args, const std::vector<std::pair<std::string, std::string>>& env = {}) {
  Outcome o;
  std::string command;
#ifdef _WIN32
  // cmd has no per-command variables: the child inherits them from here.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  for (const auto& [name, value] : env) {
    const char* old = std::getenv(name.c_str());
    saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    SetEnvironmentValue(name, value);
  }
  // cmd /c strips the outer pair of quotes of a command that starts with one.
  command = "\"" + Quote(BatchhostPath().string()) + " " + args + " 2>&1\"";
  FILE* pipe = _popen(command.c_str(), "rb");
#else
  for (const auto& [name, value] : env) command += name + "=" + Quote(value) + " ";
  command += Quote(BatchhostPath().string()) + " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
#endif
  if (pipe) {
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) o.output.append(buf.data(), n);
#ifdef _WIN32
    o.exitCode = _pclose(pipe);
#else
    int status = pclose(pipe);
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  }
#ifdef _WIN32
  for (const auto& [name, value] : saved)
    if (value)
      SetEnvironmentValue(name, *value);
    else
      UnsetEnvironmentValue(name);
#endif
  return o;
}

inline fs::path WriteParams(const fs::path& dir, const std::string& json) {
  fs::path file = dir / "params.json";
  std::ofstream(file) << json;
  return file;
}

// Run parameters of one run on the fixture's company; `options` is the JSON of RunOptions.
inline std::string RunParams(const std::string& company, const std::string& options, const std::string& tag = "T1") {
  return R"(["Q1", ")" + company + R"(", "U1", )" + options + R"(, ")" + company + R"(", ")" + tag + R"("])";
}

inline std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace orv::test
