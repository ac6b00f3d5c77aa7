// Document-type settings of the batch data module: per document type and code
// from ADMMQ, or from EFSMC when the system value "SYS174" is "Y". A row whose
// code is "****" serves every code of its type; a row of the code itself wins.
#include "orvane/framework/BaseBatchSD.h"

#ifndef ORV_EDITION_BDE

#include "orvane/platform/Text.h"

namespace orv {
namespace {

// Separates the two cached column values.
constexpr const char* kCacheSeparator = "||#$";

// One settings table and the columns the look-ups use.
struct SettingsTable {
  const char* name;
  const char* typeColumn;
  const char* codeColumn;
  const char* kindColumns[4];  // GetDocTypeFields, by kind 0..3 ("" = none)
  const char* companion;       // read with every kind
  const char* settingColumn;   // GetDocTypeSetting
};

constexpr SettingsTable kAdmmq = {"ADMMQ", "MQ001", "MQ002", {"MQ008", "MQ007", "MQ006", "MQ003"}, "MQ004", "MQ003"};
constexpr SettingsTable kEfsmc = {"EFSMC", "MC001", "MC002", {"", "MC008", "MC007", "MC006"}, "MC009", "MC006"};

// Both look-ups name their parameters :MQ001 and :MQ002, on either table.
AnsiString FieldsStatement(const SettingsTable& table, const AnsiString& columns) {
  const AnsiString type = table.typeColumn;
  const AnsiString code = table.codeColumn;
  return " SELECT top  1   " + columns + "   FROM  $$" + table.name + "  WHERE  " + type + "=:MQ001 AND  (" + code +
         "=:MQ002  OR  " + code + "='****') order  by    " + code + " DESC  ";
}

// Every "$$" of the text replaced by the qualifier (the marker has no letters,
// so letter case does not matter).
AnsiString ReplaceMarkers(AnsiString text, const AnsiString& qualifier) {
  for (size_t at = text.find("$$"); at != AnsiString::npos; at = text.find("$$", at + qualifier.size()))
    text.replace(at, 2, qualifier);
  return text;
}

// The part of a cached value before (index 0) or after (index 1) the separator.
AnsiString CachePart(const AnsiString& cached, int index) {
  const size_t at = cached.find(kCacheSeparator);
  if (at == AnsiString::npos) return index == 0 ? cached : AnsiString();
  return index == 0 ? cached.substr(0, at) : cached.substr(at + 4);
}

}  // namespace

// A chosen column of a document type's settings and its companion column,
// read once per type, code and column for the data module's life, and only
// when the company switch MA060 of CMSMA is "Y". values: [setting or "N",
// companion].
void TdmBatch::GetDocTypeFields(const AnsiString& docType, const AnsiString& docCode, uint8_t kind, Variant& values) {
  const SettingsTable& table = GetSysValue("SYS174") == "Y" ? kEfsmc : kAdmmq;
  if (kind > 3) return;
  const AnsiString kindColumn = table.kindColumns[kind];
  const AnsiString statement = FieldsStatement(table, kindColumn + "," + table.companion);
  const AnsiString type = UpperCase(Trim(docType));
  const AnsiString code = Trim(docCode);
  const AnsiString cacheKey = type + "-" + code + "-" + kindColumn;
  values = Variant::ArrayOf({Variant("N"), Variant("")});

  // Reads the settings row into the cache and returns the cached value.
  auto readSettings = [&]() {
    qryTemp.Close();
    qryTemp.SQL().Clear();
    qryTemp.SQL().Add(statement);
    QualifyQuery("qryTemp");
    qryTemp.ParamByName("MQ001").SetAsString(type);
    qryTemp.ParamByName("MQ002").SetAsString(code);
    qryTemp.Open();
    AnsiString cached = "N";
    if (db::TField* setting = qryTemp.FindField(kindColumn)) {
      cached = setting->AsString() + kCacheSeparator;
      if (db::TField* companion = qryTemp.FindField(table.companion)) cached += companion->AsString();
    }
    qryTemp.Close();
    DocTypeCache->SetValue(cacheKey, cached);
    return cached;
  };

  if (!DocTypeCache) {
    // The cache exists only once the company switch is known: a failed read
    // of it raises now and is tried again by the next call, instead of
    // leaving the module without settings for its whole life.
    qryTemp.Close();
    qryTemp.SQL().Clear();
    qryTemp.SQL().Add("  SELECT  MA060  FROM  $$CMSMA   ");
    QualifyQuery("qryTemp");
    qryTemp.Open();
    DocTypeRulesFlag = qryTemp.Eof() ? AnsiString() : qryTemp.FieldByName("MA060").AsString();
    qryTemp.Close();
    DocTypeCache = std::make_unique<TStringList>();
    if (DocTypeRulesFlag != "Y") return;
    DocTypeCache->SetValue(cacheKey, AnsiString());
    const AnsiString cached = readSettings();
    if (cached.find(kCacheSeparator) != AnsiString::npos) {
      const AnsiString setting = CachePart(cached, 0);
      values.At(0) = Variant(Trim(setting).empty() ? AnsiString("N") : setting);
      values.At(1) = Variant(CachePart(cached, 1));
    }
    return;
  }

  if (DocTypeRulesFlag != "Y") return;
  AnsiString cached = DocTypeCache->Values(cacheKey);
  if (Trim(cached).empty()) cached = readSettings();
  const AnsiString setting = CachePart(cached, 0);
  values.At(0) = Variant(Trim(setting).empty() ? AnsiString("N") : setting);
  values.At(1) = Variant(CachePart(cached, 1));
}

// One setting of a document type, read from the table every time, on a query
// of its own. values: ["0", setting] when a row exists, else ["N", empty].
void TdmBatch::GetDocTypeSetting(const AnsiString& docType, const AnsiString& docCode, Variant& values) {
  const bool efsmc = GetSysValue("SYS174") == "Y";
  values = Variant::CreateArray({{0, 1}});
  TBatchQuery query("", &dbBatch);
  if (efsmc) {
    query.SQL().Add(" SELECT MC001,MC002,MC006 ");
    query.SQL().Add(" FROM $$EFSMC AS EFSMC ");
    query.SQL().Add(" WHERE MC001=:MQ001 AND (MC002=:MQ002 OR MC002='****') ");
  } else {
    query.SQL().Add(" SELECT MQ001,MQ002,MQ003 ");
    query.SQL().Add(" FROM $$ADMMQ AS ADMMQ ");
    query.SQL().Add(" WHERE MQ001=:MQ001 AND (MQ002=:MQ002 OR MQ002='****') ");
  }
  query.SQL().SetText(ReplaceMarkers(query.SQL().Text(), DatabaseName + ".."));
  query.ParamByName("MQ001").SetAsString(docType);
  query.ParamByName("MQ002").SetAsString(docCode);
  query.Open();
  query.First();
  if (query.Eof()) {
    values.At(0) = Variant("N");
    values.At(1) = Variant("");
  } else {
    values.At(0) = Variant("0");
    values.At(1) = Variant(query.FieldByName(efsmc ? "MC006" : "MQ003").AsString());
  }
  query.Close();
}

}  // namespace orv

#endif  // ORV_EDITION_BDE
