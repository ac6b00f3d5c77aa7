#include "orvane/ui/LangMessage.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <memory>

#include "orvane/config/OrvaneINI.h"
#include "orvane/platform/Files.h"
#include "orvane/platform/Paths.h"
#include "orvane/platform/StringList.h"
#include "orvane/platform/Text.h"
#include "ui/XmlFile.h"

namespace orv {

AnsiString CodePageToLangDir(const AnsiString& codePage) {
  TStringList map;
  map.SetText("936=CHS\r\n950=CHT\r\n437=ENG");
  return map.Values(codePage);
}

AnsiString GetLangPath(TDesignType designType) {
  AnsiString root, codePage;
  if (designType == TDesignType::dtClient) {
    TOrvaneIniC profile;
    root = profile.ClientPath;
    codePage = profile.UICodePage;
  } else {
    TOrvaneIniS profile;
    root = profile.ServerPath;
    codePage = profile.UICodePage;
  }
  const AnsiString language = CodePageToLangDir(codePage);
  if (language.empty()) return {};
  const AnsiString folder = NativePath(root) + "MultiLanguage" + kPathDelim + language + kPathDelim;
  if (!DirectoryExists(folder)) return {};
  return folder;
}

AnsiString GetAttributeText(const xmlNode* node) {
  if (node == nullptr || node->type != XML_ATTRIBUTE_NODE) return {};
  xmlChar* content = xmlNodeGetContent(node);
  if (content == nullptr) return {};
  std::string utf8(reinterpret_cast<const char*>(content));
  xmlFree(content);
  // A character the code page lacks becomes "?" instead of costing the whole text.
  return Utf8ToAnsiLossy(utf8, SystemCodePage());
}

AnsiString ReadLangMessage(const AnsiString& fileName, const AnsiString& key, const AnsiString& defaultText) {
  if (!FileExists(fileName)) return defaultText;
  try {
    // The key becomes part of an XPath expression: only a valid element name
    // may go there, so that no key can change what the expression selects.
    const std::string name = AnsiToUtf8(key);
    if (name.empty() || xmlValidateNCName(reinterpret_cast<const xmlChar*>(name.c_str()), 0) != 0) return defaultText;

    // Parse errors are not reported: every failure of a lookup ends in the
    // default, and libxml2 says nothing on the host's standard error.
    XmlDocument doc = ReadXmlFile(fileName);
    if (!doc) return defaultText;
    TXmlQuiet quiet;
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (root == nullptr) return defaultText;

    std::unique_ptr<xmlXPathContext, XPathContextFree> ctx(xmlXPathNewContext(doc.get()));
    if (!ctx) return defaultText;
    ctx->node = root;
    const std::string expr = "//" + name + "/@Msg";
    std::unique_ptr<xmlXPathObject, XPathObjectFree> result(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expr.c_str()), ctx.get()));
    if (!result || result->type != XPATH_NODESET || result->nodesetval == nullptr || result->nodesetval->nodeNr == 0)
      return defaultText;
    return GetAttributeText(result->nodesetval->nodeTab[0]);
  } catch (...) {
    return defaultText;
  }
}

AnsiString GetLangMessage(TDesignType designType, const AnsiString& packageName, const AnsiString& key,
                          const AnsiString& defaultText) {
  try {
    return ReadLangMessage(GetLangPath(designType) + packageName + ".Lng", key, defaultText);
  } catch (...) {
    return defaultText;
  }
}

}  // namespace orv
