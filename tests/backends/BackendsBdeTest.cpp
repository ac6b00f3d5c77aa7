// The BDE edition's data module reports backends that cannot start with its
// fixed texts, whatever language package the server holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "orvane/framework/BaseBatchSD.h"
#include "orvane/platform/Text.h"
#include "tests/backends/Servers.h"

namespace orv::test {
namespace {

TEST(BdeBackends, FixedMessageTexts) {
  Installation inst;
  const auto folder = inst.Dir() / "MultiLanguage" / "CHS";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "TdmBatch.Lng") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TdmBatch>"
                                            "<sRunBrivoFailed Msg=\"Brivo is down\"/>"
                                            "<sRunTransFailed Msg=\"Tessaly is down\"/>"
                                            "<sRunValidFailed Msg=\"Cheqro is down\"/>"
                                            "<sRunModiTransFailed Msg=\"Case manager %s is down\"/></TdmBatch>\n";
  TdmBatch module;
  module.BackendRequest = 15;
  module.StartBackends();
  module.CaseProgID = "Orv.Missing";
  module.StartCaseTxnManager();
  EXPECT_EQ(module.ResultText, SysText("无法启动后端柜台(Brivo)") + "; " + SysText("无法启动后端审核员(Tessaly)") +
                                   "; " + SysText("无法启动后端检查员(Cheqro)") + "; " +
                                   SysText("无法启动个案后端审核员(Orv.Missing)") + "; ");
  EXPECT_TRUE(module.BrivoServer.IsEmpty());
  EXPECT_TRUE(module.TxnManager.IsEmpty());
  EXPECT_TRUE(module.CheqroServer.IsEmpty());
}

TEST(BdeBackends, BrivoValuesAndServices) {
  Installation inst;
  RegisterClass(inst, "BrivoS.Class1", kBrivoLibrary);
  // Format code 2 and separator "." differ from the defaults 1 and "/" that BackendsTest.cpp
  // checks, so the results below must come from this file.
  std::ofstream(inst.Dir() / "BrivoS.ini") << "[SysInfo]\r\nSys001=2\r\nSys002=.\r\n[UDFTimes]\r\nKPVX42=1\r\n";
  TdmBatch module;
  module.CompanyID = "C01";
  module.BackendRequest = 1;
  module.StartBackends();
  ASSERT_TRUE(module.BrivoServer.IsObject()) << module.ResultText;
  EXPECT_EQ(module.GetDateFormatCode(), 2);
  EXPECT_EQ(module.GetDateSeparator(), ".");
  // The answer is the entry stored under KPVX42 in the [UDFTimes] section, returned as text.
  EXPECT_EQ(module.CallBrivo("GetUDFTimes", Variant::ArrayOf({Variant("KPVX42")})).AsString(), "1");
}

}  // namespace
}  // namespace orv::test
