// Document-type settings of the data module: GetDocTypeFields (cached, only
// with the company switch MA060) and GetDocTypeSetting (read every time), on
// ADMMQ and, with the system value SYS174 "Y", on EFSMC.
#include <gtest/gtest.h>

#include "tests/backends/ModuleFixture.h"

namespace orv::test {
namespace {

class DocTypeSettings : public BackendModuleTest {
 protected:
  // A data module whose Brivo service answers SYS174 = sys174 ("" = not given).
  void Start(BackendJob& job, const char* sys174) {
    recorder_ = std::make_unique<Recorder>(inst_);
    RegisterClass(inst_, "BrivoS.Class1", kRecorderLibrary);
    Variant answer = Variant::CreateArray({{0, 1}, {0, 0}});
    answer.At(0, 0) = Variant("SYS174");
    answer.At(1, 0) = Variant(sys174);
    recorder_->Answer("GetSysInfo", answer);
    job.ConnectTo(inst_);
    job.BackendRequest = 3;
    job.StartBackends();
  }
  void SeedAdmmq() {
    inst_.Exec(
        "INSERT INTO ADMMQ(MQ001,MQ002,MQ003,MQ004,MQ006,MQ007,MQ008,FLAG) VALUES"
        "('A11','****','S3','C4','S6','S7','S8',1),"
        "('A11','0001','T3','D4','T6','  ','T8',1),"
        "('B22','****','B3','B4','B6','B7','B8',1),"
        "('C33','0001','E3','E4','E6','E7','E8',1)");
  }
  void SeedEfsmc() {
    inst_.Exec(
        "INSERT INTO EFSMC(MC001,MC002,MC006,MC007,MC008,MC009,FLAG) VALUES"
        "('A11','****','S6','S7','S8','C9',1),"
        "('A11','0001','T6','T7','','D9',1),"
        "('B22','****','B6','B7','B8','B9',1)");
  }
  void SetRulesFlag(const char* flag) {
    inst_.Exec("DELETE FROM CMSMA");
    inst_.Exec(std::string("INSERT INTO CMSMA(MA001,MA060,FLAG) VALUES('C01','") + flag + "',1)");
  }
  static std::pair<std::string, std::string> Pair(const Variant& values) {
    EXPECT_EQ(values.LowBound(), 0);
    EXPECT_EQ(values.HighBound(), 1);
    return {values.At(0).AsString(), values.At(1).AsString()};
  }

  std::unique_ptr<Recorder> recorder_;
};

struct FieldsCase {
  const char* type;
  const char* code;
  uint8_t kind;
  const char* value;
  const char* companion;
};

TEST_F(DocTypeSettings, FieldsFromAdmmqAreCachedForTheModulesLife) {
  SeedAdmmq();
  SetRulesFlag("Y");
  BackendJob job;
  Start(job, "");
  const FieldsCase kCases[] = {
      {"A11", "0001", 0, "T8", "D4"},     // the code's own row wins over "****"
      {" a11 ", " 0001 ", 1, "N", "D4"},  // type upper-cased and trimmed, code trimmed; blank column gives "N"
      {"A11", "0001", 2, "T6", "D4"},    {"A11", "0001", 3, "T3", "D4"},
      {"A11", "0002", 0, "S8", "C4"},  // no row of its own: the "****" row
      {"B22", "0001", 3, "B3", "B4"},    {"C33", "0001", 0, "E8", "E4"},
      {"C33", "0002", 0, "N", ""},  // no row at all
      {"Z99", "0001", 2, "N", ""},
  };
  // The second pass reads no table: the settings table and the switch are gone.
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      inst_.Exec("DROP TABLE ADMMQ");
      inst_.Exec("DROP TABLE CMSMA");
    }
    for (const FieldsCase& c : kCases) {
      SCOPED_TRACE(std::string(c.type) + "/" + c.code + "/" + std::to_string(c.kind) + " pass " + std::to_string(pass));
      Variant values;
      job.GetDocTypeFields(c.type, c.code, c.kind, values);
      EXPECT_EQ(Pair(values), std::make_pair(std::string(c.value), std::string(c.companion)));
    }
  }
  EXPECT_EQ(job.DocTypeRulesFlag, "Y");
  EXPECT_EQ(job.DocTypeCache->Values("A11-0001-MQ008"), "T8||#$D4");
  EXPECT_EQ(job.DocTypeCache->Values("C33-0002-MQ008"), "||#$");
  EXPECT_FALSE(job.qryTemp.Active());
  // The last statement read, as the database received it (qualified, which trims it).
  ASSERT_EQ(job.qryTemp.SQL().Count(), 1);
  EXPECT_EQ(job.qryTemp.SQL()[0],
            "SELECT top  1   MQ006,MQ004   FROM  DEMO.dbo.ADMMQ  WHERE  MQ001=:MQ001 AND  (MQ002=:MQ002  OR  "
            "MQ002='****') order  by    MQ002 DESC");
}

TEST_F(DocTypeSettings, FieldsFromEfsmcWhenSys174IsY) {
  SeedEfsmc();
  SeedAdmmq();
  SetRulesFlag("Y");
  BackendJob job;
  Start(job, "Y");
  const FieldsCase kCases[] = {
      {"A11", "0001", 1, "N", "D9"},  {"A11", "0001", 2, "T7", "D9"}, {"A11", "0001", 3, "T6", "D9"},
      {"A11", "0009", 1, "S8", "C9"}, {"B22", "0001", 2, "B7", "B9"},
  };
  for (const FieldsCase& c : kCases) {
    SCOPED_TRACE(std::string(c.type) + "/" + c.code + "/" + std::to_string(c.kind));
    Variant values;
    job.GetDocTypeFields(c.type, c.code, c.kind, values);
    EXPECT_EQ(Pair(values), std::make_pair(std::string(c.value), std::string(c.companion)));
  }
  ASSERT_EQ(job.qryTemp.SQL().Count(), 1);
  EXPECT_EQ(job.qryTemp.SQL()[0],
            "SELECT top  1   MC007,MC009   FROM  DEMO.dbo.EFSMC  WHERE  MC001=:MQ001 AND  (MC002=:MQ002  OR  "
            "MC002='****') order  by    MC002 DESC");
  EXPECT_EQ(job.DocTypeCache->Values("B22-0001-MC007"), "B7||#$B9");
  // Kind 0 has no column on EFSMC: its statement fails at the database.
  Variant values;
  EXPECT_THROW(job.GetDocTypeFields("A11", "0001", 0, values), std::exception);
  EXPECT_EQ(job.qryTemp.SQL()[0].substr(0, 23), "SELECT top  1   ,MC009 ");
}

TEST_F(DocTypeSettings, FieldsWithoutTheCompanySwitchReadNoSettings) {
  SetRulesFlag("N");
  inst_.Exec("DROP TABLE ADMMQ");
  BackendJob job;
  Start(job, "");
  for (int call = 0; call < 2; ++call) {
    SCOPED_TRACE(call);
    Variant values;
    job.GetDocTypeFields("A11", "0001", 0, values);
    EXPECT_EQ(Pair(values), std::make_pair(std::string("N"), std::string("")));
  }
  EXPECT_EQ(job.DocTypeRulesFlag, "N");
  // The switch is read once: turning it on later changes nothing for this module.
  SetRulesFlag("Y");
  Variant values;
  job.GetDocTypeFields("A11", "0001", 0, values);
  EXPECT_EQ(Pair(values), std::make_pair(std::string("N"), std::string("")));
}

TEST_F(DocTypeSettings, FailedReadOfTheSwitchIsTriedAgain) {
  SeedAdmmq();
  inst_.Exec("DROP TABLE CMSMA");
  BackendJob job;
  Start(job, "");
  Variant values;
  EXPECT_THROW(job.GetDocTypeFields("A11", "0001", 0, values), std::exception);
  EXPECT_FALSE(job.DocTypeCache);
  inst_.Exec("CREATE TABLE CMSMA (MA001 VARCHAR(20), MA060 VARCHAR(1), FLAG INTEGER)");
  SetRulesFlag("Y");
  job.GetDocTypeFields("A11", "0001", 0, values);
  EXPECT_EQ(Pair(values), std::make_pair(std::string("T8"), std::string("D4")));
}

TEST_F(DocTypeSettings, KindOutsideTheRangeLeavesTheValuesAlone) {
  SeedAdmmq();
  SetRulesFlag("Y");
  BackendJob job;
  Start(job, "");
  Variant values("untouched");
  job.GetDocTypeFields("A11", "0001", 4, values);
  EXPECT_EQ(values, Variant("untouched"));
  EXPECT_FALSE(job.DocTypeCache);
}

TEST_F(DocTypeSettings, SettingIsReadEveryTime) {
  SeedAdmmq();
  SeedEfsmc();
  struct Case {
    const char* sys174;
    const char* type;
    const char* code;
    const char* flag;
    const char* value;
  };
  const Case kCases[] = {
      {"", "B22", "0001", "0", "B3"},  // only the "****" row
      {"", "C33", "0001", "0", "E3"},  // only the code's own row
      {"", "C33", "0002", "N", ""},   {"", "Z99", "0001", "N", ""},
      {"", "c33", "0001", "N", ""},  // type and code are used as given
      {"", "C33", " 0001", "N", ""},  {"Y", "B22", "0007", "0", "B6"},
      {"Y", "Z99", "0001", "N", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.sys174) + " " + c.type + "/" + c.code);
    BackendJob job;
    Start(job, c.sys174);
    Variant values;
    job.GetDocTypeSetting(c.type, c.code, values);
    EXPECT_EQ(Pair(values), std::make_pair(std::string(c.flag), std::string(c.value)));
  }
  // With a row of the code and a "****" row, the first row the database gives is used.
  BackendJob job;
  Start(job, "Y");
  Variant both;
  job.GetDocTypeSetting("A11", "0001", both);
  EXPECT_EQ(both.At(0).AsString(), "0");
  EXPECT_TRUE(both.At(1).AsString() == "S6" || both.At(1).AsString() == "T6") << both.At(1).AsString();

  // A change of the table is seen by the next call.
  recorder_.reset();
  job.BrivoServer.Clear();
  job.SysInfo.reset();
  inst_.Exec("UPDATE ADMMQ SET MQ003='N3' WHERE MQ001='B22'");
  Variant values;
  job.GetDocTypeSetting("B22", "0001", values);
  EXPECT_EQ(Pair(values), std::make_pair(std::string("0"), std::string("N3")));
}

}  // namespace
}  // namespace orv::test
