// Deletion and mirroring, driven through whole passes over real trees (the scan, the
// comparison and copy pass, then the folder deletion, as the job runner calls them) and,
// where a failure cannot be made on disk, through the deletion steps themselves.
#include "engine/deletion.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/lexical_path.h"
#include "engine/compare_copy.h"
#include "engine/folder_scan.h"
#include "engine/run_context.h"
#include "settings/app_settings.h"
#include "support/as_other_user.h"
#include "support/fake_clock.h"
#include "support/recording_host.h"
#include "support/temp_dir.h"
#include "support/tree_builder.h"

namespace ostrivane {
namespace {

using test::BuildTree;
using test::CFakeClock;
using test::CRecordingHost;
using test::CTempDir;
using test::CTreeRow;
using test::DiffRows;
using test::ReadFileBytes;
using test::ReadTree;

constexpr std::time_t kOld = 1100000000;
constexpr std::time_t kNew = 1200000000;

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// Position of line in lines at or after from, or -1.
int Find(const std::vector<std::string>& lines, const std::string& line, int from = 0) {
  const auto it = std::find(lines.begin() + std::min<size_t>(from, lines.size()), lines.end(), line);
  return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
}

int Occurrences(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

std::string DeletedLine(const std::string& name, const char* reason) {
  return "             " + name + "（" + reason + "）";
}

// One item with a source and a destination folder below a fresh temporary folder, run
// through whole passes as the job runner runs them. Confirmations are off unless a test
// turns them on, and every item keeps its own run state for the pass.
class DeletionTest : public ::testing::Test {
 protected:
  DeletionTest() {
    SetRoots(m_dir.Path());
    m_buffers.Allocate(64 * 1024, nullptr);
  }

  // Puts the two roots (and the log) below base, which must exist.
  void SetRoots(const std::string& base) {
    m_src = base + "/src";
    m_dst = base + "/dst";
    m_logPath = base + "/log.txt";
    ::mkdir(m_src.c_str(), 0755);
    ::mkdir(m_dst.c_str(), 0755);
    m_item.m_strSrc = m_item.m_strSrcWork = m_src;
    m_item.m_strDst = m_item.m_strDstWork = m_dst;
    m_item.m_dtRun = CDateTime::FromParts(2004, 5, 6, 7, 8, 9);
    CCopyPrm& prm = m_item.m_prm;
    prm.m_bConfirmDelete = 0;
    prm.m_bConfirmOverwrite = 0;
    prm.m_nDateMode = 3;
  }

  // Puts a file that the masks leave out into the source root: a source that holds
  // nothing at all withholds every deletion of the destination, and these tests are
  // about what a source that holds something lets go.
  void HoldSource(const std::string& root) {
    BuildTree(root, {{"held.tmp", "h"}});
    m_item.m_strIgnoreMask = "*.tmp";
  }

  // One pass over item: the single-pass form (each folder compared as it is read) or the
  // two-pass form (the tree read whole, then compared); afterRead sees the read tree
  // of the two-pass form before the comparison.
  int Pass(CCopyDirInfo& item, bool twoPass = false, const std::function<void(CItemRun&)>& afterRead = {}) {
    m_run = std::make_unique<CItemRun>(item, m_flag, m_host, m_clock);
    CItemRun& run = *m_run;
    if (!item.m_strIgnoreMask.empty()) run.m_masks.m_mskIgnore.Parse(item.m_strIgnoreMask);
    if (!item.m_strNoCopyMask.empty()) run.m_masks.m_mskNoCopy.Parse(item.m_strNoCopyMask);
    run.m_pRun = &m_ctx;
    m_ctx.m_nItemCount = 1;
    run.m_nOverwriteDecision = item.m_prm.m_bConfirmOverwrite ? 0 : 1;
    run.m_nDeleteDecision = item.m_prm.m_bConfirmDelete ? 0 : 1;
    const bool reverse = m_ctx.m_bReverse;
    run.m_strFromPath = run.m_strFromWork = reverse ? item.m_strDstWork : item.m_strSrcWork;
    run.m_strToPath = run.m_strToWork = reverse ? item.m_strSrcWork : item.m_strDstWork;
    run.ClearTrees();
    run.m_log.Open(m_logPath, true, false, m_clock);
    const std::string& from = run.m_strFromWork;
    const std::string name = LastComponent(from);
    int ok = 0;
    if (twoPass) {
      ok = ScanTree(run, run.m_fldSrc, {.path = from, .name = name});
      PropagateStates(run.m_fldSrc, item.m_prm.m_bSubFolders != 0);
      if (ok && afterRead) afterRead(run);
      ok = ok && CompareAndCopy(run, run.m_fldSrc, &run.m_fldDst, {.recurse = true, .root = true});
    } else {
      CCompareVisitor visitor(run);
      ok = ScanTree(run, run.m_fldSrc,
                    {.path = from, .name = name, .counterpart = &run.m_fldDst, .visitor = &visitor});
    }
    ok = ok && DeleteFolders(run);
    run.m_log.Close();
    return ok;
  }
  int Pass(bool twoPass = false, const std::function<void(CItemRun&)>& afterRead = {}) {
    return Pass(m_item, twoPass, afterRead);
  }

  std::vector<std::string> LogLines() const { return SplitLines(ReadFileBytes(m_logPath)); }
  const CCopyCount& Count() const { return m_run->m_count; }

  static std::string TreeDiff(const std::string& root, const std::vector<CTreeRow>& expected) {
    return DiffRows(expected, ReadTree(root), false);
  }

  CTempDir m_dir;
  std::string m_src, m_dst, m_logPath;
  CCopyDirInfo m_item;
  CAppSettings m_settings{m_dir.Path()};
  CFakeClock m_clock;
  CRecordingHost m_host;
  CCopyBuffers m_buffers;
  CRunFlag m_flag{1};
  CRunContext m_ctx{m_host, m_clock, m_settings, m_buffers, m_flag};
  std::unique_ptr<CItemRun> m_run;
};

// The tests that hold for both forms of a pass.
class DeletionFormTest : public DeletionTest, public ::testing::WithParamInterface<bool> {
 protected:
  bool TwoPass() const { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Forms, DeletionFormTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "TwoPass" : "SinglePass"; });

TEST_P(DeletionFormTest, DestinationOnlyFileGoesInThePhaseItsOptionChooses) {
  for (const int first : {0, 1}) {
    SCOPED_TRACE(first ? "before copying" : "after copying");
    const CTempDir base;
    SetRoots(base.Path());
    BuildTree(m_src, {{"keep.txt", "k", kOld}, {"new.txt", "n", kOld}});
    BuildTree(m_dst, {{"keep.txt", "k", kOld}, {"x.txt", "x", kOld}});
    m_item.m_prm.m_bDelDst = 1;
    m_item.m_prm.m_bDelDstFirst = first;

    ASSERT_EQ(Pass(TwoPass()), 1);
    EXPECT_EQ(TreeDiff(m_dst, {{"keep.txt", "k"}, {"new.txt", "n"}}), "");
    const std::vector<std::string> lines = LogLines();
    const int deleted = Find(lines, "    ※ 削除したﾌｧｲﾙ");
    const int copied = Find(lines, "    ｺﾋﾟｰしたﾌｧｲﾙ");
    ASSERT_GE(deleted, 1);
    ASSERT_GE(copied, 0);
    EXPECT_EQ(deleted < copied, first == 1);
    EXPECT_EQ(lines[deleted - 1], "");
    EXPECT_EQ(lines[deleted + 1], "        " + m_dst + "/./");
    EXPECT_EQ(lines[deleted + 2], DeletedLine("x.txt", kReasonDstFile));
    EXPECT_EQ(Count().m_nDeletedFiles, 1);
    EXPECT_EQ(Count().m_nCopiedFiles, 1);
    EXPECT_EQ(Count().m_nDeletedFolders, 0);
  }
}

TEST_P(DeletionFormTest, HiddenDestinationOnlyFileIsKeptAndSoIsItsFolder) {
  BuildTree(m_dst, {{".root-hidden", "h"}, {"old/.hidden", "h"}, {"old/b", "b"}});
  HoldSource(m_src);
  m_item.m_prm.m_bDelDst = 1;
  m_item.m_prm.m_nDelSkipAttr = 4;

  ASSERT_EQ(Pass(TwoPass()), 1);
  EXPECT_EQ(TreeDiff(m_dst, {{".root-hidden", "h"}, {"old/.hidden", "h"}}), "");
  EXPECT_EQ(Count().m_nDeletedFiles, 1);
  EXPECT_EQ(Count().m_nDeletedFolders, 0);
}

TEST_P(DeletionFormTest, DestinationOnlyFolderLosesItsFilesOneByOneThenGoesItself) {
  BuildTree(m_src, {{"a.txt", "a", kOld}});
  BuildTree(m_dst, {{"a.txt", "a", kOld}, {"old/a", "1", test::LocalUnixTime(2004, 5, 6, 7, 8, 9)}, {"old/b", "2", kOld}});
  m_item.m_prm.m_bDelDst = 1;
  m_item.m_prm.m_bConfirmDelete = 1;

  ASSERT_EQ(Pass(TwoPass()), 1);
  EXPECT_EQ(TreeDiff(m_dst, {{"a.txt", "a"}}), "");
  EXPECT_EQ(Count().m_nDeletedFiles, 2);
  EXPECT_EQ(Count().m_nDeletedFolders, 1);

  ASSERT_EQ(m_host.m_deletes.size(), 3u);
  const CDeleteQuestion& a = m_host.m_deletes[0];
  EXPECT_EQ(a.reason, kReasonDstFile);
  EXPECT_EQ(a.folder, m_dst + "/old/");
  EXPECT_EQ(a.name, "a");
  EXPECT_TRUE(a.isFile);
  EXPECT_EQ(a.time.Format("%Y/%m/%d %H:%M:%S"), "2004/05/06 07:08:09");
  EXPECT_EQ(m_host.m_deletes[1].name, "b");
  const CDeleteQuestion& folder = m_host.m_deletes[2];
  EXPECT_EQ(folder.reason, kReasonDstFolder);
  EXPECT_EQ(folder.folder, m_dst + "/./");
  EXPECT_EQ(folder.name, "old/");
  EXPECT_FALSE(folder.isFile);

  const std::vector<std::string> lines = LogLines();
  const int files = Find(lines, "        " + m_dst + "/old/");
  ASSERT_GE(files, 1);
  EXPECT_EQ(lines[files - 1], "    ※ 削除したﾌｧｲﾙ");
  EXPECT_EQ(lines[files + 1], DeletedLine("a", kReasonDstFile));
  EXPECT_EQ(lines[files + 2], DeletedLine("b", kReasonDstFile));
  const int folders = Find(lines, "        " + m_dst + "/./", files);
  ASSERT_GT(folders, files);
  EXPECT_EQ(lines[folders + 1], DeletedLine("old/", kReasonDstFolder));
}

TEST_P(DeletionFormTest, IgnoredFileKeepsItsDestinationOnlyFolder) {
  BuildTree(m_dst, {{"old/a", "1"}, {"old/keep.tmp", "t"}});
  HoldSource(m_src);
  m_item.m_prm.m_bDelDst = 1;

  ASSERT_EQ(Pass(TwoPass()), 1);
  EXPECT_EQ(TreeDiff(m_dst, {{"old/keep.tmp", "t"}}), "");
  EXPECT_EQ(Count().m_nDeletedFiles, 1);
  EXPECT_EQ(Count().m_nDeletedFolders, 0);
}

TEST_P(DeletionFormTest, SourceOnlyFolderIsCopiedOrDeletedFirst) {
  for (const int first : {0, 1}) {
    SCOPED_TRACE(first ? "source deleted first" : "source deleted after copying");
    const CTempDir base;
    SetRoots(base.Path());
    BuildTree(m_src, {{"top.txt", "t", kOld}, {"sub/f.txt", "f", kOld}, {"sub/deep/g.txt", "g", kOld}});
    BuildTree(m_dst, {{"top.txt", "t", kOld}});
    m_item.m_prm.m_bDelSrc = 1;
    m_item.m_prm.m_bDelSrcFirst = first;

    ASSERT_EQ(Pass(TwoPass()), 1);
    if (first) {
      EXPECT_EQ(TreeDiff(m_src, {{"top.txt", "t"}}), "");
      EXPECT_EQ(TreeDiff(m_dst, {{"top.txt", "t"}}), "");
      EXPECT_EQ(Count().m_nDeletedFiles, 2);
      EXPECT_EQ(Count().m_nDeletedFolders, 1);  // sub/ with deep/ inside
      EXPECT_EQ(Count().m_nCopiedFiles, 0);
      EXPECT_GE(Find(LogLines(), DeletedLine("sub/", kReasonSrcFolder)), 0);
    } else {
      const std::vector<CTreeRow> all = {{"top.txt", "t"}, {"sub/f.txt", "f"}, {"sub/deep/g.txt", "g"}};
      EXPECT_EQ(TreeDiff(m_src, all), "");
      EXPECT_EQ(TreeDiff(m_dst, all), "");
      EXPECT_EQ(Count().m_nDeletedFiles + Count().m_nDeletedFolders, 0);
      EXPECT_EQ(Count().m_nCopiedFiles, 2);
    }
  }
}

TEST_P(DeletionFormTest, SourceOnlyFilesGoButCopiedFilesAreNeverSourceOnly) {
  BuildTree(m_src, {{"both.txt", "b", kOld}, {"new.txt", "n", kOld}, {"gone.txt", "g", kOld}});
  BuildTree(m_dst, {{"both.txt", "b", kOld}});
  m_item.m_prm.m_bDelSrc = 1;
  m_item.m_strNoCopyMask = "gone.txt";  // not copied, so it exists in the source only

  ASSERT_EQ(Pass(TwoPass()), 1);
  EXPECT_EQ(TreeDiff(m_src, {{"both.txt", "b"}, {"new.txt", "n"}}), "");
  EXPECT_EQ(TreeDiff(m_dst, {{"both.txt", "b"}, {"new.txt", "n"}}), "");
  EXPECT_GE(Find(LogLines(), DeletedLine("gone.txt", kReasonSrcFile)), 0);
}

TEST_P(DeletionFormTest, TestRunListsAndCountsEverythingAndDeletesNothing) {
  BuildTree(m_src, {{"a.txt", "a", kOld}});
  BuildTree(m_dst, {{"a.txt", "a", kOld}, {"x.txt", "x"}, {"old/a", "1"}, {"old/b", "2"}});
  const std::vector<CTreeRow> before = ReadTree(m_dst);
  m_item.m_prm.m_bDelDst = 1;
  m_item.m_prm.m_bDiff = 1;
  m_ctx.m_bTest = true;

  ASSERT_EQ(Pass(TwoPass()), 1);
  EXPECT_EQ(DiffRows(before, ReadTree(m_dst)), "");
  EXPECT_EQ(Count().m_nDeletedFiles, 3);
  EXPECT_EQ(Count().m_nDeletedFolders, 1);
  const std::vector<std::string> lines = LogLines();
  for (const std::string& line : {DeletedLine("x.txt", kReasonDstFile), DeletedLine("a", kReasonDstFile),
                                  DeletedLine("b", kReasonDstFile), DeletedLine("old/", kReasonDstFolder)}) {
    EXPECT_EQ(Occurrences(lines, line), 1) << line;
  }
  EXPECT_TRUE(m_run->m_deletedPaths.empty());
}

TEST_F(DeletionTest, DeleteAnsweredNoForTheRunStopsEveryLaterDeletionSilently) {
  BuildTree(m_dst, {{"x.txt", "x"}, {"y.txt", "y"}, {"old/a", "1"}});
  HoldSource(m_src);
  m_item.m_prm.m_bDelDst = 1;
  m_item.m_prm.m_bConfirmDelete = 1;
  m_host.m_deleteAnswers.push_back({false, ERemember::kRun});

  ASSERT_EQ(Pass(), 1);
  EXPECT_EQ(m_host.m_deletes.size(), 1u);
  EXPECT_EQ(TreeDiff(m_dst, {{"x.txt", "x"}, {"y.txt", "y"}, {"old/a", "1"}}), "");
  EXPECT_EQ(Find(LogLines(), "    ※ 削除したﾌｧｲﾙ"), -1);
  EXPECT_EQ(Count(), CCopyCount());
  EXPECT_EQ(m_ctx.m_nDeleteDecision, 2);

  // A later item whose confirmation is off deletes nothing either.
  CTempDir second;
  CCopyDirInfo other = m_item;
  other.m_prm.m_bConfirmDelete = 0;
  other.m_strSrc = other.m_strSrcWork = second / "src";
  other.m_strDst = other.m_strDstWork = second / "dst";
  ::mkdir(other.m_strSrc.c_str(), 0755);
  ::mkdir(other.m_strDst.c_str(), 0755);
  BuildTree(other.m_strDst, {{"z.txt", "z"}});
  HoldSource(other.m_strSrc);
  ASSERT_EQ(Pass(other), 1);
  EXPECT_EQ(m_host.m_deletes.size(), 1u);
  EXPECT_EQ(TreeDiff(other.m_strDst, {{"z.txt", "z"}}), "");
  EXPECT_EQ(Find(LogLines(), "    ※ 削除したﾌｧｲﾙ"), -1);
}

TEST_F(DeletionTest, DeletionsAreRecordedForTheGenerationStoreOnTheDestinationSideOnly) {
  BuildTree(m_src, {{"s.txt", "s"}, {"keep/k", "k", kOld}});
  BuildTree(m_dst, {{"x.txt", "x"}, {"keep/k", "k", kOld}, {"keep/z", "z"}, {"old/a", "1"}});
  m_item.m_prm.m_bDelDst = 1;
  m_item.m_prm.m_bDelSrc = 1;
  m_item.m_prm.m_bDelSrcFirst = 1;
  m_item.m_prm.m_bDiff = 1;

  ASSERT_EQ(Pass(), 1);
  EXPECT_EQ(m_run->m_deletedPaths, (std::vector<std::string>{"x.txt", "keep/z", "old/a", "old"}));
  EXPECT_EQ(TreeDiff(m_src, {{"keep/k", "k"}}), "");  // s.txt was source-only before copying
}

TEST_F(DeletionTest, ResultLogInsideTheDestinationIsNeverDeleted) {
  m_logPath = m_dst + "/run.log";
  BuildTree(m_dst, {{"x.txt", "x"}});
  HoldSource(m_src);
  m_item.m_prm.m_bDelDst = 1;

  ASSERT_EQ(Pass(), 1);
  const std::vector<CTreeRow> left = ReadTree(m_dst);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].path, "run.log");
  const std::string log = ReadFileBytes(m_logPath);
  EXPECT_NE(log.find("x.txt（"), std::string::npos);
  EXPECT_EQ(log.find("run.log"), std::string::npos);
}

// --- Names that the copy changes ---------------------------------------------------

TEST_P(DeletionFormTest, UpperCaseCopiesAreNotDestinationOnlyNorTheirSourcesSourceOnly) {
  BuildTree(m_src, {{"a.txt", "a", kOld}, {"Mixed.Txt", "m", kOld}});
  BuildTree(m_dst, {{"Z.TXT", "z"}});
  m_item.m_prm.m_bUpper = 1;
  m_item.m_prm.m_bDelDst = 1;
  m_item.m_prm.m_bDelSrc = 1;

  ASSERT_EQ(Pass(TwoPass()), 1);
  EXPECT_EQ(TreeDiff(m_dst, {{"A.TXT", "a"}, {"MIXED.TXT", "m"}}), "");
  EXPECT_EQ(TreeDiff(m_src, {{"a.txt", "a"}, {"Mixed.Txt", "m"}}), "");
  EXPECT_EQ(Count().m_nDeletedFiles, 1);

  // The next run pairs the copies again: nothing to copy, nothing to delete.
  ASSERT_EQ(Pass(TwoPass()), 1);
  EXPECT_EQ(Count(), CCopyCount());
  EXPECT_EQ(TreeDiff(m_dst, {{"A.TXT", "a"}, {"MIXED.TXT", "m"}}), "");
}

TEST_P(DeletionFormTest, FlatCopyMirrorsTheDestinationRootOnceAfterTheTree) {
  BuildTree(m_src, {{"r.txt", "r", kNew}, {"a/x.txt", "x2", kNew}, {"b/y.txt", "y", kNew}});
  BuildTree(m_dst, {{"x.txt", "x1", kOld}, {"stale.txt", "s"}, {"old/z.txt", "z"}});
  m_item.m_prm.m_bFlat = 1;
  m_item.m_prm.m_bDelDst = 1;

  ASSERT_EQ(Pass(TwoPass()), 1);
  EXPECT_EQ(TreeDiff(m_dst, {{"r.txt", "r"}, {"x.txt", "x2"}, {"y.txt", "y"}}), "");
  EXPECT_EQ(Count().m_nDeletedFiles, 2);  // stale.txt and old/z.txt
  EXPECT_EQ(Count().m_nDeletedFolders, 1);
  const std::vector<std::string> lines = LogLines();
  const int stale = Find(lines, DeletedLine("stale.txt", kReasonDstFile));
  ASSERT_GE(stale, 0);
  // After every copy of the tree, under one header for the root.
  EXPECT_GT(stale, Find(lines, "             y.txt"));
  EXPECT_EQ(lines[stale - 1], "        " + m_dst + "/./");
  EXPECT_EQ(Occurrences(lines, "        " + m_dst + "/./"), 2);  // the root's files, then its folder
}

// --- Listings that cannot be trusted ------------------------------------------------

// Marks the read source folder rel (of the two-pass form) as one the scan could not list.
std::function<void(CItemRun&)> MarkSourceUnreadable(const std::string& rel) {
  return [rel](CItemRun& run) {
    CFolder* folder = &run.m_fldSrc;
    for (size_t start = 0; start <= rel.size();) {
      const size_t end = std::min(rel.find('/', start), rel.size());
      const int pos = folder->m_subFolders.Find(rel.substr(start, end - start));
      ASSERT_GE(pos, 0) << rel;
      folder = &folder->m_subFolders.GetAt(pos);
      start = end + 1;
    }
    folder->m_subFiles.RemoveAll();
    folder->m_subFolders.RemoveAll();
    folder->m_bUnreadable = 1;
    folder->m_bComplete = 0;
  };
}

TEST_F(DeletionTest, UnreadableSourceFolderWithholdsEveryDeletionBelowItsCounterpart) {
  BuildTree(m_src, {{"a/f.txt", "f", kOld}, {"a/deep/g.txt", "g", kOld}, {"b/k.txt", "k", kOld}});
  BuildTree(m_dst, {{"a/f.txt", "f", kOld}, {"a/x.txt", "x"}, {"a/gone/y.txt", "y"}, {"a/deep/g.txt", "g", kOld},
                    {"b/k.txt", "k", kOld}, {"b/stale.txt", "s"}});
  m_item.m_prm.m_bDelDst = 1;
  m_host.m_errorAnswers.push_back(EErrorAnswer::kContinue);

  ASSERT_EQ(Pass(true, MarkSourceUnreadable("a")), 1);
  EXPECT_EQ(TreeDiff(m_dst, {{"a/f.txt", "f"}, {"a/x.txt", "x"}, {"a/gone/y.txt", "y"}, {"a/deep/g.txt", "g"},
                             {"b/k.txt", "k"}}),
            "");
  ASSERT_EQ(m_host.m_errors.size(), 1u);
  EXPECT_EQ(m_host.m_errors[0], "フォルダを読み込めないため削除を中止しました\n" + m_src + "/a");
  EXPECT_EQ(Occurrences(LogLines(), "※ フォルダを読み込めないため削除を中止:" + m_src + "/a"), 1);
  EXPECT_EQ(Count().m_nDeletedFiles, 1);
  EXPECT_EQ(Count().m_nDeletedFolders, 0);
}

TEST_F(DeletionTest, UnreadableFolderAnsweredStopEndsTheItem) {
  BuildTree(m_src, {{"a/f.txt", "f", kOld}});
  BuildTree(m_dst, {{"a/x.txt", "x"}});
  m_item.m_prm.m_bDelDst = 1;
  m_host.m_errorAnswers.push_back(EErrorAnswer::kStop);

  EXPECT_EQ(Pass(true, MarkSourceUnreadable("a")), 0);
  EXPECT_EQ(TreeDiff(m_dst, {{"a/x.txt", "x"}}), "");
}

TEST_F(DeletionTest, UnreadableSourceFolderWithholdsTheFlatCopysDestinationDeletion) {
  BuildTree(m_src, {{"r.txt", "r", kOld}, {"a/x.txt", "x", kOld}});
  BuildTree(m_dst, {{"r.txt", "r", kOld}, {"x.txt", "x", kOld}, {"stale.txt", "s"}, {"old/z", "z"}});
  m_item.m_prm.m_bFlat = 1;
  m_item.m_prm.m_bDelDst = 1;

  ASSERT_EQ(Pass(true, MarkSourceUnreadable("a")), 1);
  EXPECT_EQ(TreeDiff(m_dst, {{"r.txt", "r"}, {"x.txt", "x"}, {"stale.txt", "s"}, {"old/z", "z"}}), "");
  EXPECT_EQ(m_host.m_errors, std::vector<std::string>{"フォルダを読み込めないため削除を中止しました\n" + m_src + "/a"});
}

// The deletion steps as the pass calls them, with a destination folder that could not
// be listed: the source side is not deleted against it, nor below it.
TEST_F(DeletionTest, UnreadableDestinationFolderWithholdsSourceDeletionsBelowIt) {
  BuildTree(m_src, {{"top.txt", "t"}, {"a/f.txt", "f"}, {"a/sub/g.txt", "g"}, {"b/h.txt", "h"}});
  BuildTree(m_dst, {{"top.txt", "t"}});  // as its record below says
  m_item.m_prm.m_bDelSrc = 1;
  m_item.m_prm.m_bDelSrcFirst = 1;
  m_run = std::make_unique<CItemRun>(m_item, m_flag, m_host, m_clock);
  CItemRun& run = *m_run;
  run.m_pRun = &m_ctx;
  run.m_nDeleteDecision = 1;
  run.m_strFromPath = run.m_strFromWork = m_src;
  run.m_strToPath = run.m_strToWork = m_dst;
  ASSERT_EQ(ScanTree(run, run.m_fldSrc, {.path = m_src, .name = "src"}), 1);
  // The destination as its scan left it: top.txt, an unlistable a/, and no b/.
  CFolder& dst = run.m_fldDst;
  dst.SetNames(m_dst, "", "dst");
  dst.AddFile("top.txt", CFileInfo());
  CFolder& dstA = dst.m_subFolders.GetAt(dst.AddFolder("a", CFileInfo()));
  dstA.SetNames(m_dst + "/a", "a", "a");
  dstA.m_bUnreadable = 1;
  dstA.m_bComplete = 0;

  // Each level as the pass visits it, pairing sub-folders on the way down (with
  // placeholders, as source-only deletion asks).
  std::function<int(CFolder&, CFolder*)> visit = [&](CFolder& src, CFolder* other) {
    if (!DeleteOneSideFiles(run, kDeleteBeforeCopy, &src, other)) return 0;
    for (int i = 0; i < src.m_subFolders.GetCount(); ++i) {
      CFolder& sub = src.m_subFolders.GetAt(i);
      const int pos = FindOrAddFolder(*other, sub, sub.m_strRel, EIfAbsent::kAddPlaceholder);
      if (!visit(sub, &other->m_subFolders.GetAt(pos))) return 0;
    }
    return 1;
  };
  ASSERT_EQ(visit(run.m_fldSrc, &dst), 1);
  ASSERT_EQ(DeleteFolders(run), 1);

  // b/ is source-only below a readable root: it goes; nothing of a/ does.
  EXPECT_EQ(TreeDiff(m_src, {{"top.txt", "t"}, {"a/f.txt", "f"}, {"a/sub/g.txt", "g"}}), "");
  EXPECT_EQ(m_host.m_errors, std::vector<std::string>{"フォルダを読み込めないため削除を中止しました\n" + m_dst + "/a"});
  EXPECT_EQ(run.m_count.m_nDeletedFiles, 1);
  EXPECT_EQ(run.m_count.m_nDeletedFolders, 1);
}

struct CRootCase {
  const char* name;
  bool reverse;
  bool delDst, delSrc;
  bool fromMissing;      // the folder the run reads from is not there at all
  const char* expected;  // the withheld-deletion prompt's first line, or "" when the deletion happens
};

void PrintTo(const CRootCase& c, std::ostream* os) { *os << c.name; }

class DeletionRootTest : public DeletionTest, public ::testing::WithParamInterface<CRootCase> {};

const CRootCase kRootCases[] = {
    // An unmounted backup: a reverse run must not mirror its absence into the source.
    {"ReverseFromMissingBackup", true, true, false, true, "フォルダを読み込めないため削除を中止しました"},
    {"ReverseFromEmptyBackup", true, true, false, false, "対になるフォルダが空のため削除を中止しました"},
    // Deleting source-only files first against an empty destination would empty the source.
    {"SourceOnlyAgainstEmptyDestination", false, false, true, false, "対になるフォルダが空のため削除を中止しました"},
    // A source that is not there (removed after the validation) leaves the destination alone.
    {"MissingSource", false, true, false, true, "フォルダを読み込めないため削除を中止しました"},
    // An empty source (an unmounted mount point) never empties the backup: a backup is
    // emptied by deleting it, never by mirroring nothing.
    {"EmptySourceNeverEmptiesTheBackup", false, true, false, false, "対になるフォルダが空のため削除を中止しました"},
};

INSTANTIATE_TEST_SUITE_P(Roots, DeletionRootTest, ::testing::ValuesIn(kRootCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(DeletionRootTest, AnEmptyOrMissingOtherRootNeverEmptiesTheSource) {
  const CRootCase& c = GetParam();
  // The side the run reads from is empty or missing; the other holds files.
  const std::string& from = c.reverse ? m_dst : m_src;
  const std::string& to = c.reverse ? m_src : m_dst;
  if (c.fromMissing) ::rmdir(from.c_str());
  const std::string empty = c.delSrc ? to : from;
  const std::string full = c.delSrc ? from : to;
  BuildTree(full, {{"f.txt", "f"}, {"sub/g.txt", "g"}});
  m_ctx.m_bReverse = c.reverse;
  m_item.m_prm.m_bDelDst = c.delDst;
  m_item.m_prm.m_bDelSrc = c.delSrc;
  m_item.m_prm.m_bDelSrcFirst = 1;
  m_item.m_prm.m_bOnlyExist = c.delSrc;  // nothing is copied into the empty side

  ASSERT_EQ(Pass(), 1);
  if (*c.expected) {
    EXPECT_EQ(TreeDiff(full, {{"f.txt", "f"}, {"sub/g.txt", "g"}}), "");
    EXPECT_EQ(m_host.m_errors, std::vector<std::string>{std::string(c.expected) + "\n" + empty});
    EXPECT_EQ(Count().m_nDeletedFiles + Count().m_nDeletedFolders, 0);
  } else {
    EXPECT_EQ(TreeDiff(full, {}), "");
    EXPECT_TRUE(m_host.m_errors.empty());
    EXPECT_EQ(Count().m_nDeletedFiles, 2);
    EXPECT_EQ(Count().m_nDeletedFolders, 1);
  }
}

// A real folder that may not be listed, in both forms of a pass: as a user without
// privileges, the source's a/ cannot be read.
TEST_P(DeletionFormTest, SourceFolderThatCannotBeListedOnDisk) {
  const bool twoPass = TwoPass();
  test::RunUnprivileged(m_dir, [&](const std::string& work) {
    SetRoots(work);
    BuildTree(m_src, {{"a/f.txt", "f", kOld}, {"b/k.txt", "k", kOld}});
    BuildTree(m_dst, {{"a/f.txt", "f", kOld}, {"a/x.txt", "x"}, {"a/old/y", "y"}, {"b/k.txt", "k", kOld},
                      {"b/stale", "s"}});
    ASSERT_EQ(::chmod((m_src + "/a").c_str(), 0), 0);
    m_item.m_prm.m_bDelDst = 1;
    m_item.m_prm.m_nErrorMode = 2;  // go on without asking

    EXPECT_EQ(Pass(twoPass), 1);
    ::chmod((m_src + "/a").c_str(), 0755);
    EXPECT_EQ(TreeDiff(m_dst, {{"a/f.txt", "f"}, {"a/x.txt", "x"}, {"a/old/y", "y"}, {"b/k.txt", "k"}}), "");
    EXPECT_EQ(Occurrences(LogLines(), "※ フォルダを読み込めないため削除を中止:" + m_src + "/a"), 1);
    EXPECT_EQ(Count().m_nDeletedFiles, 1);
  });
}

// --- The folder deletion ---------------------------------------------------------

// A sub-folder record of parent as the deletion finds it after the pass.
CFolder& AddRecord(CFolder& parent, const std::string& name, bool read, int32_t unmatched, int32_t complete,
                   int32_t peerPlaceholder = 0, int32_t placeholder = 0) {
  CFolder& folder = parent.m_subFolders.GetAt(parent.AddFolder(name, CFileInfo()));
  if (read) {
    const std::string rel = parent.m_strRel.empty() ? name : parent.m_strRel + "/" + name;
    folder.SetNames(parent.m_strPath + "/" + name, rel, name);
  }
  folder.m_bUnmatched = unmatched;
  folder.m_bComplete = complete;
  folder.m_bPeerPlaceholder = peerPlaceholder;
  folder.m_bPlaceholder = placeholder;
  return folder;
}

TEST_F(DeletionTest, FolderTreeDeletesOnlyOneSidedFoldersReadInFull) {
  BuildTree(m_dst, {{"one/f", ""}, {"two/f", ""}, {"three/inner/f", ""}, {"four/f", ""}, {"five/f", ""},
                    {"six/f", ""}, {"seven/x/f", ""}, {"eight/y/f", ""}});
  m_item.m_prm.m_bDelDst = 1;
  HoldSource(m_src);
  m_run = std::make_unique<CItemRun>(m_item, m_flag, m_host, m_clock);
  CItemRun& run = *m_run;
  run.m_pRun = &m_ctx;
  run.m_nDeleteDecision = 1;
  run.m_strToWork = m_dst;
  run.m_strFromWork = m_src;
  run.m_log.Open(m_logPath, true, false, m_clock);
  CFolder& top = run.m_fldDst;
  top.SetNames(m_dst, "", "dst");  // one-sided and complete itself, but the top stays
  AddRecord(top, "one", true, 1, 1);                 // destination only
  AddRecord(top, "two", true, 0, 1, 1);              // its counterpart is a placeholder
  AddRecord(AddRecord(top, "three", true, 0, 1), "inner", true, 1, 1);  // matched; inner is not
  AddRecord(top, "four", false, 1, 1);               // named by the listing, never read itself
  AddRecord(top, "five", true, 1, 1);                // below a source folder that could not be read
  AddRecord(top, "six", true, 0, 1, 0, 1);           // a placeholder stands for nothing on disk
  AddRecord(AddRecord(top, "seven", true, 1, 1), "x", true, 1, 0);  // x kept something back
  AddRecord(AddRecord(top, "eight", true, 1, 1), "y", true, 1, 1);  // goes whole
  run.m_deletion.m_blindDst.push_back("five");

  ASSERT_EQ(DeleteFolders(run), 1);
  run.m_log.Close();
  EXPECT_EQ(TreeDiff(m_dst, {{"three/", ""}, {"four/f", ""}, {"five/f", ""}, {"six/f", ""}, {"seven/x/f", ""}}), "");
  EXPECT_EQ(run.m_count.m_nDeletedFolders, 4);
  const std::vector<std::string> lines = LogLines();
  EXPECT_EQ(Find(lines, DeletedLine("y/", kReasonDstFolder)), -1);  // with eight/, not on its own
  EXPECT_GE(Find(lines, DeletedLine("eight/", kReasonDstFolder)), 0);
  EXPECT_GE(Find(lines, "        " + m_dst + "/three/"), 0);
  EXPECT_EQ(top.m_bComplete, 0);
}

// --- One entry ---------------------------------------------------------------------

struct CFailureCase {
  const char* name;
  int32_t errorMode;
  std::vector<EErrorAnswer> answers;
  int result;
  bool deleted;
  size_t asked;
};

void PrintTo(const CFailureCase& c, std::ostream* os) { *os << c.name; }

class DeleteOneEntryFailureTest : public DeletionTest, public ::testing::WithParamInterface<CFailureCase> {};

// A failure answered "continue" leaves the entry where it is: not deleted, and counted
// as a failure rather than a deletion.
const CFailureCase kFailureCases[] = {
    {"RetryThenContinue", 1, {EErrorAnswer::kRetry, EErrorAnswer::kContinue}, 1, false, 2},
    {"Stop", 1, {EErrorAnswer::kStop}, 0, false, 1},
    {"PolicySkip", 2, {}, 1, false, 0},
    {"PolicyStop", 3, {}, 0, false, 0},
};

INSTANTIATE_TEST_SUITE_P(Answers, DeleteOneEntryFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(DeleteOneEntryFailureTest, FailureGoesThroughTheErrorPolicy) {
  const CFailureCase& c = GetParam();
  m_item.m_prm.m_nErrorMode = c.errorMode;
  m_item.m_prm.m_bDiff = 1;
  for (const EErrorAnswer answer : c.answers) m_host.m_errorAnswers.push_back(answer);
  HoldSource(m_src);
  m_run = std::make_unique<CItemRun>(m_item, m_flag, m_host, m_clock);
  m_run->m_pRun = &m_ctx;
  m_run->m_nDeleteDecision = 1;
  m_run->m_strFromWork = m_src;
  m_run->m_log.Open(m_logPath, true, false, m_clock);

  CDeleteEntry entry;
  entry.base = m_dst;
  entry.rel = "sub";
  entry.name = "missing.txt";  // listed once, gone since: the deletion fails
  entry.record = true;
  bool first = true;
  bool deleted = !c.deleted;
  EXPECT_EQ(DeleteOneEntry(*m_run, entry, first, deleted), c.result);
  m_run->m_log.Close();
  EXPECT_EQ(deleted, c.deleted);
  EXPECT_EQ(m_host.m_errors.size(), c.asked);
  for (const std::string& prompt : m_host.m_errors) {
    EXPECT_EQ(prompt.rfind("削除できません\n" + m_dst + "/sub/missing.txt\n", 0), 0u) << prompt;
  }
  EXPECT_EQ(m_run->m_count.m_nDeletedFiles, 0);
  EXPECT_EQ(m_run->m_count.m_nFailed, c.result);
  EXPECT_TRUE(m_run->m_deletedPaths.empty());
  const std::string log = ReadFileBytes(m_logPath);
  EXPECT_NE(log.find("※ 削除できません:" + m_dst + "/sub/missing.txt\r\n"), std::string::npos);
}

TEST_F(DeletionTest, SuccessfulDeletionIsRecordedOnlyWhenAsked) {
  BuildTree(m_dst, {{"sub/a", "a"}, {"sub/b", "b"}});
  HoldSource(m_src);
  m_item.m_prm.m_bDiff = 1;
  m_run = std::make_unique<CItemRun>(m_item, m_flag, m_host, m_clock);
  m_run->m_pRun = &m_ctx;
  m_run->m_nDeleteDecision = 1;
  m_run->m_strFromWork = m_src;
  CDeleteEntry entry;
  entry.base = m_dst;
  entry.rel = "sub";
  bool first = true;
  bool deleted = false;
  for (const bool record : {true, false}) {
    entry.name = record ? "a" : "b";
    entry.record = record;
    ASSERT_EQ(DeleteOneEntry(*m_run, entry, first, deleted), 1);
    EXPECT_TRUE(deleted);
  }
  EXPECT_EQ(m_run->m_deletedPaths, std::vector<std::string>{"sub/a"});
  EXPECT_EQ(TreeDiff(m_dst, {{"sub/", ""}}), "");
  EXPECT_FALSE(first);
}

}  // namespace
}  // namespace ostrivane
