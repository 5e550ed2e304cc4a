// Mirroring on real trees, run as the program runs a document (validation, the job
// runner, the copy pass and the deletions), and compared with an independent account
// of the result: rsync's mirror of the same starting trees where the item mirrors
// plainly, a table written by hand where masks and options leave entries alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "job/start_run.h"
#include "platform/work_folders.h"
#include "settings/app_settings.h"
#include "settings/document.h"
#include "support/as_other_user.h"
#include "support/fake_clock.h"
#include "support/recording_host.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/tree_builder.h"

namespace ostrivane {
namespace {

using test::BuildTree;
using test::CTempDir;
using test::CTreeRow;
using test::DiffRows;
using test::DiffTrees;
using test::ReadFileBytes;
using test::ReadTree;

constexpr std::time_t kT1 = 1100000000;
constexpr std::time_t kT2 = 1200000000;

constexpr char kWithheldUnreadable[] = "フォルダを読み込めないため削除を中止しました\n";

// rsync's full path, or "" when it is not installed.
std::string RsyncPath() {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = folder + "/rsync";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::string();
}

// Makes ref the mirror of from as `rsync -a --delete from/ ref/` makes it.
void RsyncMirror(const std::string& from, const std::string& ref) {
  const test::CProgramResult result = test::RunProgram(RsyncPath(), {"-a", "--delete", from + "/", ref + "/"});
  ASSERT_EQ(result.status, 0) << result.err;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// One document with one item from base/src to base/dst, its settings folder base/home,
// run in this process through the start of a run, as the command line runs it.
// Confirmations are off; dates are compared for any difference.
class CMirrorRunner {
 public:
  explicit CMirrorRunner(const std::string& base)
      : m_src(base + "/src"), m_dst(base + "/dst"), m_home(base + "/home"), m_settings(m_home) {
    for (const std::string& folder : {base, m_src, m_dst, m_home}) ::mkdir(folder.c_str(), 0755);
    m_settings.FileBuffSize = 64 * 1024;
    m_doc.OnNewDocument();
    m_doc.m_list.m_items.SetSize(1);
    CCopyDirInfo& item = Item();
    item.m_strSrcDir = m_src;
    item.m_strDstDir = m_dst;
    CCopyPrm& prm = item.m_prm;
    prm.m_nDateMode = 3;
    prm.m_bConfirmDelete = 0;
    prm.m_bConfirmOverwrite = 0;
    prm.m_bLogOpen = 0;
  }

  CCopyDirInfo& Item() { return m_doc.m_list.m_items.GetAt(0); }
  CCopyPrm& Prm() { return Item().m_prm; }

  EStartOutcome Run(bool twoPass, bool reverse = false, bool test = false) {
    CStartEnv env{.host = m_host, .settings = m_settings, .clock = m_clock, .runFlag = m_flag, .workFolders = m_work};
    CRunSnapshot snapshot = TakeRunSnapshot(m_doc);
    return StartRun(snapshot, CStartRequest{.test = test, .reverse = reverse, .progressBars = twoPass}, env).m_outcome;
  }

  // The totals of the last run's summary.
  CCopyCount Totals() const { return m_host.m_summaries.empty() ? CCopyCount() : m_host.m_summaries.back(); }
  std::string Log() const { return ReadFileBytes(m_home + "/" + Prm0().m_strLogName); }

  const std::string m_src, m_dst, m_home;
  test::CRecordingHost m_host;

 private:
  const CCopyPrm& Prm0() const { return m_doc.m_list.m_items.GetAt(0).m_prm; }

  CAppSettings m_settings;
  test::CFakeClock m_clock;
  CRunFlag m_flag{1};
  CWorkFolders m_work;
  CQuorvelinDoc m_doc;
};

CCopyCount Counts(int created, int copied, int overwritten, int deletedFiles, int deletedFolders) {
  return CCopyCount{created, copied, overwritten, deletedFiles, deletedFolders};
}

// A source and a destination that differ in every way a mirror must mend: newer and
// older files, files and folders on one side only at several depths, read-only files
// and folders, hidden names, an empty folder, a link.
const std::vector<CTreeRow> kSourceRows = {
    {"same.txt", "same", kT1},
    {"newer.txt", "new contents", kT2},
    {"older.txt", "source, older", kT1},
    {"added.txt", "added", kT1},
    {"readonly.txt", "kept read-only", kT1, 0444},
    {".hidden", "hidden in both", kT1},
    {"link", "same.txt", kT1, S_IFLNK},
    {"sub/a.txt", "a", kT1},
    {"sub/deep/b.txt", "b", kT2},
    {"empty/", "", 0, 0},
    {"nested/x/y/z.txt", "z", kT1},
};
const std::vector<CTreeRow> kDestinationRows = {
    {"same.txt", "same", kT1},
    {"newer.txt", "old", kT1},
    {"older.txt", "destination, newer", kT2},
    {"gone.txt", "destination only", kT1},
    {".hidden", "hidden in both", kT1},
    {".dot-only", "hidden, destination only", kT1},
    {"ro-only.txt", "read-only, destination only", kT1, 0444},
    {"sub/a.txt", "a", kT1},
    {"sub/stale.txt", "stale", kT1},
    {"sub/deep/b.txt", "old b", kT1},
    {"old/one", "1", kT1},
    {"old/two/three", "3", kT1},
    {"rofolder/f", "in a read-only folder", kT1},
    {"rofolder/", "", 0, S_IFDIR | 0555},
    {"nested/x/stale/q", "q", kT1},
};

class MirrorTest : public ::testing::TestWithParam<bool> {
 protected:
  bool TwoPass() const { return GetParam(); }
  void RequireRsync() {
    if (RsyncPath().empty()) GTEST_SKIP() << "rsync is not installed";
  }

  CTempDir m_dir;
};

INSTANTIATE_TEST_SUITE_P(Forms, MirrorTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "TwoPass" : "SinglePass"; });

TEST_P(MirrorTest, DestinationMirrorsTheSourceLikeRsyncDelete) {
  RequireRsync();
  CMirrorRunner runner(m_dir.Path());
  const std::string ref = m_dir / "ref";
  ::mkdir(ref.c_str(), 0755);
  BuildTree(runner.m_src, kSourceRows);
  BuildTree(runner.m_dst, kDestinationRows);
  BuildTree(ref, kDestinationRows);
  RsyncMirror(runner.m_src, ref);
  runner.Prm().m_bDelDst = 1;

  ASSERT_EQ(runner.Run(TwoPass()), EStartOutcome::kCompleted);
  EXPECT_EQ(DiffTrees(ref, runner.m_dst), "");
  EXPECT_EQ(DiffRows(kSourceRows, ReadTree(runner.m_src)), "");
  // (sub/deep/ and nested/x/y/ are new, empty/ is made too; old/ and rofolder/ go.)
  const CCopyCount first = runner.Totals();
  EXPECT_EQ(first.m_nDeletedFiles, 8);  // gone, .dot-only, ro-only, sub/stale, old/one, old/two/three, rofolder/f, q
  EXPECT_EQ(first.m_nDeletedFolders, 3);  // old/, rofolder/, nested/x/stale/

  // A mirror is stable: the next run finds nothing to do.
  ASSERT_EQ(runner.Run(TwoPass()), EStartOutcome::kCompleted);
  EXPECT_EQ(runner.Totals(), CCopyCount());
  EXPECT_EQ(DiffTrees(ref, runner.m_dst), "");
}

TEST_P(MirrorTest, ReverseRunMirrorsTheDestinationIntoTheSource) {
  RequireRsync();
  CMirrorRunner runner(m_dir.Path());
  const std::string ref = m_dir / "ref";
  ::mkdir(ref.c_str(), 0755);
  // The roles swap: the destination's tree is the one mirrored.
  BuildTree(runner.m_src, kDestinationRows);
  BuildTree(runner.m_dst, kSourceRows);
  BuildTree(ref, kDestinationRows);
  RsyncMirror(runner.m_dst, ref);
  runner.Prm().m_bDelDst = 1;

  ASSERT_EQ(runner.Run(TwoPass(), /*reverse=*/true), EStartOutcome::kCompleted);
  EXPECT_EQ(DiffTrees(ref, runner.m_src), "");
  EXPECT_EQ(DiffRows(kSourceRows, ReadTree(runner.m_dst)), "");
}

// What the selection texts and options leave out of the scan is never deleted on either
// side; what they only keep from being copied (files not to copy, files the copy masks do
// not name) is still seen, so a destination file of that kind that the source lacks goes.
TEST_P(MirrorTest, MasksAndOptionsProtectWhatTheyLeaveOut) {
  CMirrorRunner runner(m_dir.Path());
  BuildTree(runner.m_src, {{"top.txt", "root files are skipped", kT1},
                           {"d/a.txt", "a", kT1},
                           {"d/a.bak", "source version", kT2},
                           {"d/b.dat", "not named by the copy masks", kT1},
                           {"d/s.tmp", "ignored", kT1},
                           {"d/.h.txt", "hidden, not copied", kT1},
                           {"cache/c.txt", "ignored folder", kT1},
                           {"e/new.txt", "new", kT1}});
  BuildTree(runner.m_dst, {{"top-dst.txt", "root files are skipped", kT1},
                           {"d/a.bak", "destination version", kT1},
                           {"d/z.bak", "not to copy, destination only", kT1},
                           {"d/y.dat", "not named, destination only", kT1},
                           {"d/x.tmp", "ignored", kT1},
                           {"d/.dot", "hidden, kept", kT1},
                           {"d/old.txt", "destination only", kT1},
                           {"cache/keep.txt", "ignored folder", kT1},
                           {"gone/f.txt", "destination only", kT1},
                           {"gone/k.tmp", "ignored, keeps its folder", kT1},
                           {"gone2/f.txt", "destination only", kT1}});
  CCopyDirInfo& item = runner.Item();
  item.m_strCopyMask = "*.txt *.bak";
  item.m_strNoCopyMask = "*.bak";
  item.m_strIgnoreMask = "*.tmp cache/";
  CCopyPrm& prm = runner.Prm();
  prm.m_bSkipTopFiles = 1;
  prm.m_nCopySkipAttr = 4;
  prm.m_nDelSkipAttr = 4;
  prm.m_bDelDst = 1;

  ASSERT_EQ(runner.Run(TwoPass()), EStartOutcome::kCompleted);
  EXPECT_EQ(DiffRows({{"top-dst.txt", "root files are skipped", kT1},
                      {"d/a.txt", "a", kT1},
                      {"d/a.bak", "destination version", kT1},
                      {"d/x.tmp", "ignored", kT1},
                      {"d/.dot", "hidden, kept", kT1},
                      {"cache/keep.txt", "ignored folder", kT1},
                      {"gone/k.tmp", "ignored, keeps its folder", kT1},
                      {"e/new.txt", "new", kT1}},
                     ReadTree(runner.m_dst)),
            "");
  EXPECT_EQ(runner.Totals(), Counts(1, 2, 0, 5, 1));  // z.bak y.dat old.txt gone/f gone2/f; gone2/
}

TEST_P(MirrorTest, SourceOnlyFilesGoButCopiesOfThisRunStay) {
  for (const int first : {0, 1}) {
    SCOPED_TRACE(first ? "source deleted before copying" : "source deleted after copying");
    const CTempDir base;
    CMirrorRunner runner(base.Path());
    BuildTree(runner.m_src, {{"both.txt", "b", kT1},
                             {"new.txt", "n", kT1},
                             {"x.bak", "never copied", kT1},
                             {"onlysrc/f.txt", "f", kT1},
                             {"onlysrc/deeper/g.txt", "g", kT1}});
    BuildTree(runner.m_dst, {{"both.txt", "b", kT1}, {"dstonly.txt", "d", kT1}});
    runner.Item().m_strNoCopyMask = "*.bak";
    runner.Prm().m_bDelSrc = 1;
    runner.Prm().m_bDelSrcFirst = first;

    ASSERT_EQ(runner.Run(TwoPass()), EStartOutcome::kCompleted);
    if (first) {
      // The source mirrors the destination as it was: what it lacked is gone.
      EXPECT_EQ(DiffRows({{"both.txt", "b", kT1}}, ReadTree(runner.m_src)), "");
      EXPECT_EQ(DiffRows({{"both.txt", "b", kT1}, {"dstonly.txt", "d", kT1}}, ReadTree(runner.m_dst)), "");
      EXPECT_EQ(runner.Totals(), Counts(0, 0, 0, 4, 1));
    } else {
      const std::vector<CTreeRow> copied = {
          {"both.txt", "b", kT1}, {"new.txt", "n", kT1}, {"onlysrc/f.txt", "f", kT1}, {"onlysrc/deeper/g.txt", "g", kT1}};
      EXPECT_EQ(DiffRows(copied, ReadTree(runner.m_src)), "");
      std::vector<CTreeRow> dst = copied;
      dst.push_back({"dstonly.txt", "d", kT1});
      EXPECT_EQ(DiffRows(dst, ReadTree(runner.m_dst)), "");
      EXPECT_EQ(runner.Totals(), Counts(2, 3, 0, 1, 0));  // x.bak alone is source-only
    }
  }
}

TEST_P(MirrorTest, TestRunDeletesNothingButLogsAndCountsEveryDeletion) {
  CMirrorRunner runner(m_dir.Path());
  BuildTree(runner.m_src, kSourceRows);
  BuildTree(runner.m_dst, kDestinationRows);
  const std::vector<CTreeRow> before = ReadTree(runner.m_dst);
  runner.Prm().m_bDelDst = 1;

  ASSERT_EQ(runner.Run(TwoPass(), false, /*test=*/true), EStartOutcome::kCompleted);
  EXPECT_EQ(DiffRows(before, ReadTree(runner.m_dst)), "");
  EXPECT_EQ(DiffRows(kSourceRows, ReadTree(runner.m_src)), "");
  const CCopyCount counted = runner.Totals();
  // The real run deletes the same (see the rsync comparison above).
  EXPECT_EQ(counted.m_nDeletedFiles, 8);
  EXPECT_EQ(counted.m_nDeletedFolders, 3);
  const std::string log = runner.Log();
  for (const char* line : {"gone.txt（コピー先にのみ存在するファイルです）", "three（コピー先にのみ存在するファイルです）",
                           "old/（コピー先にのみ存在するフォルダです）", "rofolder/（コピー先にのみ存在するフォルダです）"}) {
    EXPECT_TRUE(Contains(log, std::string("             ") + line)) << line;
  }
}

// --- When a side cannot be read ----------------------------------------------------

TEST_P(MirrorTest, MissingBackupNeverEmptiesTheSourceInAReverseRun) {
  CMirrorRunner runner(m_dir.Path());
  ::rmdir(runner.m_dst.c_str());  // the backup disk is not mounted
  BuildTree(runner.m_src, kSourceRows);
  runner.Prm().m_bDelDst = 1;

  ASSERT_EQ(runner.Run(TwoPass(), /*reverse=*/true), EStartOutcome::kCompletedWithFailures);
  EXPECT_EQ(DiffRows(kSourceRows, ReadTree(runner.m_src)), "");
  EXPECT_EQ(runner.m_host.m_errors, std::vector<std::string>{kWithheldUnreadable + runner.m_dst});
  EXPECT_TRUE(Contains(runner.Log(), "※ フォルダを読み込めないため削除を中止:" + runner.m_dst + "\r\n"));
  EXPECT_EQ(runner.Totals().m_nDeletedFiles + runner.Totals().m_nDeletedFolders, 0);
}

TEST_P(MirrorTest, FoldersThatCannotBeListedAreNeverDeletedAgainst) {
  const bool twoPass = TwoPass();
  test::RunUnprivileged(m_dir, [twoPass](const std::string& work) {
    // The destination mirrors the source, but the source's a/ cannot be listed.
    {
      CMirrorRunner fresh(work + "/one");
      BuildTree(fresh.m_src, {{"a/f.txt", "f", kT1}, {"b/k.txt", "k", kT1}});
      BuildTree(fresh.m_dst, {{"a/f.txt", "f", kT1}, {"a/x.txt", "x", kT1}, {"a/old/y", "y", kT1},
                              {"b/k.txt", "k", kT1}, {"b/stale", "s", kT1}});
      ASSERT_EQ(::chmod((fresh.m_src + "/a").c_str(), 0), 0);
      fresh.Prm().m_bDelDst = 1;
      EXPECT_EQ(fresh.Run(twoPass), EStartOutcome::kCompletedWithFailures);
      ::chmod((fresh.m_src + "/a").c_str(), 0755);
      EXPECT_EQ(DiffRows({{"a/f.txt", "f", kT1}, {"a/x.txt", "x", kT1}, {"a/old/y", "y", kT1}, {"b/k.txt", "k", kT1}},
                         ReadTree(fresh.m_dst)),
                "");
      EXPECT_EQ(fresh.m_host.m_errors, std::vector<std::string>{kWithheldUnreadable + fresh.m_src + "/a"});
      EXPECT_TRUE(Contains(fresh.Log(), "※ フォルダを読み込めないため削除を中止:" + fresh.m_src + "/a\r\n"));
    }
    // Source-only files are deleted first, but the destination's b/ cannot be listed.
    {
      CMirrorRunner runner(work + "/two");
      BuildTree(runner.m_src, {{"keep.txt", "k", kT1}, {"b/f.txt", "f", kT1}, {"b/sub/g.txt", "g", kT1},
                               {"c/h.txt", "source only", kT1}});
      BuildTree(runner.m_dst, {{"keep.txt", "k", kT1}, {"b/f.txt", "f", kT1}});
      ASSERT_EQ(::chmod((runner.m_dst + "/b").c_str(), 0), 0);
      runner.Prm().m_bDelSrc = 1;
      runner.Prm().m_bDelSrcFirst = 1;
      runner.Prm().m_nErrorMode = 2;  // reported to the log, without a question
      EXPECT_EQ(runner.Run(twoPass), EStartOutcome::kCompletedWithFailures);
      ::chmod((runner.m_dst + "/b").c_str(), 0755);
      EXPECT_EQ(DiffRows({{"keep.txt", "k", kT1}, {"b/f.txt", "f", kT1}, {"b/sub/g.txt", "g", kT1}},
                         ReadTree(runner.m_src)),
                "");
      EXPECT_TRUE(runner.m_host.m_errors.empty());
      EXPECT_TRUE(Contains(runner.Log(), "※ フォルダを読み込めないため削除を中止:" + runner.m_dst + "/b\r\n"));
    }
    // A reverse run whose backup root cannot be listed leaves the source alone.
    {
      CMirrorRunner runner(work + "/three");
      BuildTree(runner.m_src, {{"precious.txt", "p", kT1}, {"docs/d.txt", "d", kT1}});
      BuildTree(runner.m_dst, {{"backup.txt", "b", kT1}});
      ASSERT_EQ(::chmod(runner.m_dst.c_str(), 0), 0);
      runner.Prm().m_bDelDst = 1;
      EXPECT_EQ(runner.Run(twoPass, /*reverse=*/true), EStartOutcome::kCompletedWithFailures);
      ::chmod(runner.m_dst.c_str(), 0755);
      EXPECT_EQ(DiffRows({{"precious.txt", "p", kT1}, {"docs/d.txt", "d", kT1}}, ReadTree(runner.m_src)), "");
      EXPECT_EQ(runner.m_host.m_errors, std::vector<std::string>{kWithheldUnreadable + runner.m_dst});
    }
  });
}

TEST_P(MirrorTest, AFileThatCannotBeDeletedGoesThroughTheErrorPolicy) {
  // A destination folder of another user, which the user running the item may not
  // write: its destination-only file cannot be unlinked.
  if (::geteuid() != 0) GTEST_SKIP() << "needs a folder that belongs to another user";
  const std::string locked = m_dir / "locked";
  ::mkdir(locked.c_str(), 0755);
  BuildTree(locked, {{"same.txt", "s", kT1}, {"x.txt", "cannot go", kT1}});
  const bool twoPass = TwoPass();
  test::RunUnprivileged(m_dir, [twoPass, &locked](const std::string& work) {
    for (const int32_t mode : {1, 3}) {
      SCOPED_TRACE(mode == 1 ? "asked" : "stop");
      CMirrorRunner runner(work + (mode == 1 ? "/ask" : "/stop"));
      BuildTree(runner.m_src, {{"same.txt", "s", kT1}});
      runner.Item().m_strDstDir = locked;
      runner.Prm().m_bDelDst = 1;
      runner.Prm().m_nErrorMode = mode;
      runner.m_host.m_errorAnswers = {EErrorAnswer::kRetry, EErrorAnswer::kContinue};
      const EStartOutcome outcome = runner.Run(twoPass);
      EXPECT_EQ(::access((locked + "/x.txt").c_str(), F_OK), 0);
      EXPECT_TRUE(Contains(runner.Log(), "※ 削除できません:" + locked + "/x.txt\r\n"));
      if (mode == 1) {
        EXPECT_EQ(outcome, EStartOutcome::kCompletedWithFailures);
        ASSERT_EQ(runner.m_host.m_errors.size(), 2u);  // asked again after the retry
        EXPECT_EQ(runner.m_host.m_errors[1].rfind("削除できません\n" + locked + "/x.txt\n", 0), 0u);
        // The file is still there: a failure, not a deletion.
        EXPECT_EQ(runner.Totals().m_nDeletedFiles, 0);
        EXPECT_EQ(runner.Totals().m_nFailed, 1);
      } else {
        EXPECT_EQ(outcome, EStartOutcome::kStopped);
        EXPECT_TRUE(runner.m_host.m_errors.empty());
      }
    }
  });
}

TEST_P(MirrorTest, ReadOnlyFilesAndFoldersAreDeletedLikeAnyOther) {
  const bool twoPass = TwoPass();
  test::RunUnprivileged(m_dir, [twoPass](const std::string& work) {
    CMirrorRunner runner(work);
    BuildTree(runner.m_src, {{"keepro/k", "k", kT1}});
    BuildTree(runner.m_dst, {{"ro.txt", "r", kT1, 0444},
                             {"rodir/f", "f", kT1, 0444},
                             {"rodir/", "", 0, S_IFDIR | 0555},
                             {"keepro/k", "k", kT1},
                             {"keepro/extra", "e", kT1, 0444},
                             {"keepro/", "", 0, S_IFDIR | 0555}});
    runner.Prm().m_bDelDst = 1;
    EXPECT_EQ(runner.Run(twoPass), EStartOutcome::kCompleted);
    EXPECT_TRUE(runner.m_host.m_errors.empty());
    // The read-only folder that stays keeps its bits.
    EXPECT_EQ(DiffRows({{"keepro/k", "k", kT1}, {"keepro/", "", 0, S_IFDIR | 0555}}, ReadTree(runner.m_dst)), "");
    EXPECT_EQ(runner.Totals(), Counts(0, 0, 0, 3, 1));
    ::chmod((runner.m_dst + "/keepro").c_str(), 0755);
  });
}

}  // namespace
}  // namespace ostrivane
