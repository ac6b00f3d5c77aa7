// A daily log (the self-update's unless named) as a test sees it: the text written to today's
// file since the object was made. The file lies under the test executable's
// folder and is shared by every test of it, so tests look for their own lines.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "orvane/diagnostics/QZDownLoadNewFileU.h"
#include "orvane/platform/HostFolder.h"
#include "orvane/platform/OleDate.h"

namespace orv::test {

class DailyLogTail {
 public:
  explicit DailyLogTail(const std::string& logName = "QZDownLoadNewFileU")
      : file_(HostFolder() + "/Log/" + DailyLogFileName(logName, "D", NowOle())), start_(Read().size()) {}
  std::string Text() const {
    std::string all = Read();
    return all.size() > start_ ? all.substr(start_) : std::string();
  }
  // A line "[<time>] " + text.
  bool HasLine(const std::string& text) const { return Text().find("] " + text + "\r\n") != std::string::npos; }
  bool Mentions(const std::string& part) const { return Text().find(part) != std::string::npos; }

 private:
  std::string Read() const {
    std::ifstream in(file_, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string file_;
  size_t start_;
};

}  // namespace orv::test
