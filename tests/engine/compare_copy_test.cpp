#include "engine/compare_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "engine/deletion.h"
#include "engine/run_context.h"
#include "engine/tokens.h"
#include "platform/file_copy.h"
#include "platform/file_ops.h"
#include "platform/system_error.h"
#include "settings/app_settings.h"
#include "support/fake_clock.h"
#include "support/recording_host.h"
#include "support/temp_dir.h"
#include "support/tree_builder.h"

namespace ostrivane {
namespace {

using test::CTreeRow;

constexpr char kCompare[] = "【 ファイルの比較とコピー 】";

// Source files are written at kOld or kNew (local times), destination files at kOld.
const std::time_t kOld = test::LocalUnixTime(2004, 5, 1, 12, 0, 0);
const std::time_t kNew = test::LocalUnixTime(2004, 5, 2, 12, 0, 0);

enum EForm { kTwoPass, kSinglePass };

// A recording host that can run a step when a file text is reported.
class CHost final : public test::CRecordingHost {
 public:
  void Report(const CProgressInfo& info) override {
    CRecordingHost::Report(info);
    if (info.status != nullptr && std::string(info.status) == kCompare) m_bComparing = true;
    if (info.file != nullptr && m_bComparing && m_onFile) m_onFile(info.file);
  }
  // Called with each file text of the comparing pass (not the reading scan's).
  std::function<void(const std::string&)> m_onFile;
  bool m_bComparing = false;

  // The reports as short lines: "F folder", "S" (the compare status), "f file", "+n"
  // (units begun; the bytes of files done are left out).
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const CProgressRecord& p : m_progress) {
      if (p.kind == EProgressKind::kAdvanceItemBar && p.increment > 0) lines.push_back("+" + std::to_string(p.increment));
      if (p.folder != "\x01") lines.push_back("F " + p.folder);
      if (p.status != "\x01") lines.push_back(p.status == kCompare ? "S" : "S " + p.status);
      if (p.file != "\x01") lines.push_back("f " + p.file);
    }
    return lines;
  }
};

// Keeps what the plug-ins would be told.
class CListener final : public ICopyListener {
 public:
  int OnCopy(const std::string& src, const std::string& dst, const std::string& srcFolder,
             const std::string& dstFolder, const std::string& rel, const std::string& name) override {
    m_calls.push_back(src + "|" + dst + "|" + srcFolder + "|" + dstFolder + "|" + rel + "|" + name);
    return m_answer;
  }
  std::vector<std::string> m_calls;
  int m_answer = 1;
};

class CompareCopyTest : public ::testing::TestWithParam<EForm> {
 protected:
  CompareCopyTest()
      : m_settings(m_tmp / "settings"),
        m_ctx(m_host, m_clock, m_settings, m_buffers, m_flag),
        m_run(m_item, m_flag, m_host, m_clock),
        m_tokens(m_settings, m_clock) {
    ::mkdir(m_src.c_str(), 0755);
    ::mkdir(m_dst.c_str(), 0755);
    ::mkdir((m_tmp / "settings").c_str(), 0755);
    m_buffers.Allocate(64 * 1024, nullptr);
    m_buffers.AllocateVerify(64 * 1024, nullptr);
    m_item.m_dtRun = CDateTime::FromParts(2004, 5, 6, 9, 5, 7);
    m_item.m_prm.m_bConfirmOverwrite = 1;
    m_ctx.m_nItemCount = 1;
    m_ctx.m_pTokens = &m_tokens;
    m_run.m_pRun = &m_ctx;
    m_run.m_strFromPath = m_run.m_strFromWork = m_src;
    m_run.m_strToPath = m_run.m_strToWork = m_dst;
    EXPECT_TRUE(m_run.m_log.Open(m_tmp / "log.txt", true, false, m_clock));
  }

  CCopyPrm& Prm() { return m_item.m_prm; }

  void Build(const std::string& root, const std::vector<CTreeRow>& rows) { test::BuildTree(root, rows); }

  // One pass over the item in the form under test, with the folder deletions after it
  // as the job runner makes them.
  int RunPass() {
    m_run.ClearTrees();
    m_run.m_count = CCopyCount();
    int result = 0;
    if (GetParam() == kTwoPass) {
      if (!ScanTree(m_run, m_run.m_fldSrc, {.path = m_src, .name = "src"})) return 0;
      PropagateStates(m_run.m_fldSrc, Prm().m_bSubFolders != 0);
      m_host.m_progress.clear();  // only the working pass is looked at
      result = CompareAndCopy(m_run, m_run.m_fldSrc, &m_run.m_fldDst, {.recurse = true, .root = true});
    } else {
      CCompareVisitor visitor(m_run);
      result = ScanTree(m_run, m_run.m_fldSrc,
                        {.path = m_src, .name = "src", .counterpart = &m_run.m_fldDst, .visitor = &visitor});
    }
    return result ? DeleteFolders(m_run) : 0;
  }

  // The result log so far, line by line.
  std::vector<std::string> LogLines() {
    m_run.m_log.Flush();
    const std::string text = test::ReadFileBytes(m_tmp / "log.txt");
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
      lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "the log ends in a line break";
    return lines;
  }
  std::vector<std::string> Header() const {
    return {"--(1/1)------------------------------------------- 2004/05/06 09:05:07", m_src, "  → " + m_dst};
  }
  static void Append(std::vector<std::string>& lines, const std::vector<std::string>& more) {
    lines.insert(lines.end(), more.begin(), more.end());
  }
  std::vector<std::string> Created(const std::string& folder) const {
    return {"", "    ★ ﾌｫﾙﾀﾞの作成", "        " + folder + "/"};
  }
  std::vector<std::string> Copied(const std::string& folder, const std::vector<std::string>& names) const {
    std::vector<std::string> lines = {"", "    ｺﾋﾟｰしたﾌｧｲﾙ", "        " + folder + "/"};
    for (const std::string& name : names) lines.push_back("             " + name);
    return lines;
  }
  static CCopyCount Count(int created, int copied, int overwritten, int deletedFiles = 0,
                          int deletedFolders = 0, int failed = 0) {
    return CCopyCount{created, copied, overwritten, deletedFiles, deletedFolders, failed};
  }

  test::CTempDir m_tmp;
  std::string m_src = m_tmp / "src";
  std::string m_dst = m_tmp / "dst";
  test::CFakeClock m_clock;
  CHost m_host;
  CAppSettings m_settings;
  CCopyBuffers m_buffers;
  CRunFlag m_flag{1};
  CCopyDirInfo m_item;
  CRunContext m_ctx;
  CItemRun m_run;
  CTokenExpander m_tokens;
};

TEST_P(CompareCopyTest, NewFilesAndFoldersWithTheirLogAndProgress) {
  Build(
      m_src,
      {{"a.txt", "A", kNew}, {"empty/", ""}, {"sub/b.txt", "BB", kNew, 0600}, {"sub/deep/c.txt", "C", kOld}});

  ASSERT_EQ(RunPass(), 1);

  EXPECT_EQ(test::DiffTrees(m_src, m_dst), "");
  EXPECT_EQ(m_run.m_count, Count(3, 3, 0));
  std::vector<std::string> log = Header();
  Append(log, Copied(m_dst, {"a.txt"}));
  Append(log, Created(m_dst + "/empty"));
  Append(log, Created(m_dst + "/sub"));
  Append(log, Copied(m_dst + "/sub", {"b.txt"}));
  Append(log, Created(m_dst + "/sub/deep"));
  Append(log, Copied(m_dst + "/sub/deep", {"c.txt"}));
  EXPECT_EQ(LogLines(), log);
  // Folder and file texts, and one step of the item bar per file and per sub-folder
  // (as many as the scanned tree has entries, the bar's total).
  const std::vector<std::string> progress = {"F ./", "S",          "+1",    "f a.txt", "+1",     "F empty",
                                             "S",    "+1",         "F sub", "S",       "+1",     "f b.txt",
                                             "+1",   "F sub/deep", "S",     "+1",      "f c.txt"};
  EXPECT_EQ(m_host.Lines(), progress);
  EXPECT_TRUE(m_host.m_errors.empty());
  EXPECT_TRUE(m_host.m_overwrites.empty());
}

// The bytes of each file are advanced once it is done; a file larger than a block of
// the work buffer (64 KiB here) reports how far its copy has come after each block but
// the last, after its own file text and before its bytes.
TEST_P(CompareCopyTest, TheBytesOfTheFilesAndTheProgressWithinALargeFileAreReported) {
  const std::string big(200 * 1024, 'x');
  Build(m_src, {{"big.bin", big, kNew}, {"sub/small.txt", "12345", kNew}});
  ASSERT_EQ(RunPass(), 1);
  // What the reports say: "f" file texts, "w" within the big file, "b" bytes done.
  std::vector<std::string> said;
  for (const auto& p : m_host.m_progress) {
    if (p.file != "\x01") said.push_back("f " + p.file);
    if (p.kind == EProgressKind::kFileProgress) {
      EXPECT_EQ(p.fileSize, static_cast<int64_t>(big.size()));
      said.push_back("w " + std::to_string(p.bytes));
    }
    if (p.kind == EProgressKind::kAdvanceItemBar && p.bytes > 0) said.push_back("b " + std::to_string(p.bytes));
  }
  EXPECT_EQ(said, (std::vector<std::string>{"f big.bin", "w 65536", "w 131072", "w 196608", "b 204800",
                                            "f small.txt", "b 5"}));
}

TEST_P(CompareCopyTest, WorkFoldersInTheHeaderAndTheToPathCreated) {
  const std::string shown = m_tmp / "shown/to";
  m_run.m_strFromPath = "/media/source";
  m_run.m_strToPath = shown;
  m_run.m_nIndex = 1;
  m_ctx.m_nItemCount = 3;
  ASSERT_EQ(RunPass(), 1);
  const std::vector<std::string> log = {
      "--(2/3)------------------------------------------- 2004/05/06 09:05:07",
      "/media/source (作業ﾌｫﾙﾀﾞ：" + m_src + ")", "  → " + shown + " (作業ﾌｫﾙﾀﾞ：" + m_dst + ")"};
  EXPECT_EQ(LogLines(), log);
  EXPECT_EQ(PathKind(shown), EPathKind::kFolder);
}

TEST_P(CompareCopyTest, OverwriteAskedAndAnsweredNoIsSkippedAndCountedNowhere) {
  Build(m_src, {{"a.txt", "new a", kNew}, {"b.txt", "new b", kNew}, {"c.txt", "same", kOld}});
  Build(m_dst, {{"a.txt", "old a", kOld}, {"b.txt", "old b", kOld}, {"c.txt", "same", kOld}});
  Prm().m_nOverwriteMode = 3;  // the question tells where the previous file goes
  Prm().m_strMoveDir = m_tmp / "old<Y";
  Prm().m_bMoveDated = 1;
  m_host.m_overwriteAnswers = {{false, ERemember::kNot}, {true, ERemember::kNot}};

  ASSERT_EQ(RunPass(), 1);

  ASSERT_EQ(m_host.m_overwrites.size(), 2u);
  const COverwriteQuestion& q = m_host.m_overwrites[0];
  EXPECT_EQ(q.srcFolder, m_src);
  EXPECT_EQ(q.srcName, "a.txt");
  EXPECT_EQ(q.dstFolder, m_dst);
  EXPECT_EQ(q.dstName, "a.txt");
  EXPECT_EQ(q.srcSize, 5u);
  EXPECT_EQ(q.dstSize, 5u);
  EXPECT_TRUE(SameSecond(q.srcTime, CDateTime::FromParts(2004, 5, 2, 12, 0, 0)));
  EXPECT_TRUE(SameSecond(q.dstTime, CDateTime::FromParts(2004, 5, 1, 12, 0, 0)));
  EXPECT_EQ(q.mode, 2);
  EXPECT_EQ(m_host.m_overwrites[1].srcName, "b.txt");

  EXPECT_EQ(test::DiffRows(test::ReadTree(m_dst),
                           {{"a.txt", "old a", kOld}, {"b.txt", "new b", kNew}, {"c.txt", "same", kOld}}),
            "");
  // The previous b.txt went into the move-aside folder (tokens expanded, the run's date).
  EXPECT_EQ(test::ReadFileBytes(m_tmp / "old2004/20040506/b.txt"), "old b");
  EXPECT_EQ(m_run.m_count, Count(0, 1, 1));
  std::vector<std::string> log = Header();
  Append(log, Copied(m_dst, {"b.txt"}));
  EXPECT_EQ(LogLines(), log);
}

TEST_P(CompareCopyTest, EmptyFoldersOffCreatesOnlyFoldersThatHoldSomething) {
  Prm().m_bEmptyFolders = 0;
  ASSERT_EQ(m_run.m_masks.m_mskIgnore.Parse("*.tmp"), 0);
  Build(m_src, {{"nothing/", ""}, {"excluded/x.tmp", "x"}, {"outer/inner/f.txt", "f"}});

  ASSERT_EQ(RunPass(), 1);

  // A folder with only excluded files still counts as holding something; outer/ is made
  // only as the parent of inner/.
  EXPECT_EQ(test::DiffRows(test::ReadTree(m_dst), {{"excluded/", ""}, {"outer/inner/f.txt", "f"}}, false),
            "");
  EXPECT_EQ(m_run.m_count, Count(2, 1, 0));
}

// Only folders the files-to-copy text selects have their files handled; the others are
// neither created nor filled, but still walked (the bar advances over their files).
TEST_P(CompareCopyTest, FolderMasksSelectWhichFoldersAreFilled) {
  ASSERT_EQ(m_run.m_masks.m_mskCopy.Parse("keep/"), 0);
  Build(m_src, {{"keep/a.txt", "a", kNew}, {"keep/deep/b.txt", "b", kNew}, {"other/c.txt", "c", kNew}});
  ASSERT_EQ(RunPass(), 1);
  EXPECT_EQ(
      test::DiffRows(test::ReadTree(m_dst), {{"keep/a.txt", "a", kNew}, {"keep/deep/b.txt", "b", kNew}}), "");
  EXPECT_EQ(m_run.m_count, Count(2, 2, 0));
  int steps = 0;
  for (const auto& p : m_host.m_progress) steps += p.kind == EProgressKind::kAdvanceItemBar ? p.increment : 0;
  EXPECT_EQ(steps, 6) << "three files and three folders";
}

TEST_P(CompareCopyTest, OnlyExistingFilesNeverCreatesAFolder) {
  Prm().m_bOnlyExist = 1;
  Build(m_src, {{"a.txt", "new", kNew}, {"b.txt", "b", kNew}, {"sub/c.txt", "c", kNew}});
  Build(m_dst, {{"a.txt", "old", kOld}});
  ASSERT_EQ(RunPass(), 1);
  EXPECT_EQ(test::DiffRows(test::ReadTree(m_dst), {{"a.txt", "new", kNew}}), "");
  EXPECT_EQ(m_run.m_count, Count(0, 1, 1));
}

// Source-only deletion pairs each source folder with a destination record even where the
// destination has none: a folder whose files were copied there is no longer one of the
// source only; with the source deleted first, its files go and nothing is copied.
TEST_P(CompareCopyTest, SourceDeletionAndAMissingDestinationFolder) {
  Prm().m_bDelSrc = 1;
  Prm().m_bConfirmDelete = 0;
  m_run.m_nDeleteDecision = 1;
  // (The destination root holds a file: against an empty one nothing of the source is
  // ever deleted.)
  Build(m_src, {{"sub/a.txt", "a", kNew}});
  Build(m_dst, {{"d.txt", "d", kOld}});
  ASSERT_EQ(RunPass(), 1);
  EXPECT_EQ(test::DiffRows(test::ReadTree(m_src), {{"sub/a.txt", "a", kNew}}), "");
  EXPECT_EQ(test::DiffRows(test::ReadTree(m_dst), {{"d.txt", "d", kOld}, {"sub/a.txt", "a", kNew}}), "");
  EXPECT_EQ(m_run.m_count, Count(1, 1, 0));

  test::CTempDir other;
  m_src = other / "src";
  m_dst = other / "dst";
  m_run.m_strFromPath = m_run.m_strFromWork = m_src;
  m_run.m_strToPath = m_run.m_strToWork = m_dst;
  Build(other.Path(), {{"src/sub/a.txt", "a", kNew}, {"dst/d.txt", "d", kOld}});
  Prm().m_bDelSrcFirst = 1;
  ASSERT_EQ(RunPass(), 1);
  EXPECT_EQ(test::DiffRows(test::ReadTree(m_src), {}), "");
  EXPECT_EQ(test::DiffRows(test::ReadTree(m_dst), {{"d.txt", "d", kOld}}), "");
  EXPECT_EQ(m_run.m_count, Count(0, 0, 0, 1, 1));
  EXPECT_TRUE(m_host.m_errors.empty());
}

TEST_P(CompareCopyTest, FlatCopyMeetsItsOwnFreshCopyAsAnExistingFile) {
  Prm().m_bFlat = 1;
  Build(m_src, {{"a/x.txt", "first", kOld},
                {"b/x.txt", "second", kNew},
                {"c/x.txt", "third", kOld},
                {"r.txt", "r", kOld}});

  ASSERT_EQ(RunPass(), 1);

  // b/x.txt is newer than a's fresh copy: asked and overwritten; c/x.txt is older than
  // b's: left alone. No folder is made in the destination.
  EXPECT_EQ(test::DiffRows(test::ReadTree(m_dst), {{"r.txt", "r", kOld}, {"x.txt", "second", kNew}}), "");
  ASSERT_EQ(m_host.m_overwrites.size(), 1u);
  EXPECT_EQ(m_host.m_overwrites[0].srcFolder, m_src + "/b");
  EXPECT_EQ(m_host.m_overwrites[0].dstFolder, m_dst);
  EXPECT_EQ(m_run.m_count, Count(0, 3, 1));
  std::vector<std::string> log = Header();
  Append(log, Copied(m_dst, {"r.txt"}));
  Append(log, Copied(m_dst, {"x.txt"}));
  Append(log, Copied(m_dst, {"x.txt"}));
  EXPECT_EQ(LogLines(), log);
}

TEST_P(CompareCopyTest, FlatCopyDeletesDestinationOnlyFilesOnceAfterTheTree) {
  Prm().m_bFlat = 1;
  Prm().m_bDelDst = 1;
  Prm().m_bConfirmDelete = 0;
  m_run.m_nDeleteDecision = 1;
  Build(m_src, {{"a/x.txt", "x", kNew}, {"b/y.txt", "y", kOld}});
  Build(m_dst, {{"stale.txt", "s", kOld}, {"y.txt", "y", kOld}, {"gone/z.txt", "z", kOld}});

  ASSERT_EQ(RunPass(), 1);

  // y.txt (same time, not copied) and the new x.txt stay; what no source folder holds
  // goes, the folder that exists only in the destination with it.
  EXPECT_EQ(test::DiffRows(test::ReadTree(m_dst), {{"x.txt", "x", kNew}, {"y.txt", "y", kOld}}), "");
  EXPECT_EQ(m_run.m_count, Count(0, 1, 0, 2, 1));
  EXPECT_EQ(m_run.m_nFlatDstDeletion, kFlatDstNone);
}

TEST_P(CompareCopyTest, UpperCaseNamesChangeOnlyTheFileName) {
  Prm().m_bUpper = 1;
  Build(m_src, {{"A.TXT", "upper", kOld}, {"a.txt", "lower", kNew}, {"Sub/Report.doc", "r", kOld}});

  ASSERT_EQ(RunPass(), 1);

  // a.txt reaches the name A.TXT took first: it is an existing file, newer, so asked.
  EXPECT_EQ(test::DiffRows(test::ReadTree(m_dst), {{"A.TXT", "lower", kNew}, {"Sub/REPORT.DOC", "r", kOld}}),
            "");
  ASSERT_EQ(m_host.m_overwrites.size(), 1u);
  EXPECT_EQ(m_host.m_overwrites[0].srcName, "a.txt");
  EXPECT_EQ(m_host.m_overwrites[0].dstName, "A.TXT");
  EXPECT_EQ(m_run.m_count, Count(1, 3, 1));
  std::vector<std::string> log = Header();
  Append(log, Copied(m_dst, {"A.TXT", "a.txt"}));
  Append(log, Created(m_dst + "/Sub"));
  Append(log, Copied(m_dst + "/Sub", {"Report.doc"}));
  EXPECT_EQ(LogLines(), log);

  // The next run pairs the upper-case names again: nothing is new.
  ASSERT_EQ(RunPass(), 1);
  EXPECT_EQ(m_run.m_count, Count(0, 0, 0));
}

TEST_P(CompareCopyTest, DatedNamesWithHourAndMinute) {
  Prm().m_bNameDate = 1;
  Prm().m_bNameY = Prm().m_bNameM = Prm().m_bNameD = 0;
  Prm().m_bNameH = Prm().m_bNameMin = 1;
  Build(m_src, {{"Report.doc", "new", kNew}});
  Build(m_dst, {{"Report.doc", "undated", kOld}});

  ASSERT_EQ(RunPass(), 1);

  EXPECT_EQ(test::DiffRows(test::ReadTree(m_dst),
                           {{"0905_Report.doc", "new", kNew}, {"Report.doc", "undated", kOld}}),
            "");
  EXPECT_TRUE(m_host.m_overwrites.empty());
  EXPECT_EQ(m_run.m_count, Count(0, 1, 0));
  std::vector<std::string> log = Header();
  Append(log, Copied(m_dst, {"0905_Report.doc"}));
  EXPECT_EQ(LogLines(), log);
}

TEST_P(CompareCopyTest, MoveDeletesTheSourceFileAfterTheCopyAndKeepsFolders) {
  Prm().m_bMove = 1;
  Build(m_src, {{"a.txt", "a", kNew}, {"sub/b.txt", "b", kNew}});

  ASSERT_EQ(RunPass(), 1);

  EXPECT_EQ(test::DiffRows(test::ReadTree(m_dst), {{"a.txt", "a", kNew}, {"sub/b.txt", "b", kNew}}), "");
  EXPECT_EQ(test::DiffRows(test::ReadTree(m_src), {{"sub/", ""}}), "");
  EXPECT_EQ(m_run.m_count, Count(1, 2, 0));
}

TEST_P(CompareCopyTest, TestRunChangesNothingButLogsAndCountsWhatARealRunDoes) {
  Prm().m_bMove = 1;
  Prm().m_bDiff = 1;
  CListener listener;
  m_run.m_pCopyListener = &listener;
  const std::vector<CTreeRow> src = {{"a.txt", "new a", kNew},
                                     {"same.txt", "s", kOld},
                                     {"sub/b.txt", "b", kNew, 0444},
                                     {"sub/deep/c.txt", "c", kNew}};
  const std::vector<CTreeRow> dst = {
      {"a.txt", "old a", kOld, 0600}, {"same.txt", "s", kOld}, {"other/o.txt", "o", kOld}};
  Build(m_src, src);
  Build(m_dst, dst);
  const auto srcBefore = test::ReadTree(m_src, true);
  const auto dstBefore = test::ReadTree(m_dst, true);

  m_ctx.m_bTest = true;
  ASSERT_EQ(RunPass(), 1);
  EXPECT_EQ(test::DiffRows(test::ReadTree(m_src, true), srcBefore), "");
  EXPECT_EQ(test::DiffRows(test::ReadTree(m_dst, true), dstBefore), "");
  EXPECT_TRUE(listener.m_calls.empty());
  EXPECT_TRUE(m_run.m_changedPaths.empty());
  const CCopyCount testCount = m_run.m_count;
  const std::vector<std::string> testLog = LogLines();

  // The same pass for real, logged into a fresh file.
  ASSERT_TRUE(m_run.m_log.Open(m_tmp / "log.txt", true, false, m_clock));
  m_ctx.m_bTest = false;
  ASSERT_EQ(RunPass(), 1);
  EXPECT_EQ(m_run.m_count, testCount);
  EXPECT_EQ(testCount, Count(2, 3, 1));
  EXPECT_EQ(LogLines(), testLog);
  EXPECT_EQ(listener.m_calls.size(), 3u);
  // The folders the pass made are recorded with the files, so an empty one is kept too.
  EXPECT_EQ(m_run.m_changedPaths,
            (std::vector<std::string>{"a.txt", "sub", "sub/b.txt", "sub/deep", "sub/deep/c.txt"}));
  EXPECT_EQ(test::DiffRows(test::ReadTree(m_src), {{"same.txt", "s", kOld}, {"sub/deep/", ""}}), "");
}

TEST_P(CompareCopyTest, TestRunIntoAMissingDestinationCreatesNothing) {
  Build(m_src, {{"a.txt", "a", kNew}, {"sub/b.txt", "b", kNew}});
  ::rmdir(m_dst.c_str());
  m_ctx.m_bTest = true;
  ASSERT_EQ(RunPass(), 1);
  EXPECT_EQ(PathKind(m_dst), EPathKind::kNothing);
  EXPECT_EQ(m_run.m_count, Count(1, 2, 0));
  std::vector<std::string> log = Header();
  Append(log, Copied(m_dst, {"a.txt"}));
  Append(log, Created(m_dst + "/sub"));
  Append(log, Copied(m_dst + "/sub", {"b.txt"}));
  EXPECT_EQ(LogLines(), log);
}

TEST_P(CompareCopyTest, GenerationRecordAndPlugInsHearOfEveryCopy) {
  Prm().m_bDiff = 1;
  CListener listener;
  m_run.m_pCopyListener = &listener;
  Build(m_src, {{"a.txt", "a", kNew}, {"sub/b.txt", "b", kNew}});
  ASSERT_EQ(RunPass(), 1);
  EXPECT_EQ(m_run.m_changedPaths, (std::vector<std::string>{"a.txt", "sub", "sub/b.txt"}));
  const std::vector<std::string> calls = {
      m_src + "/a.txt|" + m_dst + "/a.txt|" + m_src + "/|" + m_dst + "/||a.txt",
      m_src + "/sub/b.txt|" + m_dst + "/sub/b.txt|" + m_src + "/sub|" + m_dst + "/sub|sub|b.txt"};
  EXPECT_EQ(listener.m_calls, calls);
}

TEST_P(CompareCopyTest, PlugInRefusingEndsTheItem) {
  CListener listener;
  listener.m_answer = 0;
  m_run.m_pCopyListener = &listener;
  Build(m_src, {{"a.txt", "a", kNew}, {"b.txt", "b", kNew}});
  EXPECT_EQ(RunPass(), 0);
  EXPECT_EQ(listener.m_calls.size(), 1u);
  EXPECT_EQ(PathKind(m_dst + "/b.txt"), EPathKind::kNothing);
}

// b.txt cannot be copied (a folder holds its name). Answered retry, then continue:
// with moving on, its source stays, it is counted and recorded nowhere, and c.txt is
// still handled.
TEST_P(CompareCopyTest, CopyFailureAnsweredContinueWhileMoving) {
  Prm().m_bMove = 1;
  Prm().m_bDiff = 1;
  CListener listener;
  m_run.m_pCopyListener = &listener;
  Build(m_src, {{"a.txt", "a", kNew}, {"b.txt", "b", kNew}, {"c.txt", "c", kNew}});
  Build(m_dst, {{"b.txt/", ""}});
  m_host.m_errorAnswers = {EErrorAnswer::kRetry, EErrorAnswer::kContinue};

  ASSERT_EQ(RunPass(), 1);

  ASSERT_EQ(m_host.m_errors.size(), 2u);
  const std::string prefix = "コピーに失敗\n" + m_src + "/b.txt\n";
  EXPECT_EQ(m_host.m_errors[0].substr(0, prefix.size()), prefix);
  EXPECT_GT(m_host.m_errors[0].size(), prefix.size()) << "the failure's text follows";
  EXPECT_EQ(test::DiffRows(test::ReadTree(m_src), {{"b.txt", "b", kNew}}), "");
  EXPECT_EQ(
      test::DiffRows(test::ReadTree(m_dst), {{"a.txt", "a", kNew}, {"b.txt/", ""}, {"c.txt", "c", kNew}}),
      "");
  // The failed copy is a failure, not a copy.
  EXPECT_EQ(m_run.m_count, Count(0, 2, 0, 0, 0, 1));
  EXPECT_EQ(m_run.m_changedPaths, (std::vector<std::string>{"a.txt", "c.txt"}));
  EXPECT_EQ(listener.m_calls.size(), 2u);
  const std::vector<std::string> log = LogLines();
  const std::string failure = "※ コピーに失敗:" + m_src + "/b.txt";
  ASSERT_GE(log.size(), 9u);
  EXPECT_EQ(log[7], "             b.txt");
  EXPECT_EQ(log[8], failure);
  EXPECT_EQ(std::count(log.begin(), log.end(), failure), 2) << "once per try";
  EXPECT_EQ(log.back(), "             c.txt");
}

TEST_P(CompareCopyTest, CopyFailureAnsweredStopEndsTheItem) {
  Build(m_src, {{"a.txt", "a", kNew}, {"b.txt", "b", kNew}});
  Build(m_dst, {{"a.txt/", ""}});
  m_host.m_errorAnswers = {EErrorAnswer::kStop};
  EXPECT_EQ(RunPass(), 0);
  EXPECT_EQ(PathKind(m_dst + "/b.txt"), EPathKind::kNothing);
  EXPECT_EQ(m_run.m_count, Count(0, 0, 0));
}

TEST_P(CompareCopyTest, FolderThatCannotBeCreated) {
  Build(m_src, {{"sub/a.txt", "a", kNew}});
  Build(m_dst, {{"sub", "a file in the folder's place"}});
  int code = 0;
  ASSERT_FALSE(CreateFolderPath(m_dst + "/sub", m_dst, &code));
  m_host.m_errorAnswers = {EErrorAnswer::kStop};

  EXPECT_EQ(RunPass(), 0);

  const std::string folder = m_dst + "/sub";
  EXPECT_EQ(m_host.m_errors,
            (std::vector<std::string>{"フォルダの作成に失敗\n" + folder + "\n" + SystemErrorText(code)}));
  std::vector<std::string> log = Header();
  Append(log, Created(folder));
  // The log line's own line breaks come out as line ends.
  std::string failure = "※ フォルダの作成に失敗:" + folder + "\n" + SystemErrorText(code);
  for (size_t start = 0, end; start <= failure.size(); start = end + 1) {
    end = failure.find('\n', start);
    if (end == std::string::npos) end = failure.size();
    log.push_back(failure.substr(start, end - start));
  }
  if (log.back().empty()) log.pop_back();
  EXPECT_EQ(LogLines(), log);
  // A folder that could not be made is never counted as created.
  EXPECT_EQ(m_run.m_count, Count(0, 0, 0));
}

TEST_P(CompareCopyTest, StopRequestEndsThePassAtTheNextFile) {
  Build(m_src, {{"a.txt", "a", kNew}, {"b.txt", "b", kNew}, {"sub/c.txt", "c", kNew}});
  m_host.m_onFile = [this](const std::string& file) {
    if (file == "a.txt") m_flag = 0;
  };
  EXPECT_EQ(RunPass(), 0);
  EXPECT_EQ(test::DiffRows(test::ReadTree(m_dst), {{"a.txt", "a", kNew}}), "");
  EXPECT_EQ(m_run.m_count, Count(0, 1, 0));
}

INSTANTIATE_TEST_SUITE_P(Forms, CompareCopyTest, ::testing::Values(kTwoPass, kSinglePass),
                         [](const ::testing::TestParamInfo<EForm>& info) {
                           return info.param == kTwoPass ? std::string("TwoPass") : std::string("SinglePass");
                         });

}  // namespace
}  // namespace ostrivane
