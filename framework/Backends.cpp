// Backend services of the batch data module: the automation objects of the
// Brivo, Tessaly and Cheqro services, the per-case transaction manager, the
// system values from the Brivo service and the user-defined field services.
#include "orvane/framework/BaseBatchSD.h"

#include "orvane/platform/Automation.h"
#include "orvane/platform/Guid.h"
#include "orvane/platform/OleDate.h"
#include "orvane/platform/Text.h"

namespace orv {
namespace {

constexpr const char* kBrivoClass = "BrivoS.Class1";
constexpr const char* kTessalyClass = "Tessaly.TxnManager";
constexpr const char* kCheqroClass = "CheqroS.Class1";

// Statement of the per-case manager look-up (table QZRMC).
constexpr const char* kCaseManagerSQL = "SELECT MC003, MC004 FROM $$QZRMC WHERE MC005=:MC005";

// The message of a backend that cannot start: the language text of `key` in
// the current edition, the built-in text itself in the BDE edition (which has
// no language packages).
AnsiString StartFailureText(TdmBatch& module, const char* key, const char* text) {
#ifdef ORV_EDITION_BDE
  (void)module;
  (void)key;
  return SysText(text);
#else
  return module.FrameworkText(key, text);
#endif
}

// The system values answer: a two-dimensional array, [0, i] key and [1, i]
// value of entry i. An answer of another shape counts as a failed start.
void FillSysInfo(const Variant& answer, TStringList& sysInfo) {
  if (answer.IsEmptyOrNull()) return;
  if (!answer.IsArray() || answer.DimCount() != 2) throw EOleError("GetSysInfo did not answer a two-dimensional array");
  const int low = answer.LowBound(1);
  for (int i = answer.LowBound(2); i <= answer.HighBound(2); ++i)
    sysInfo.SetValue(answer.At(low, i).AsString(), answer.At(low + 1, i).AsString());
}

}  // namespace

// Starts each requested backend object that is not running yet and, for the
// Brivo service, rebuilds the system values. A failure stops only that
// service: its variant is unassigned and a result message names it.
void TdmBatch::StartBackends() {
  if (BackendRequest & (brBrivo1 | brBrivo2)) {
    try {
      if (BrivoServer.IsEmpty()) BrivoServer = CreateOleObject(kBrivoClass);
      SysInfo = std::make_unique<TStringList>();
      if (!BrivoServer.IsEmpty())
        FillSysInfo(OleInvoke(BrivoServer, "GetSysInfo", {OleArg::ByVal(Variant(CompanyID))}), *SysInfo);
    } catch (...) {
      BrivoServer.Clear();
      AddResultMessage(StartFailureText(*this, "sRunBrivoFailed", "无法启动后端柜台(Brivo)"));
    }
  }
  if (BackendRequest & brTessaly) {
    try {
      if (TxnManager.IsEmpty()) TxnManager = CreateOleObject(kTessalyClass);
    } catch (...) {
      TxnManager.Clear();
      AddResultMessage(StartFailureText(*this, "sRunTransFailed", "无法启动后端审核员(Tessaly)"));
    }
  }
  if (BackendRequest & brCheqro) {
    try {
      if (CheqroServer.IsEmpty()) CheqroServer = CreateOleObject(kCheqroClass);
    } catch (...) {
      CheqroServer.Clear();
      AddResultMessage(StartFailureText(*this, "sRunValidFailed", "无法启动后端检查员(Cheqro)"));
    }
  }
}

// Looks up the per-case manager of CaseKey in QZRMC and, when a class is
// named, replaces the standard transaction manager with it. A failing
// look-up raises to Execute; a manager that cannot be created is reported.
void TdmBatch::StartCaseTxnManager() {
  if (!CaseKey.empty()) {
    try {
      SetQuerySQL(qryMain, kCaseManagerSQL);
      QualifyQuery("qryMain");
      qryMain.ParamByName("MC005").SetAsString(CaseKey);
      qryMain.Open();
      if (!qryMain.Eof()) {
        CaseProgID = qryMain.FieldByName("MC003").AsString();
        CaseKey = qryMain.FieldByName("MC004").AsString();
      }
    } catch (...) {
      qryMain.Close();
      qryMain.SQL().Clear();
      throw;
    }
    qryMain.Close();
    qryMain.SQL().Clear();
  }
  // Fixed-width columns pad the class name with blanks: the name is used trimmed.
  const AnsiString progId = Trim(CaseProgID);
  if (!progId.empty()) {
    try {
      TxnManager.Clear();
      TxnManager = CreateOleObject(progId);
    } catch (...) {
      TxnManager.Clear();
#ifdef ORV_EDITION_BDE
      AddResultMessage(SysText("无法启动个案后端审核员(") + CaseProgID + ")");
#else
      // The language text carries "%s" where the class name goes.
      AnsiString text = FrameworkText("sRunModiTransFailed", "无法启动个案后端审核员(%s)");
      const size_t at = text.find("%s");
      if (at != AnsiString::npos) text.replace(at, 2, CaseProgID);
      AddResultMessage(text);
#endif
    }
  }
}

// A system value of the Brivo service; keys ignore letter case. Empty while
// the service is not running.
AnsiString TdmBatch::GetSysValue(const AnsiString& key) {
  if (BrivoServer.IsEmpty() || !SysInfo) return AnsiString();
  return SysInfo->Values(key);
}

// The date format code, system value "Sys001"; 1 when it is not a whole number.
int TdmBatch::GetDateFormatCode() {
  int32_t code = 0;
  DateFormatCode = TryTextToInt(GetSysValue("Sys001"), code) ? code : 1;
  return DateFormatCode;
}

// The date separator, system value "Sys002"; "/" when it is empty.
AnsiString TdmBatch::GetDateSeparator() {
  DateSeparator = GetSysValue("Sys002");
  if (DateSeparator.empty()) DateSeparator.assign(1, '/');  // (a literal here trips a false -Wrestrict of GCC 12)
  return DateSeparator;
}

// Runs a named service of the Brivo backend; unassigned while the service is
// not running. The service name and its arguments go by reference, the
// company and database by value, as the service expects.
Variant TdmBatch::CallBrivo(const AnsiString& service, const Variant& args) {
  if (BrivoServer.IsEmpty()) return Variant();
  Variant serviceName(service);
  Variant serviceArgs(args);
  return OleInvoke(BrivoServer, "GetBrivo",
                   {OleArg::ByRef(serviceName), OleArg::ByRef(serviceArgs),
                    OleArg::ByVal(Variant::ArrayOf({Variant(CompanyID), Variant(DatabaseName)}))});
}

#ifndef ORV_EDITION_BDE

// The data module's key for the user-defined field services: a new globally
// unique identifier on first use, or the job name and the time when none can
// be made. It stays the same for the data module's life.
AnsiString TdmBatch::GetUDFKey() {
  if (UDFKey.empty()) {
    try {
      UDFKey = NewGuidText();
    } catch (...) {
      UDFKey.clear();
    }
    if (UDFKey.empty()) UDFKey = BatchID + "-" + FormatDateTime(NowOle());
  }
  return UDFKey;
}

// Asks the Brivo service to update the user-defined fields of this run; true
// when there is nothing to update. An unassigned answer counts as false.
bool TdmBatch::UpdateUserFields() {
  if (UDFTimes.empty()) return true;
  const Variant answer = CallBrivo("DoUpdateUDFFields", Variant::ArrayOf({Variant(GetUDFKey())}));
  if (answer.IsEmptyOrNull()) return false;
  return answer.AsBoolean();
}

#endif

}  // namespace orv
