// Running batchhost as a command from the host tests: its path, the
// plug-in's, shell quoting, and the exit code and output of one call.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "orvane/platform/HostFolder.h"

namespace orv::test {

namespace fs = std::filesystem;

// The build folder: ORV_BUILD_DIR, else the parent of the test's bin folder.
inline fs::path BuildDir() {
  const char* dir = std::getenv("ORV_BUILD_DIR");
  return dir && *dir ? fs::path(dir) : fs::path(orv::HostFolder()).parent_path();
}
inline fs::path BatchhostPath() { return BuildDir() / "bin" / "batchhost"; }
inline fs::path Plugin() { return BuildDir() / "lib" / "KPVX42S.so"; }

struct Outcome {
  int exitCode = -1;
  std::string output;  // standard output and standard error
};

inline std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// `env` adds variables to batchhost's environment.
inline Outcome RunBatchhost(const std::string& args, const std::vector<std::pair<std::string, std::string>>& env = {}) {
  Outcome o;
  std::string command;
  for (const auto& [name, value] : env) command += name + "=" + Quote(value) + " ";
  command += Quote(BatchhostPath().string()) + " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return o;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) o.output.append(buf.data(), n);
  int status = pclose(pipe);
  o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
