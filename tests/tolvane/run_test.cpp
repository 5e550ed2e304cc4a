// A run as the program makes it, on real trees: BK_OnStandby, BK_OnStart, BK_OnCopy for
// each copied file, BK_OnFinish and BK_OnEnd, producing the change document (checked
// against GNU diff run here) and the archive of copied files (checked with lha).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "core/lexical_path.h"
#include "core/str_format.h"
#include "platform/process.h"
#include "support/file_checks.h"
#include "support/run_program.h"
#include "support/tolvane_fixture.h"
#include "support/tree_builder.h"
#include "tolvane/entry_points.h"
#include "tolvane/save_block.h"
#include "tolvane/settings.h"
#include "tolvane/texts.h"
#include "tolvane/tolvane_app.h"

namespace ostrivane::tolvane {
namespace {

using test::CTreeRow;
using test::Exists;
using test::ReadFileBytes;

constexpr char kArchiveName[] = "pac_20070611_Diff.LZH";
constexpr char kDocumentName[] = "changes_%Y%m%d_%H%M%S.txt";
constexpr char kDocument[] = "changes_20070611_102030.txt";
constexpr char kOptions[] = "-r --dos -x*.o";

std::string MakeFolder(const std::string& path) {
  ::mkdir(path.c_str(), 0755);
  return path;
}

// The report's lines without the excluded ones, each ended by CR LF: what the document
// must hold.
std::string Filtered(const std::string& report, const std::vector<std::string>& exclusions) {
  std::string kept;
  size_t begin = 0;
  while (begin < report.size()) {
    size_t end = report.find('\n', begin);
    if (end == std::string::npos) end = report.size();
    const std::string line = report.substr(begin, end - begin);
    begin = end + 1;
    bool excluded = false;
    for (const std::string& exclusion : exclusions) excluded = excluded || line.rfind(exclusion, 0) == 0;
    if (!excluded) kept += line + "\r\n";
  }
  return kept;
}

class TolvaneRun : public test::CTolvaneTest {
 protected:
  TolvaneRun() {
    m_settings = CTolvaneSettings::Defaults();
    m_settings.archiveFolder = m_dir / "archives";
    m_settings.documentFlag = 1;
    m_settings.documentFolder = m_dir / "docs";
    m_settings.documentName = kDocumentName;
    m_settings.diffOptions = kOptions;
  }
  ~TolvaneRun() override { FreeBlock(m_block); }

  BK_SaveData& Block() {
    EXPECT_TRUE(WriteSettings(m_settings, m_block));
    return m_block;
  }
  // A source and a destination tree for item n.
  std::string Src(int n) const { return m_dir / StrPrintf("src%d", n); }
  std::string Dst(int n) const { return m_dir / StrPrintf("dst%d", n); }
  void Trees(int n, const std::vector<CTreeRow>& src, const std::vector<CTreeRow>& dst) {
    test::BuildTree(MakeFolder(Src(n)), src);
    test::BuildTree(MakeFolder(Dst(n)), dst);
  }
  int Standby(int item, int count, BK_SaveData& block) {
    return OnStandby(nullptr, 0, 0, item, count, Src(item).c_str(), Dst(item).c_str(), Src(item).c_str(),
                     Dst(item).c_str(), &block);
  }
  // What the copy pass does for one file of item n: copy it, then tell the plug-in.
  int Copy(int item, const std::string& relative, const std::string& name) {
    const std::string from = JoinPath(Src(item), relative, name);
    const std::string to = JoinPath(Dst(item), relative, name);
    MakeFolder(JoinPath(Dst(item), relative));
    test::WriteFileBytes(to, ReadFileBytes(from));
    return OnCopy(from.c_str(), to.c_str(), JoinPath(Src(item), relative).c_str(),
                  JoinPath(Dst(item), relative).c_str(), relative.c_str(), name.c_str());
  }
  std::string Doc(const std::string& name) const { return m_dir / ("docs/" + name); }
  std::string Archive() const { return m_dir / (std::string("archives/") + kArchiveName); }
  // The archive's files, unpacked by lha.
  std::vector<CTreeRow> Unpacked(const std::string& archive) {
    const std::string into = MakeFolder(m_dir / "unpacked");
    const test::CProgramResult result = test::RunProgram(FindProgramOnPath("lha"), {"xqw=" + into, archive});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    std::vector<CTreeRow> rows = test::ReadTree(into);
    std::vector<CTreeRow> files;
    for (CTreeRow& row : rows) {
      if ((row.mode & S_IFMT) == S_IFREG) files.push_back({row.path, row.contents});
    }
    std::filesystem::remove_all(into);
    return files;
  }
  std::vector<std::string> TempEntries() {
    std::vector<std::string> names;
    for (const CTreeRow& row : test::ReadTree(m_dir / "tmp")) names.push_back(row.path);
    return names;
  }
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const test::CShownMessage& message : m_front.messages) texts.push_back(message.text);
    return texts;
  }

  CTolvaneSettings m_settings;
  BK_SaveData m_block{};
};

TEST_F(TolvaneRun, OneItemWritesTheDocumentAndPacksExactlyTheCopiedFiles) {
  Trees(1,
        {{"main.c", "int main() {\r\n  return 1;\r\n}\r\n"},
         {"same.c", "same\n"},
         {"sub/util.c", "new file\n"},
         {"build.o", "object 2\n"},
         {"image.bin", std::string("\0\1\2new", 6)}},
        {{"main.c", "int main() {\n  return 0;\n}\n"},
         {"same.c", "same\n"},
         {"gone.c", "old\n"},
         {"build.o", "object 1\n"},
         {"image.bin", std::string("\0\1\2old", 6)}});
  ASSERT_EQ(Standby(1, 1, Block()), 1);
  const std::string document = Doc(kDocument);
  ASSERT_TRUE(Exists(document));
  // GNU diff, run here with the same options, less the excluded lines.
  const test::CProgramResult diff = test::RunProgram(
      FindProgramOnPath("diff"), {"-r", "--strip-trailing-cr", "-x*.o", "--no-dereference", "--", Dst(1), Src(1)});
  ASSERT_EQ(diff.status, 1) << diff.err;
  const std::string expected = Filtered(diff.out, {"Binary files", "Only in"});
  EXPECT_EQ(ReadFileBytes(document), expected);
  EXPECT_NE(expected.find("return 1;"), std::string::npos);
  EXPECT_EQ(expected.find("Only in"), std::string::npos);
  EXPECT_EQ(expected.find("Binary files"), std::string::npos);
  EXPECT_EQ(expected.find("object"), std::string::npos);
  EXPECT_FALSE(Exists(document + "_w"));

  EXPECT_EQ(OnStart(nullptr, 0, 0, 1, 1, Src(1).c_str(), Dst(1).c_str(), Src(1).c_str(), Dst(1).c_str(), &m_block), 1);
  EXPECT_EQ(Copy(1, "", "main.c"), 1);
  EXPECT_EQ(Copy(1, "sub", "util.c"), 1);
  EXPECT_EQ(Copy(1, "", "image.bin"), 1);
  OnFinish(1, 1);
  EXPECT_EQ(m_front.notices, std::vector<std::string>{kCopyingNotice});
  OnEnd(1, 1);
  ASSERT_TRUE(Exists(Archive()));
  const test::CProgramResult tested = test::RunProgram(FindProgramOnPath("lha"), {"t", Archive()});
  EXPECT_EQ(tested.status, 0) << tested.out << tested.err;
  const test::CProgramResult listed = test::RunProgram(FindProgramOnPath("lha"), {"l", Archive()});
  EXPECT_NE(listed.out.find("sub/util.c"), std::string::npos) << listed.out;
  EXPECT_EQ(Unpacked(Archive()), (std::vector<CTreeRow>{{"image.bin", std::string("\0\1\2new", 6)},
                                                        {"main.c", "int main() {\r\n  return 1;\r\n}\r\n"},
                                                        {"sub/util.c", "new file\n"}}));
  EXPECT_TRUE(m_front.messages.empty()) << MessageTexts()[0];
  EXPECT_EQ(m_front.notices.back(), kPackingNotice);
  EXPECT_EQ(m_front.closedNotices, 2);
  // The work folder is gone, and the run with it.
  EXPECT_TRUE(TempEntries().empty());
  EXPECT_EQ(CTolvaneApp::Instance().Run(), nullptr);
}

TEST_F(TolvaneRun, NothingChangedLeavesNoDocumentAndNoArchive) {
  Trees(1, {{"a.c", "same\n"}, {"only_here.c", "x\n"}}, {{"a.c", "same\n"}});
  ASSERT_EQ(Standby(1, 1, Block()), 1);
  OnFinish(1, 1);
  OnEnd(1, 1);
  // The only line of the report was excluded.
  EXPECT_FALSE(Exists(Doc(kDocument)));
  EXPECT_FALSE(Exists(Archive()));
  EXPECT_TRUE(m_front.messages.empty());
  EXPECT_TRUE(TempEntries().empty());
}

// The run's state ends with the run: a later run whose item 1 does not tick the plug-in
// finds nothing of it, and neither does a run whose item 1 was refused.
TEST_F(TolvaneRun, StateEndsWithItsRun) {
  Trees(1, {{"a.c", "new\n"}}, {{"a.c", "old\n"}});
  Trees(2, {{"b.c", "new\n"}}, {{"b.c", "old\n"}});
  ASSERT_EQ(Standby(1, 2, Block()), 1);
  EXPECT_EQ(Copy(1, "", "a.c"), 1);
  OnFinish(1, 2);
  OnEnd(1, 2);
  ASSERT_TRUE(Exists(Archive()));
  std::filesystem::remove_all(m_dir / "archives");
  std::filesystem::remove_all(m_dir / "docs");

  // Run B: only item 2 ticks the plug-in.
  m_clock.Advance(5000);
  EXPECT_EQ(Standby(2, 2, m_block), 1);
  EXPECT_EQ(Copy(2, "", "b.c"), 1);
  OnFinish(2, 2);
  OnEnd(2, 2);
  EXPECT_FALSE(Exists(m_dir / "docs"));
  EXPECT_FALSE(Exists(m_dir / "archives"));
  EXPECT_TRUE(TempEntries().empty());

  // Run C: item 1 is refused; item 2 of the same run does nothing either.
  m_settings.archiveFolder.clear();
  EXPECT_EQ(Standby(1, 2, Block()), 0);
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{std::string(kCaption) + "\n" + StrPrintf(kArchiveFolderEmpty, "")});
  EXPECT_EQ(Standby(2, 2, m_block), 1);
  EXPECT_EQ(Copy(2, "", "b.c"), 1);
  OnEnd(1, 2);
  EXPECT_FALSE(Exists(m_dir / "docs"));
  EXPECT_FALSE(Exists(m_dir / "archives"));
}

// Item 1's settings serve every item; two items in the same second share one document,
// the second adding to it; an item a second later gets a document of its own.
TEST_F(TolvaneRun, ItemsInTheSameSecondAddToOneDocument) {
  Trees(1, {{"a.c", "first new\n"}}, {{"a.c", "first old\n"}});
  Trees(2, {{"b.c", "second new\n"}}, {{"b.c", "second old\n"}});
  Trees(3, {{"c.c", "third new\n"}}, {{"c.c", "third old\n"}});
  ASSERT_EQ(Standby(1, 3, Block()), 1);
  BK_SaveData unconfigured{};
  ASSERT_EQ(Standby(2, 3, unconfigured), 1);
  m_clock.Advance(1000);
  ASSERT_EQ(Standby(3, 3, unconfigured), 1);
  const std::string shared = ReadFileBytes(Doc(kDocument));
  EXPECT_NE(shared.find("> first new"), std::string::npos) << shared;
  EXPECT_NE(shared.find("> second new"), std::string::npos) << shared;
  EXPECT_LT(shared.find("first new"), shared.find("second new"));
  const std::string own = ReadFileBytes(Doc("changes_20070611_102031.txt"));
  EXPECT_NE(own.find("> third new"), std::string::npos) << own;
  EXPECT_EQ(own.find("first"), std::string::npos);
  OnEnd(1, 3);
}

// Each item gathers only its own files; a file that cannot be gathered is reported and
// the rest go on; a later item's file of the same name replaces the earlier one.
TEST_F(TolvaneRun, EachItemGathersItsOwnFilesAndFailuresDoNotStopTheRest) {
  m_settings.documentFlag = 0;
  Trees(1, {{"d/same.c", "item 1\n"}, {"one.c", "one\n"}}, {});
  Trees(2, {{"d/same.c", "item 2\n"}, {"two.c", "two\n"}}, {});
  ASSERT_EQ(Standby(1, 2, Block()), 1);
  EXPECT_EQ(Copy(1, "d", "same.c"), 1);
  EXPECT_EQ(Copy(1, "", "one.c"), 1);
  OnFinish(1, 2);
  const std::string work = CTolvaneApp::Instance().Run()->Files().WorkFolder();
  ASSERT_FALSE(work.empty());
  EXPECT_EQ(test::LStat(work).st_mode & 07777, 0700u);
  EXPECT_TRUE(CTolvaneApp::Instance().Run()->Files().Pending().IsEmpty());

  ASSERT_EQ(Standby(2, 2, m_block), 1);
  // A file gone before it could be gathered, between two that are there.
  const std::string vanished = Dst(2) + "/vanished.c";
  EXPECT_EQ(OnCopy("x", vanished.c_str(), "x", "x", "", "vanished.c"), 1);
  EXPECT_EQ(Copy(2, "d", "same.c"), 1);
  EXPECT_EQ(Copy(2, "", "two.c"), 1);
  // The first item's file changes at its destination after it was gathered: it is not
  // gathered again.
  test::WriteFileBytes(Dst(1) + "/one.c", "changed later\n");
  OnFinish(2, 2);
  ASSERT_EQ(m_front.messages.size(), 1u);
  EXPECT_EQ(m_front.messages[0].icon, EMsgIcon::kInformation);
  EXPECT_EQ(
      m_front.messages[0].text.rfind(StrPrintf(kCopyFailed, vanished.c_str(), (work + "/files/vanished.c").c_str()), 0),
      0u)
      << m_front.messages[0].text;
  OnEnd(1, 2);
  EXPECT_EQ(Unpacked(Archive()),
            (std::vector<CTreeRow>{{"d/same.c", "item 2\n"}, {"one.c", "one\n"}, {"two.c", "two\n"}}));
}

// The archive keeps the last-write time each file has at its destination, whether it
// was gathered to a free place or over an earlier item's file.
TEST_F(TolvaneRun, GatheredFilesKeepTheirTimes) {
  m_settings.documentFlag = 0;
  Trees(1, {{"d/same.c", "item 1\n"}, {"one.c", "one\n"}}, {});
  Trees(2, {{"d/same.c", "item 2\n"}}, {});
  const auto copyDated = [&](int item, const std::string& relative, const std::string& name, time_t when) {
    const std::string to = JoinPath(Dst(item), relative, name);
    MakeFolder(JoinPath(Dst(item), relative));
    test::WriteFileBytes(to, ReadFileBytes(JoinPath(Src(item), relative, name)));
    test::SetTimes(to, {when, 0}, {when, 0});
    const std::string from = JoinPath(Src(item), relative, name);
    EXPECT_EQ(OnCopy(from.c_str(), to.c_str(), Src(item).c_str(), Dst(item).c_str(), relative.c_str(), name.c_str()),
              1);
  };
  ASSERT_EQ(Standby(1, 2, Block()), 1);
  copyDated(1, "d", "same.c", 1000000000);
  copyDated(1, "", "one.c", 1100000000);
  OnFinish(1, 2);
  ASSERT_EQ(Standby(2, 2, m_block), 1);
  copyDated(2, "d", "same.c", 1200000000);
  OnFinish(2, 2);
  OnEnd(1, 2);
  EXPECT_TRUE(m_front.messages.empty()) << MessageTexts()[0];
  const std::string into = MakeFolder(m_dir / "unpacked");
  ASSERT_EQ(test::RunProgram(FindProgramOnPath("lha"), {"xqw=" + into, Archive()}).status, 0);
  EXPECT_EQ(test::LStat(into + "/one.c").st_mtime, 1100000000);
  EXPECT_EQ(test::LStat(into + "/d/same.c").st_mtime, 1200000000);
  EXPECT_EQ(ReadFileBytes(into + "/d/same.c"), "item 2\n");
}

// The work folder is a new folder of its own: a name taken by a link or a file is
// passed over, and what the link points to is never touched.
TEST_F(TolvaneRun, WorkFolderIsNeverAnExistingEntry) {
  m_settings.documentFlag = 0;
  const std::string elsewhere = MakeFolder(m_dir / "elsewhere");
  ASSERT_EQ(::symlink(elsewhere.c_str(), (m_dir / "tmp/def_lz0").c_str()), 0);
  test::WriteFileBytes(m_dir / "tmp/def_lz1", "a file");
  Trees(1, {{"a.c", "a\n"}}, {});
  ASSERT_EQ(Standby(1, 1, Block()), 1);
  EXPECT_EQ(Copy(1, "", "a.c"), 1);
  OnFinish(1, 1);
  EXPECT_EQ(CTolvaneApp::Instance().Run()->Files().WorkFolder(), m_dir / "tmp/def_lz2");
  OnEnd(1, 1);
  EXPECT_TRUE(test::ReadTree(elsewhere).empty());
  EXPECT_EQ(TempEntries(), (std::vector<std::string>{"def_lz0", "def_lz1"}));
  EXPECT_EQ(Unpacked(Archive()), (std::vector<CTreeRow>{{"a.c", "a\n"}}));
}

// An archive already there: "No" adds to it, "Yes" makes a new one; a pack that fails
// leaves it exactly as it was.
TEST_F(TolvaneRun, ExistingArchiveIsAddedToReplacedOrKept) {
  m_settings.documentFlag = 0;
  Trees(1, {{"old.c", "old\n"}}, {});
  Trees(2, {{"new.c", "new\n"}}, {});
  auto runItem = [&](int item) {
    ASSERT_EQ(Standby(1, 1, Block()), 1);
    ASSERT_EQ(OnCopy("s", (Src(item) + (item == 1 ? "/old.c" : "/new.c")).c_str(), "s", "d", "",
                     item == 1 ? "old.c" : "new.c"),
              1);
    OnFinish(1, 1);
    OnEnd(1, 1);
  };
  runItem(1);
  ASSERT_EQ(Unpacked(Archive()), (std::vector<CTreeRow>{{"old.c", "old\n"}}));
  m_front.answers = {EMsgAnswer::kNo};
  runItem(2);
  ASSERT_EQ(m_front.messages.size(), 1u);
  EXPECT_EQ(m_front.messages[0].text, StrPrintf(kArchiveExists, Archive().c_str()));
  EXPECT_EQ(m_front.messages[0].caption, kCaption);
  EXPECT_EQ(Unpacked(Archive()), (std::vector<CTreeRow>{{"new.c", "new\n"}, {"old.c", "old\n"}}));
  m_front.answers = {EMsgAnswer::kYes};
  runItem(2);
  EXPECT_EQ(Unpacked(Archive()), (std::vector<CTreeRow>{{"new.c", "new\n"}}));

  const std::string before = ReadFileBytes(Archive());
  CTolvaneApp::Instance().SetArchiverPath(OSTRIVANE_FAILING_UNLHA);
  m_front.messages.clear();
  m_front.answers = {EMsgAnswer::kYes};
  runItem(1);
  EXPECT_EQ(MessageTexts().back(), "UNLHA32.DLL ｴﾗｰ[8008]");
  EXPECT_EQ(ReadFileBytes(Archive()), before);
  EXPECT_TRUE(TempEntries().empty());
}

TEST_F(TolvaneRun, PackFlagOffGathersAndPacksNothing) {
  m_settings.documentFlag = 0;
  m_settings.packFlag = 0;
  Trees(1, {{"a.c", "a\n"}}, {});
  ASSERT_EQ(Standby(1, 1, Block()), 1);
  EXPECT_EQ(Copy(1, "", "a.c"), 1);
  OnFinish(1, 1);
  OnEnd(1, 1);
  EXPECT_FALSE(Exists(Archive()));
  EXPECT_TRUE(m_front.notices.empty());
  EXPECT_TRUE(TempEntries().empty());
}

// The checks of item 1, each stopping the run with its message before anything is
// compared.
TEST_F(TolvaneRun, RefusedSettingsStopTheRunWithTheirMessage) {
  Trees(1, {{"a.c", "a\n"}}, {{"a.c", "b\n"}});
  const std::string toolFolder = MakeFolder(m_dir / "tools");
  MakeFolder(toolFolder + "/diff");
  struct Case {
    std::function<void(CTolvaneSettings&)> change;
    std::string message;
  };
  const std::vector<Case> cases{
      {[](CTolvaneSettings& s) { s.archiveFolder = "/x/<{HOSTNAME}"; }, StrPrintf(kMissingKey, "HOSTNAME")},
      {[](CTolvaneSettings& s) { s.archiveName = "<{NAME}<{USER}"; }, StrPrintf(kMissingKey, "USER")},
      {[](CTolvaneSettings& s) { s.documentName = "<{DAY}"; }, StrPrintf(kMissingKey, "DAY")},
      {[](CTolvaneSettings& s) { s.archiveName = " "; }, StrPrintf(kArchiveNameEmpty, "")},
      {[](CTolvaneSettings& s) { s.documentFolder = ""; }, StrPrintf(kDocumentFolderEmpty, "")},
      {[](CTolvaneSettings& s) { s.documentName = " "; }, StrPrintf(kDocumentNameEmpty, "")},
      {[&](CTolvaneSettings& s) { s.diffFolder = " " + m_dir / "none" + " "; },
       StrPrintf(kDiffMissing, (m_dir / "none/diff").c_str())},
      // A folder named diff is no program.
      {[&](CTolvaneSettings& s) { s.diffFolder = toolFolder; },
       StrPrintf(kDiffMissing, (toolFolder + "/diff").c_str())},
  };
  for (const Case& c : cases) {
    CTolvaneSettings settings = m_settings;
    c.change(settings);
    BK_SaveData block{};
    ASSERT_TRUE(WriteSettings(settings, block));
    m_front.messages.clear();
    EXPECT_EQ(Standby(1, 1, block), 0) << c.message;
    ASSERT_EQ(m_front.messages.size(), 1u) << c.message;
    EXPECT_EQ(m_front.messages[0].text, std::string(kCaption) + "\n" + c.message);
    EXPECT_EQ(m_front.messages[0].caption, kCaption);
    EXPECT_EQ(m_front.messages[0].icon, EMsgIcon::kError);
    EXPECT_FALSE(Exists(Doc(kDocument))) << c.message;
    FreeBlock(block);
  }
}

// Blocks the plug-in did not write this way: never configured (ticked only), a test
// release's layout, broken arrays. None crashes; each gets its message.
TEST_F(TolvaneRun, OldAndBrokenBlocksAreRefusedCleanly) {
  Trees(1, {{"a.c", "a\n"}}, {{"a.c", "b\n"}});
  test::CRawBlock testRelease(5, 1, 1, 0);
  for (const char* text : {"n", "/f", "/df", "dn", ""}) testRelease.Text(text);
  test::CRawBlock noArray(5, 1, 1, 4);
  BK_SaveData unconfigured{};
  struct Case {
    BK_SaveData* block;
    std::string message;
  };
  const std::vector<Case> cases{
      {&unconfigured, StrPrintf(kArchiveFolderEmpty, "")},
      {&testRelease.Header(), kTestRelease},
      {&noArray.Header(12), StrPrintf(kArchiveFolderEmpty, "")},
      {nullptr, StrPrintf(kArchiveFolderEmpty, "")},
  };
  for (const Case& c : cases) {
    m_front.messages.clear();
    EXPECT_EQ(OnStandby(nullptr, 0, 0, 1, 1, Src(1).c_str(), Dst(1).c_str(), Src(1).c_str(), Dst(1).c_str(), c.block),
              0);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{std::string(kCaption) + "\n" + c.message});
  }
  // Configured only with an archive folder in the first release's layout: a run that
  // packs, without a document.
  test::CRawBlock formatOne(0, 0, 0, 0);
  formatOne.Text("first").Text(m_dir / "archives");
  m_front.messages.clear();
  ASSERT_EQ(Standby(1, 1, formatOne.Header()), 1);
  EXPECT_EQ(Copy(1, "", "a.c"), 1);
  OnFinish(1, 1);
  OnEnd(1, 1);
  EXPECT_TRUE(Exists(m_dir / "archives/first.LZH"));
  EXPECT_FALSE(Exists(m_dir / "docs"));
}

// The diff tool as it is called: a failing one stops the run with what it said, links
// in the trees are compared as links and never read through, and the exclusion strings
// leave out only the lines that begin with them.
TEST_F(TolvaneRun, DiffFailuresLinksAndExclusions) {
  test::WriteFileBytes(m_dir / "outside.c", "SECRET CONTENT\n");
  Trees(1,
        {{"a.c", "Only in text\n   Only in indented\n"},
         {"link.c", m_dir / "outside.c", 0, S_IFLNK | 0777},
         {"extra.c", "x\n"}},
        {{"a.c", "old\n"}, {"link.c", "plain file\n"}});
  m_settings.diffOptions = "-r --bogus-option";
  ASSERT_EQ(Standby(1, 1, Block()), 0);
  ASSERT_EQ(m_front.messages.size(), 1u);
  EXPECT_EQ(m_front.messages[0].text.rfind(std::string(kCaption) + "\nDIFF の実行に失敗しました[2]\n", 0), 0u)
      << m_front.messages[0].text;
  EXPECT_NE(m_front.messages[0].text.find("bogus-option"), std::string::npos) << m_front.messages[0].text;
  EXPECT_FALSE(Exists(Doc(kDocument)));
  EXPECT_FALSE(Exists(Doc(std::string(kDocument) + "_w")));

  m_front.messages.clear();
  m_settings.diffOptions = "-r -u --label 'old side' \"--label=new side\"";
  m_settings.exclusions = {"Only"};
  ASSERT_EQ(Standby(1, 1, Block()), 1);
  EXPECT_TRUE(m_front.messages.empty());
  const std::string document = ReadFileBytes(Doc(kDocument));
  EXPECT_EQ(document.find("SECRET"), std::string::npos) << document;
  EXPECT_EQ(document.find("Only in " + m_dir.Path()), std::string::npos) << document;
  EXPECT_NE(document.find("--- old side\r\n+++ new side\r\n"), std::string::npos) << document;
  EXPECT_NE(document.find("+Only in text"), std::string::npos) << document;
  EXPECT_NE(document.find("+   Only in indented"), std::string::npos) << document;
  EXPECT_NE(document.find("File old side is a regular file while file new side is a symbolic link"), std::string::npos)
      << document;
  OnEnd(1, 1);
}

// A raw report that cannot be made stops the run before anything is copied; a document
// that cannot be opened is reported and the run goes on.
TEST_F(TolvaneRun, UnwritableReportOrDocument) {
  Trees(1, {{"a.c", "new\n"}}, {{"a.c", "old\n"}});
  MakeFolder(m_dir / "docs");
  MakeFolder(Doc(std::string(kDocument) + "_w"));
  EXPECT_EQ(Standby(1, 1, Block()), 0);
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{std::string(kCaption) + "\n" +
                                     StrPrintf(kCannotCreate, Doc(std::string(kDocument) + "_w").c_str())});
  ::rmdir(Doc(std::string(kDocument) + "_w").c_str());

  m_front.messages.clear();
  MakeFolder(Doc(kDocument));
  EXPECT_EQ(Standby(1, 1, Block()), 1);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{StrPrintf(kCannotOpen, Doc(kDocument).c_str())});
  EXPECT_EQ(m_front.messages[0].caption, kDiffCaption);
  EXPECT_FALSE(Exists(Doc(std::string(kDocument) + "_w")));
  OnEnd(1, 1);
}

// A copied link is gathered and packed as the link it is; a place that would climb out
// of the work folder is refused like a failed copy; the rest are packed.
TEST_F(TolvaneRun, LinksStayLinksAndNothingLandsOutsideTheWorkFolder) {
  m_settings.documentFlag = 0;
  Trees(1, {{"a.c", "a\n"}}, {{"a.c", "a\n"}, {"l.c", "a.c", 0, S_IFLNK | 0777}});
  ASSERT_EQ(Standby(1, 1, Block()), 1);
  const std::string link = Dst(1) + "/l.c";
  const std::string file = Dst(1) + "/a.c";
  EXPECT_EQ(OnCopy("s", link.c_str(), "s", "d", "", "l.c"), 1);
  EXPECT_EQ(OnCopy("s", file.c_str(), "s", "d", "../..", "a.c"), 1);
  EXPECT_EQ(OnCopy("s", file.c_str(), "s", "d", "", "a.c"), 1);
  OnFinish(1, 1);
  ASSERT_EQ(m_front.messages.size(), 1u);
  EXPECT_NE(m_front.messages[0].text.find("../../a.c"), std::string::npos) << m_front.messages[0].text;
  OnEnd(1, 1);
  EXPECT_FALSE(Exists(m_dir / "tmp/a.c"));
  const std::string into = MakeFolder(m_dir / "unpacked");
  ASSERT_EQ(test::RunProgram(FindProgramOnPath("lha"), {"xqw=" + into, Archive()}).status, 0);
  EXPECT_EQ(test::ReadTree(into),
            (std::vector<CTreeRow>{{"a.c", "a\n", test::LStat(into + "/a.c").st_mtime, S_IFREG | 0644},
                                   {"l.c", "a.c", test::LStat(into + "/l.c").st_mtime, S_IFLNK | 0777}}));
}

// Without a diff on the path the run is refused before anything is compared.
TEST_F(TolvaneRun, NoDiffOnThePathIsRefused) {
  Trees(1, {{"a.c", "a\n"}}, {{"a.c", "b\n"}});
  test::CScopedEnv path("PATH", MakeFolder(m_dir / "empty").c_str());
  EXPECT_EQ(Standby(1, 1, Block()), 0);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{std::string(kCaption) + "\n" + StrPrintf(kDiffMissing, "diff")});
}

}  // namespace
}  // namespace ostrivane::tolvane
