// Error reports: a caught error written as a block of lines to the alert file.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "orvane/platform/Variant.h"

namespace orv {

// Errors that know the class name they report under. Errors of other types
// report their demangled type name without namespaces.
class EReportedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  virtual std::string ClassName() const = 0;
};

// A database engine error: a list of sub-errors, each with a code and a message.
class EDBEngineError : public EReportedError {
 public:
  struct SubError {
    int code = 0;
    std::string message;
  };
  EDBEngineError(const std::string& message, std::vector<SubError> errors)
      : EReportedError(message), errors_(std::move(errors)) {}
  std::string ClassName() const override { return "EDBEngineError"; }
  const std::vector<SubError>& Errors() const { return errors_; }

 private:
  std::vector<SubError> errors_;
};

// An operating-system call that failed, with the system's error code.
class EWin32Error : public EReportedError {
 public:
  EWin32Error(int code, const std::string& message) : EReportedError(message), code_(code) {}
  std::string ClassName() const override { return "EWin32Error"; }
  int ErrorCode() const { return code_; }

 private:
  int code_;
};

// A file input/output error, with its error code.
class EInOutError : public EReportedError {
 public:
  EInOutError(int code, const std::string& message) : EReportedError(message), code_(code) {}
  std::string ClassName() const override { return "EInOutError"; }
  int ErrorCode() const { return code_; }

 private:
  int code_;
};

// A text that cannot be converted to the value it should stand for.
class EConvertError : public EReportedError {
 public:
  using EReportedError::EReportedError;
  std::string ClassName() const override { return "EConvertError"; }
};

// The class name an error reports under.
std::string ErrorClassName(const std::exception& error);

// The lines of the report, in order, each as one alert-file write (the line
// of an error of another kind holds a CR LF in the middle). `error` may be null.
std::vector<std::string> ErrorReportLines(const std::exception* error, std::string_view context,
                                          std::string_view programmerMessage);

// Writes the report to the alert file, one WriteAlertLine per line; failures
// to write are ignored and nothing is raised.
void WriteErrorReport(const std::exception* error, std::string_view context, std::string_view programmerMessage);

}  // namespace orv
