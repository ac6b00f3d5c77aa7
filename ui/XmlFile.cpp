#include "ui/XmlFile.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>

#include "orvane/platform/Files.h"

namespace orv {

namespace {

// Language packages are small; a file beyond this is read only up to it.
constexpr size_t kMaxXmlBytes = 64 * 1024 * 1024;

}  // namespace

// The current handlers are saved before the new ones go in. Objects that overlap must end in
// reverse order, or an older one's handlers come back at the wrong time.
TXmlQuiet::TXmlQuiet()
    : oldGenericContext_(xmlGenericErrorContext),
      oldGeneric_(reinterpret_cast<void*>(xmlGenericError)),
      oldStructuredContext_(xmlStructuredErrorContext),
      oldStructured_(reinterpret_cast<void*>(xmlStructuredError)) {
  xmlSetGenericErrorFunc(this, &TXmlQuiet::Generic);
  xmlSetStructuredErrorFunc(this, &TXmlQuiet::Structured);
}

TXmlQuiet::~TXmlQuiet() {
  xmlSetGenericErrorFunc(oldGenericContext_, reinterpret_cast<xmlGenericErrorFunc>(oldGeneric_));
  xmlSetStructuredErrorFunc(oldStructuredContext_, reinterpret_cast<xmlStructuredErrorFunc>(oldStructured_));
}

// Generic messages come in pieces without a level or a structure (the
// encoding module writes its own this way); they are dropped.
void TXmlQuiet::Generic(void*, const char*, ...) {}

void TXmlQuiet::Structured(void* self, xmlError* error) {
  auto* quiet = static_cast<TXmlQuiet*>(self);
  if (error == nullptr || error->message == nullptr) return;
  // The first error and the first warning have separate slots, so an early warning cannot hide a
  // later error. Later messages of the same kind are dropped.
  std::string& slot = error->level >= XML_ERR_ERROR ? quiet->first_ : quiet->firstWarning_;
  if (!slot.empty()) return;
  std::string text = error->message;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  slot = error->line > 0 ? "line " + std::to_string(error->line) + ": " + text : text;
}

void XmlDocFree::operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
void XPathContextFree::operator()(xmlXPathContext* ctx) const { xmlXPathFreeContext(ctx); }
void XPathObjectFree::operator()(xmlXPathObject* obj) const { xmlXPathFreeObject(obj); }

XmlDocument ReadXmlFile(const std::string& path, std::string* error) {
  std::string content;
  if (!ReadRegularFile(path, kMaxXmlBytes, content)) {
    if (error) *error = "cannot read " + path;
    return nullptr;
  }
  TXmlQuiet quiet;
  // The path only names the document here; the bytes come from memory. No encoding is forced, and
  // network access is off.
  XmlDocument doc(xmlReadMemory(content.data(), static_cast<int>(content.size()), path.c_str(), nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (!doc && error) *error = quiet.Reason().empty() ? "not an XML document" : quiet.Reason();
  return doc;
}

}  // namespace orv
