/*
 * Turns an exception, a context and a programmer's message into report lines and writes them to
 * the alert file. ErrorReportLines builds the whole report first, choosing the layout by the
 * exception's dynamic type; WriteErrorReport then passes the lines one by one to WriteAlertLine.
 */
#include "orvane/diagnostics/ErrorReport.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "diagnostics/AlertLog.h"
#include "orvane/platform/Text.h"

namespace orv {

namespace {

const std::string kDashes(34, '-');

// Control characters count as blank along with spaces; an empty text is blank too.
bool IsBlank(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) > ' ') return false;
  return true;
}

// "%.2d" of a running number.
std::string TwoDigits(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.2d", n);
  return buf;
}

std::string NumberedLine(const char* kind, int number, int code, const std::string& message) {
  return std::string(kind) + " Error " + TwoDigits(number) + ": Code: " + std::to_string(code) +
         ", Message: " + message;
}

}  // namespace

std::string ErrorClassName(const std::exception& error) {
  // A reported error supplies its class name itself, so its C++ type name is not used.
  if (auto* reported = dynamic_cast<const EReportedError*>(&error)) return reported->ClassName();
  const char* raw = typeid(error).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
  // Falls back to the raw type name when demangling fails.
  std::string name = status == 0 && demangled ? demangled.get() : raw;
  // Drop namespaces ("orv::db::EDatabaseError" -> "EDatabaseError"), not template arguments.
  size_t angle = name.find('<');
  // The search runs backwards from the first "<", so "orv::TBox<std::string>" becomes
  // "TBox<std::string>". Without a "<", angle is npos and the whole name is searched.
  size_t cut = name.rfind("::", angle);
  if (cut != std::string::npos) name = name.substr(cut + 2);
  return name;
}

std::vector<std::string> ErrorReportLines(const std::exception* error, std::string_view context,
                                          std::string_view programmerMessage) {
  std::vector<std::string> lines;
  std::string header = kDashes;
  // Context "Save" gives 34 dashes, " on Save " and 34 dashes; a blank context gives 68 dashes in
  // a row.
  if (!IsBlank(context)) header += " on " + std::string(context) + " ";
  header += kDashes;
  lines.push_back(header);
  if (error) {
    lines.push_back(SysText("讯息信息:"));
    int number = 0;
    if (auto* db = dynamic_cast<const EDBEngineError*>(error)) {
      // Numbers run from 01 with one line per sub-error, and number ends as the count reported
      // below; an empty list gives 0.
      for (const auto& sub : db->Errors())
        lines.push_back(NumberedLine("EDBEngineError", ++number, sub.code, sub.message));
    } else if (auto* win = dynamic_cast<const EWin32Error*>(error)) {
      number = 1;
      lines.push_back(NumberedLine("EWin32Error", number, win->ErrorCode(), win->what()));
    } else if (auto* io = dynamic_cast<const EInOutError*>(error)) {
      number = 1;
      lines.push_back(NumberedLine("EInOutError", number, io->ErrorCode(), io->what()));
    } else {
      number = 1;
      // The CR LF lies inside one entry, so both lines share a single timestamp in the alert file.
      lines.push_back("Exception is " + ErrorClassName(*error) + "\r\nMessage " + TwoDigits(number) + ": " +
                      error->what());
    }
    lines.push_back("ErrorMessage Count: " + std::to_string(number));
  }
  // Outside the error branch, so a null error can still carry a message.
  if (!IsBlank(programmerMessage)) lines.push_back("Programer Message: " + std::string(programmerMessage));
  return lines;
}

void WriteErrorReport(const std::exception* error, std::string_view context, std::string_view programmerMessage) {
  try {
    // A line that cannot be written is skipped and the following ones are still tried.
    for (const std::string& line : ErrorReportLines(error, context, programmerMessage)) WriteAlertLine(line);
  } catch (...) {
    // A report must never become a second failure.
  }
}

}  // namespace orv
