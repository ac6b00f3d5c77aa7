// A scratch installation for the profile readers: a registry file with the
// installation key (and the system code page), profile files under it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "orvane/platform/Paths.h"
#include "orvane/platform/Text.h"
#include "tests/platform/TestFiles.h"

namespace orv::test {

class ConfigFixture : public ::testing::Test {
 protected:
  ~ConfigFixture() override { ResetSystemCodePageCache(); }

  // Writes the registry file. Empty `clientPath`/`serverPath` leave the value out;
  // `withKey` false leaves the whole installation key out.
  void SetRegistry(const std::string& clientPath, const std::string& serverPath, const std::string& profileType = "",
                   const std::string& acp = "936", bool withKey = true) {
    std::string reg = "Windows Registry Editor Version 5.00\r\n\r\n";
    if (!acp.empty())
      reg +=
          "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage]\r\n\"ACP\"=\"" + acp + "\"\r\n\r\n";
    if (withKey) {
      reg += "[HKEY_LOCAL_MACHINE\\Software\\QZR\\Orvane]\r\n";
      if (!clientPath.empty()) reg += "\"ClientPath\"=\"" + Escape(clientPath) + "\"\r\n";
      if (!serverPath.empty()) reg += "\"ServerPath\"=\"" + Escape(serverPath) + "\"\r\n";
      if (!profileType.empty()) reg += "\"ProfileType\"=\"" + profileType + "\"\r\n";
    }
    env_.reset();
    env_ = std::make_unique<ScopedEnv>("ORVANE_REGISTRY",
                                       dir_.Write("registry" + std::to_string(++writes_) + ".reg", reg));
    ResetSystemCodePageCache();
  }

  // An installation folder inside the scratch folder (with a trailing "/").
  std::string Install(const std::string& name = "inst") {
    std::string path = dir_.Path() + kPathDelim + name + kPathDelim;
    std::filesystem::create_directories(path);
    return path;
  }

  static std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
      if (c == '\\' || c == '"') out += '\\';
      out += c;
    }
    return out;
  }

  ScratchDir dir_;
  std::unique_ptr<ScopedEnv> env_;
  int writes_ = 0;
};

}  // namespace orv::test
