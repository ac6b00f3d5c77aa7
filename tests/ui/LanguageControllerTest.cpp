// Language folders and the lookup of one text in a package.
#include "orvane/ui/LangMessage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <libxml/parser.h>
#include <cstdio>
#include <functional>

#include "orvane/platform/Text.h"
#include "tests/platform/TestFiles.h"
#include "tests/support/Installation.h"
#include "tests/support/PosixCompat.h"
#include "tests/ui/LangFiles.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

TEST(LanguageFolder, CodePageToLangDir) {
  struct Case {
    const char* codePage;
    const char* dir;
  };
  // Whole strings are matched, not prefixes: "93" begins like "936" and still gives the empty
  // folder name, as do an empty code page and one without a language folder, such as "1252".
  const Case kCases[] = {{"936", "CHS"}, {"950", "CHT"}, {"437", "ENG"}, {"1252", ""}, {"", ""}, {"93", ""}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.codePage);
    EXPECT_EQ(CodePageToLangDir(c.codePage), c.dir);
  }
}

TEST(LanguageFolder, GetLangPathFollowsTheProfile) {
  struct Case {
    TDesignType type;
    const char* uiCodePage;
    const char* folder;    // created below the installation; empty: none
    const char* expected;  // relative to the installation; "-": empty result
  };
  // Two things must hold for a path to come back: the code page names a language, and that
  // language's folder exists. The row with 950 and only a CHS folder shows that there is no
  // fallback to another language that happens to be installed.
  const Case kCases[] = {
      {TDesignType::dtServer, "936", "CHS", "MultiLanguage/CHS/"},
      {TDesignType::dtServer, "950", "CHT", "MultiLanguage/CHT/"},
      {TDesignType::dtServer, "950", "CHS", "-"},  // the language's folder does not exist
      {TDesignType::dtServer, "1252", "CHS", "-"},
      {TDesignType::dtClient, "950", "CHT", "MultiLanguage/CHT/"},
      {TDesignType::dtClient, "437", "", "-"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.uiCodePage) + "/" + c.folder);
    Installation::Options options;
    options.clientPath = true;
    // Built anew for each row, so the profile value is set on a fresh object for every case.
    Installation inst(options);
    if (c.type == TDesignType::dtServer)
      inst.SetServerProfileValue("CodePage", "UICodePage", c.uiCodePage);
    else
      inst.SetClientProfileValue("CodePage", "UICodePage", c.uiCodePage);
    // With an empty folder name nothing is created here, not even MultiLanguage.
    if (*c.folder) fs::create_directories(inst.Dir() / "MultiLanguage" / c.folder);
    // The "-" marker is needed because an empty `expected` would be joined to the installation
    // folder and give a path instead of the empty result. The other rows end in a delimiter, so
    // callers can append a file name directly.
    const std::string expected =
        std::string(c.expected) == "-" ? "" : WithNativeDelimiters(inst.Dir().string() + "/" + c.expected);
    EXPECT_EQ(GetLangPath(c.type), expected);
  }
}

TEST(LanguageFolder, WithoutAnInstallationFolderItIsRelativeToTheCurrentFolder) {
  Installation inst;
  inst.RemoveRegistryValue(kOrvaneKey, "ServerPath");
  const fs::path previous = fs::current_path();
  // Must come before the lookups below, since with ServerPath removed a relative MultiLanguage
  // folder is resolved against the current folder.
  fs::current_path(inst.Dir());
  // Nothing has been created yet, so this is the missing-folder result; the same call after
  // create_directories gives the relative path.
  EXPECT_EQ(GetLangPath(TDesignType::dtServer), "");
  fs::create_directories("MultiLanguage/CHS");
  EXPECT_EQ(GetLangPath(TDesignType::dtServer), WithNativeDelimiters("MultiLanguage/CHS/"));
  WritePackage("MultiLanguage/CHS/TdmBatch.Lng", "UTF-8", "<R><sNoAssignSQL Msg=\"here\"/></R>");
  EXPECT_EQ(GetLangMessage(TDesignType::dtServer, "TdmBatch", "sNoAssignSQL", "D"), "here");
  // The current folder belongs to the whole process, so it is put back before `inst` is destroyed
  // and before other tests run. The checks above are EXPECT, not ASSERT, so a failed one still
  // reaches this line.
  fs::current_path(previous);
}

class Package : public ::testing::Test {
 protected:
  // The counter gives every call a new file, p1.Lng, p2.Lng and so on, within the test's one
  // installation, so no table row reads a package written by an earlier one.
  fs::path Write(const std::string& encoding, const std::string& body) {
    const fs::path file = inst_.Dir() / ("p" + std::to_string(++n_) + ".Lng");
    WritePackage(file, encoding, body);
    return file;
  }
  // The key goes in as ANSI text, and so does the comparison in the tests. "DEFAULT" as the result
  // means that no text was found, which keeps it apart from an element whose Msg is empty.
  std::string Read(const fs::path& file, const std::string& key) {
    return ReadLangMessage(file.string(), Utf8ToAnsi(key), "DEFAULT");
  }
  Installation inst_;
  int n_ = 0;
};

TEST_F(Package, LookupCases) {
  struct Case {
    const char* name;
    const char* body;
    const char* key;
    const char* expected;  // UTF-8
  };
  // In the wildcard, path, union and predicate rows, the key read as XPath would reach an element
  // whose Msg is "x". Getting DEFAULT there, not "x", shows that the key was never evaluated as
  // part of the expression.
  const Case kCases[] = {
      {"three levels deep", "<R><A><B><CaptionB Msg=\"deep\"/></B></A></R>", "CaptionB", "deep"},
      {"first in document order wins", "<R><A><CaptionB Msg=\"first\"/></A><CaptionB Msg=\"second\"/></R>", "CaptionB",
       "first"},
      {"the document element itself", "<CaptionB Msg=\"root\"/>", "CaptionB", "root"},
      {"empty Msg is the empty text", "<R><CaptionB Msg=\"\"/></R>", "CaptionB", ""},
      {"element without Msg", "<R><CaptionB Text=\"x\"/></R>", "CaptionB", "DEFAULT"},
      {"key absent", "<R><LblB Msg=\"x\"/></R>", "CaptionB", "DEFAULT"},
      {"element names are case-sensitive", "<R><captionb Msg=\"x\"/></R>", "CaptionB", "DEFAULT"},
      {"malformed package", "<R><CaptionB Msg=\"x\"></R>", "CaptionB", "DEFAULT"},
      {"Chinese element name", "<R><批处理 Msg=\"中文\"/></R>", "批处理", "中文"},
      {"a character the code page lacks", "<R><CaptionB Msg=\"进度\U0001F600完成\"/></R>", "CaptionB", "进度?完成"},
      // Keys that would change the expression if they went into it unchecked.
      {"wildcard key", "<R><CaptionB Msg=\"x\"/></R>", "*", "DEFAULT"},
      {"path in the key", "<R><A><CaptionB Msg=\"x\"/></A></R>", "A/CaptionB", "DEFAULT"},
      {"union in the key", "<R><CaptionB Msg=\"x\"/></R>", "Nope|//CaptionB", "DEFAULT"},
      {"predicate in the key", "<R><CaptionB Msg=\"x\"/></R>", "CaptionB[1]", "DEFAULT"},
      {"quote in the key", "<R><CaptionB Msg=\"x\"/></R>", "Caption\"B", "DEFAULT"},
      {"empty key", "<R><CaptionB Msg=\"x\"/></R>", "", "DEFAULT"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // `expected` is converted the same way as the package text. The emoji is one character outside
    // the code page and comes back as a single question mark, although it takes four bytes in
    // UTF-8.
    EXPECT_EQ(Read(Write("UTF-8", c.body), c.key), Utf8ToAnsi(c.expected));
  }
}

TEST_F(Package, DeclaredEncodings) {
  struct Case {
    const char* encoding;
    const char* text;  // UTF-8; characters the encoding has
  };
  // The UTF-8 row mixes simplified 处 with traditional 進, which neither of the other two encodings
  // holds together. The GB2312 row is all simplified and the Big5 row all traditional.
  const Case kCases[] = {{"UTF-8", "批处理進度"}, {"GB2312", "批处理进度"}, {"Big5", "批處理進度"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.encoding);
    const fs::path file = Write(c.encoding, "<TfrmStatus><CaptionB Msg=\"" + std::string(c.text) + "\"/></TfrmStatus>");
    EXPECT_EQ(Read(file, "CaptionB"), Utf8ToAnsi(c.text));
  }
}

TEST_F(Package, MissingFileGivesTheDefault) {
  EXPECT_EQ(ReadLangMessage((inst_.Dir() / "none.Lng").string(), "CaptionB", "DEFAULT"), "DEFAULT");
  EXPECT_EQ(ReadLangMessage(inst_.Dir().string(), "CaptionB", "DEFAULT"), "DEFAULT");  // a folder
}

// Standard error of this process while `work` runs, captured through a file.
std::string StandardErrorOf(const std::function<void()>& work) {
  // Text still buffered from before must go to the real standard error, not into the capture.
  std::fflush(stderr);
  FILE* capture = std::tmpfile();
  const int saved = dup(2);
  // Redirects the descriptor, not the stream, so output is caught whether a library writes through
  // stderr or straight to descriptor 2.
  dup2(fileno(capture), 2);
  work();
  // Has to happen while descriptor 2 still points at the capture; after the next dup2, buffered
  // text would escape to the console and the result would miss it.
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::string text;
  // The duplicated descriptor shares its file position with `capture`, so after the writes it
  // stands at the end and a read without rewinding would find nothing.
  std::rewind(capture);
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, capture)) > 0) text.append(buf, n);
  std::fclose(capture);
  return text;
}

// A package whose bytes are invalid in its declared encoding, or that is no
// XML at all, or a FIFO: the default, and not a word on standard error (the
// batch server's console), where libxml2 once wrote its encoding errors.
TEST_F(Package, BrokenPackagesSayNothingOnStandardError) {
  const fs::path badBytes = inst_.Dir() / "bad.Lng";
  // Written as raw bytes because 0xFF cannot occur in GB2312 text. The temporary stream closes the
  // file at the end of this statement, before it is read.
  std::ofstream(badBytes, std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<R><CaptionB Msg=\"\xFF\xFF\x80\"/></R>\n";
  const fs::path notXml = Write("UTF-8", "<R><CaptionB Msg=\"x\"></R");
#ifndef _WIN32  // Windows has no FIFOs in the file system
  const fs::path fifo = inst_.Dir() / "fifo.Lng";
  // Opening a FIFO for reading normally waits for a writer, and there is none here, so a reader
  // that simply opened it would hang. ASSERT, because without the FIFO the read below would only
  // repeat the missing-file case.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
#endif
  const std::string said = StandardErrorOf([&] {
    EXPECT_EQ(Read(badBytes, "CaptionB"), "DEFAULT");
    EXPECT_EQ(Read(notXml, "CaptionB"), "DEFAULT");
#ifndef _WIN32
    EXPECT_EQ(Read(fifo, "CaptionB"), "DEFAULT");
#endif
  });
  EXPECT_EQ(said, "");
}

TEST_F(Package, GetLangMessageReadsThePackageOfTheLanguageFolder) {
  // No UICodePage is set in this test, so it relies on the installation's initial profile leading
  // to CHS.
  WritePackage(inst_.Dir() / "MultiLanguage" / "CHS" / "TdmBatch.Lng", "GB2312",
               "<TdmBatch><sNoAssignSQL Msg=\"没有命令\"/></TdmBatch>");
  // The class name picks the file and the key picks the element. The next two calls miss one each,
  // first the key and then the whole package, and both give the default.
  EXPECT_EQ(GetLangMessage(TDesignType::dtServer, "TdmBatch", "sNoAssignSQL", "D"), Utf8ToAnsi("没有命令"));
  EXPECT_EQ(GetLangMessage(TDesignType::dtServer, "TdmBatch", "sNoValidInfo", "D"), "D");
  EXPECT_EQ(GetLangMessage(TDesignType::dtServer, "TOther", "sNoAssignSQL", "D"), "D");
}

TEST(AttributeText, OnlyAttributeNodesHaveText) {
  const std::string xml = "<R a=\"value\">text</R>";
  xmlDoc* doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, 0);
  ASSERT_NE(doc, nullptr);
  xmlNode* root = xmlDocGetRootElement(doc);
  // libxml2's attribute and node structures begin with the same fields, including the type, which
  // is what makes this cast usable and lets the function tell the two apart.
  EXPECT_EQ(GetAttributeText(reinterpret_cast<xmlNode*>(root->properties)), "value");
  EXPECT_EQ(GetAttributeText(root), "");
  // The first child is the text node "text"; its content is not returned, because it is no
  // attribute.
  EXPECT_EQ(GetAttributeText(root->children), "");
  EXPECT_EQ(GetAttributeText(nullptr), "");
  // The document owns the root, the attribute and the text node, so it is freed only after the
  // last check on them.
  xmlFreeDoc(doc);
}

}  // namespace
}  // namespace orv::test
