// Texts of the language packages: where the packages lie and how one text is
// looked up. Needs an XML reader only, not Qt, so the headless build keeps
// its texts (LanguageController.h adds applying a package to live widgets).
#pragma once

#include <string>

#include "orvane/platform/Variant.h"
#if ORV_WITH_QT
#include "orvane/ui/UiTypes.h"
#endif

typedef struct _xmlNode xmlNode;

namespace orv {

#if !ORV_WITH_QT
// The side a package belongs to (orvane/ui/UiTypes.h names it for Qt's meta-objects).
enum class TDesignType : int { dtClient, dtServer };
#endif

// Language folder name of a UI code page: "936" CHS, "950" CHT, "437" ENG;
// empty for any other code page.
AnsiString CodePageToLangDir(const AnsiString& codePage);

// Installation folder of the profile + "MultiLanguage" + language + separator;
// empty when the code page has no language or the folder does not exist.
AnsiString GetLangPath(TDesignType designType);

// The "Msg" text of the first element named Key in the package file, in the
// system code page; Default when the file is missing or does not parse, the
// key is not a valid element name, or no such element has a "Msg" attribute.
AnsiString ReadLangMessage(const AnsiString& fileName, const AnsiString& key, const AnsiString& defaultText);

// ReadLangMessage on GetLangPath(designType) + packageName + ".Lng".
AnsiString GetLangMessage(TDesignType designType, const AnsiString& packageName, const AnsiString& key,
                          const AnsiString& defaultText);

// The text of an attribute node in the system code page ("?" for each
// character the code page lacks); empty for any other node.
AnsiString GetAttributeText(const xmlNode* node);

}  // namespace orv
