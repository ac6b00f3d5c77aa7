// XML files through libxml2 without a word on the host's standard error:
// every parse the system does goes through ReadXmlFile, and every use of a
// parsed document (XPath) runs under a TXmlQuiet, so neither libxml2's generic
// nor its structured error output reaches the batch server's console.
#pragma once

#include <memory>
#include <string>

typedef struct _xmlDoc xmlDoc;
typedef struct _xmlError xmlError;

namespace orv {

// While alive, libxml2's generic and structured error handlers of this thread
// swallow every message; the first one is kept (libxml2's last error can be a
// follow-up). The handlers in place before come back at the end.
class TXmlQuiet {
 public:
  TXmlQuiet();
  ~TXmlQuiet();
  TXmlQuiet(const TXmlQuiet&) = delete;
  TXmlQuiet& operator=(const TXmlQuiet&) = delete;

  // The first error reported while alive ("line 3: ..."); empty when none.
  const std::string& FirstError() const { return first_; }

 private:
  static void Generic(void* self, const char* format, ...);
  static void Structured(void* self, xmlError* error);

  void* oldGenericContext_;
  void* oldGeneric_;
  void* oldStructuredContext_;
  void* oldStructured_;
  std::string first_;
};

struct XmlDocFree {
  void operator()(xmlDoc* doc) const;
};
using XmlDocument = std::unique_ptr<xmlDoc, XmlDocFree>;

// Parses the file (any encoding its declaration names; no network access, no
// external entities). Null when the file is missing, is not a regular file
// (never waiting on a FIFO) or does not parse; `error` then gets the reason
// when given.
XmlDocument ReadXmlFile(const std::string& path, std::string* error = nullptr);

}  // namespace orv
