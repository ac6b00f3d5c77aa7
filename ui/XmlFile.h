// XML files through libxml2 without a word on the host's standard error:
// every parse the system does goes through ReadXmlFile, and every use of a
// parsed document (XPath) runs under a TXmlQuiet, so neither libxml2's generic
// nor its structured error output reaches the batch server's console.
#pragma once

#include <memory>
#include <string>

typedef struct _xmlDoc xmlDoc;
typedef struct _xmlError xmlError;
typedef struct _xmlXPathContext xmlXPathContext;
typedef struct _xmlXPathObject xmlXPathObject;

namespace orv {

// While alive, libxml2's generic and structured error handlers of this thread
// swallow every message; the first error and the first warning are kept
// (libxml2's last error can be a follow-up). The handlers in place before
// come back at the end.
class TXmlQuiet {
 public:
  TXmlQuiet();
  ~TXmlQuiet();
  TXmlQuiet(const TXmlQuiet&) = delete;
  TXmlQuiet& operator=(const TXmlQuiet&) = delete;

  // The first error (and warning) reported while alive ("line 3: ...");
  // empty when none. Reason(): the error, else the warning.
  const std::string& FirstError() const { return first_; }
  const std::string& FirstWarning() const { return firstWarning_; }
  const std::string& Reason() const { return first_.empty() ? firstWarning_ : first_; }

 private:
  static void Generic(void* self, const char* format, ...);
  static void Structured(void* self, xmlError* error);

  void* oldGenericContext_;
  void* oldGeneric_;
  void* oldStructuredContext_;
  void* oldStructured_;
  std::string first_;
  std::string firstWarning_;
};

struct XmlDocFree {
  void operator()(xmlDoc* doc) const;
};
using XmlDocument = std::unique_ptr<xmlDoc, XmlDocFree>;
struct XPathContextFree {
  void operator()(xmlXPathContext* ctx) const;
};
struct XPathObjectFree {
  void operator()(xmlXPathObject* obj) const;
};

// Parses the file (any encoding its declaration names; no network access, no
// external entities). Null when the file is missing, is not a regular file
// (never waiting on a FIFO) or does not parse; `error` then gets the reason
// when given.
XmlDocument ReadXmlFile(const std::string& path, std::string* error = nullptr);

}  // namespace orv
