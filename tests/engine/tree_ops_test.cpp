/*
 * Checks how folder trees are read into records, deleted and copied, using real files below a
 * temporary folder. Each test builds a tree from rows, runs one of the tree functions, and then
 * compares the records or the disk, the error text and, where a notice is passed, the progress
 * counted by it. Deleting and copying answer 1 or 0 and leave their message in a string, which the
 * assertions print when a call fails unexpectedly. Tests about missing permissions run their body
 * through RunUnprivileged, because the superuser is not held back by mode bits.
 */
#include "engine/tree_ops.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "engine/copy_test_support.h"
#include "platform/system_error.h"
#include "support/as_other_user.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"
#include "support/tree_builder.h"

namespace ostrivane {
namespace {

using test::AsideNames;
using test::BuildTree;
using test::CFakeClock;
using test::CTempDir;
using test::CTreeRow;
using test::DiffTrees;
using test::Exists;
using test::LinkText;
using test::LStat;
using test::ReadFileBytes;
using test::ReadTree;
using test::RunUnprivileged;
using test::TestBuffers;
using test::WriteFileBytes;

// Two modification times 10000 seconds apart, so that a time kept from the source can be told from
// the time of a replaced file.
constexpr std::time_t kOld = 1086480000;
constexpr std::time_t kNew = 1086490000;

// A notice that counts what its progress bar was told.
class CCountingNotice final : public INotice {
 public:
  void SetSubText(const std::string&) override {}
  void StartProgress(int32_t low, int32_t high, int32_t positions) override {
    m_nLow = low;
    m_nHigh = high;
    m_nPositions = positions;
    ++m_nStarts;
  }
  void StepProgress() override { ++m_nSteps; }

  // The range starts at -1, which differs from the low value of 0 that the tests expect, so a
  // notice that was never started cannot pass for a started one.
  int32_t m_nLow = -1, m_nHigh = -1, m_nPositions = -1;
  int m_nStarts = 0, m_nSteps = 0;
};

// One row per record: "rel/name" with "/" after folders and "@" after links.
void RecordRows(const CFolder& folder, std::vector<std::string>& rows) {
  // The root has an empty m_strRel and gets no prefix, so its rows do not start with "/"; below
  // "sub" the file b.txt becomes "sub/b.txt".
  const std::string prefix = folder.m_strRel.empty() ? "" : folder.m_strRel + "/";
  for (int i = 0; i < folder.m_subFiles.GetCount(); ++i) {
    const COneFile& file = folder.m_subFiles.GetAt(i);
    rows.push_back(prefix + file.m_strName + (file.m_info.m_bLink ? "@" : ""));
  }
  for (int i = 0; i < folder.m_subFolders.GetCount(); ++i) {
    const CFolder& sub = folder.m_subFolders.GetAt(i);
    rows.push_back(prefix + sub.m_strName + "/");
    // The rows below a folder follow directly after its own row, so the list also pins the order
    // in which the records are stored.
    RecordRows(sub, rows);
  }
}

// Builds rows below root, which is made first.
void BuildAt(const std::string& root, const std::vector<CTreeRow>& rows) {
  // A failed ASSERT leaves only this helper: the tree is not built, but the calling test goes on.
  // mkdir makes a single level, so the parent must exist and root must not.
  ASSERT_EQ(::mkdir(root.c_str(), 0755), 0) << root;
  BuildTree(root, rows);
}

// True when the only difference of two trees is the entry path that the second holds.
bool OnlyExtraEntry(const std::string& diff, const std::string& path) {
  const std::string start = "only in b: " + path + " (";
  // The first line break must be the last character, which means exactly one line. For an empty
  // diff both sides of that comparison are npos, so it is the prefix test that rejects it.
  const bool only = diff.compare(0, start.size(), start) == 0 && diff.find('\n') == diff.size() - 1;
  if (!only) ADD_FAILURE() << diff;
  return only;
}

// Nine entries: six files or links and three folders. The link text is relative, so it also
// resolves within a copy of the tree.
const std::vector<CTreeRow> kTree = {
    {"a.txt", "A", kOld, 0644},
    {"ro.txt", "R", kNew, 0444},
    {"link", "sub/b.txt", kOld, S_IFLNK},
    {"empty/", ""},
    {"sub/b.txt", "BB", kNew, 0600},
    {"sub/deep/c.txt", "C", kOld, 0755},
    {"sub/deep/.hidden", "H", kNew},
};

TEST(ReadTreeRaw, ReadsEveryFileLinkAndFolderButNoFifo) {
  CTempDir dir;
  CFakeClock clock;
  std::vector<CTreeRow> rows = kTree;
  rows.push_back({"sub/fifo", "", 0, S_IFIFO});
  BuildTree(dir.Path(), rows);
  CFolder tree;
  // The FIFO does not make the read fail. It only clears m_bComplete of the folder that holds it,
  // while the parents stay complete.
  ASSERT_TRUE(ReadTreeRaw(tree, dir.Path(), "", "root", clock));
  std::vector<std::string> read;
  RecordRows(tree, read);
  // Within a folder the files come first, sorted by name, and then the subfolders; ".hidden" sorts
  // before "c.txt".
  const std::vector<std::string> expected = {"a.txt",    "link@",      "ro.txt",         "empty/",
                                             "sub/",     "sub/b.txt",  "sub/deep/",      "sub/deep/.hidden",
                                             "sub/deep/c.txt"};
  EXPECT_EQ(read, expected);
  EXPECT_EQ(tree.CountEntries(), 9);
  EXPECT_EQ(tree.m_strPath, dir.Path());
  EXPECT_EQ(tree.m_strName, "root");
  const CFolder& sub = tree.m_subFolders.GetAt(tree.m_subFolders.Find("sub"));
  EXPECT_EQ(sub.m_strPath, dir / "sub");
  EXPECT_EQ(sub.m_subFolders.GetAt(0).m_strRel, "sub/deep");
  EXPECT_EQ(sub.m_bComplete, 0);  // the FIFO was left out
  EXPECT_EQ(tree.m_bComplete, 1);
  const COneFile& b = sub.m_subFiles.GetAt(sub.m_subFiles.Find("b.txt"));
  EXPECT_EQ(b.m_info.m_nSize, 2u);
  EXPECT_EQ(b.m_info.m_nMode, 0600u);
  EXPECT_EQ(b.m_info.m_ftWrite, FileTimeFromUnix(kNew, 0));
}

TEST(ReadTreeRaw, AFolderThatCannotBeListedIsMarkedAndTheRestIsRead) {
  CTempDir dir;
  RunUnprivileged(dir, [](const std::string& work) {
    CFakeClock clock;
    BuildTree(work, {{"a.txt", "A"}, {"closed/x.txt", "X"}, {"open/y.txt", "Y"}});
    ASSERT_EQ(::chmod((work + "/closed").c_str(), 0), 0);
    CFolder tree;
    // The answer is false as soon as one folder cannot be listed, yet "open", which comes after
    // "closed", is still read.
    EXPECT_FALSE(ReadTreeRaw(tree, work, "", "own", clock));
    std::vector<std::string> read;
    RecordRows(tree, read);
    EXPECT_EQ(read, (std::vector<std::string>{"a.txt", "closed/", "open/", "open/y.txt"}));
    const CFolder& closed = tree.m_subFolders.GetAt(tree.m_subFolders.Find("closed"));
    EXPECT_EQ(closed.m_bUnreadable, 1);
    EXPECT_EQ(closed.m_bComplete, 0);
    EXPECT_EQ(tree.m_bUnreadable, 0);
    // Gives the folder its access back, so that the work folder can be cleared afterwards.
    ASSERT_EQ(::chmod((work + "/closed").c_str(), 0755), 0);
  });
}

TEST(DeleteTree, DeletesEverythingDepthFirstWithOneStepPerEntryAndNeverFollowsALink) {
  CTempDir dir;
  CFakeClock clock;
  BuildTree(dir.Path(), {{"outside/keep.txt", "K"}});
  BuildAt(dir / "tree", kTree);
  // The tenth entry. Following this link would delete keep.txt outside the tree.
  ASSERT_EQ(::symlink((dir / "outside").c_str(), (dir / "tree/sub/to-outside").c_str()), 0);
  CCountingNotice notice;
  std::string error;
  ASSERT_EQ(DeleteTree(&notice, dir / "tree", error, clock), 1) << error;
  EXPECT_FALSE(Exists(dir / "tree"));
  EXPECT_EQ(ReadFileBytes(dir / "outside/keep.txt"), "K");
  EXPECT_EQ(notice.m_nStarts, 1);
  EXPECT_EQ(notice.m_nLow, 0);
  EXPECT_EQ(notice.m_nHigh, 11);  // ten entries and the folder itself
  EXPECT_EQ(notice.m_nPositions, 30000);
  EXPECT_EQ(notice.m_nSteps, 11);

  // A link, also written with a trailing "/", goes as a link; a file as a file.
  ASSERT_EQ(::symlink((dir / "outside").c_str(), (dir / "link").c_str()), 0);
  // To the system "link/" names the folder behind the link, so this form could reach the contents
  // of "outside". Passing no notice is allowed.
  ASSERT_EQ(DeleteTree(nullptr, dir / "link/", error, clock), 1) << error;
  EXPECT_FALSE(Exists(dir / "link"));
  EXPECT_EQ(ReadFileBytes(dir / "outside/keep.txt"), "K");
  ASSERT_EQ(DeleteTree(nullptr, dir / "outside/keep.txt", error, clock), 1) << error;
  EXPECT_FALSE(Exists(dir / "outside/keep.txt"));

  EXPECT_EQ(DeleteTree(nullptr, dir / "missing", error, clock), 0);
  EXPECT_EQ(error, "削除ファイルが認識出来ません\n" + dir / "missing");
}

TEST(DeleteTree, ReadOnlyAndClosedFoldersGoToo) {
  CTempDir dir;
  RunUnprivileged(dir, [](const std::string& work) {
    CFakeClock clock;
    BuildTree(work, {{"tree/ro/x.txt", "X", 0, 0444}, {"tree/closed/deep/y.txt", "Y"}, {"tree/z.txt", "Z"}});
    ASSERT_EQ(::chmod((work + "/tree/ro").c_str(), 0555), 0);
    // Entries cannot be removed from a folder without write permission, and a folder of mode 0
    // cannot even be listed. The owner may change both modes, so the deletion is expected to
    // succeed.
    ASSERT_EQ(::chmod((work + "/tree/closed").c_str(), 0), 0);
    std::string error;
    ASSERT_EQ(DeleteTree(nullptr, work + "/tree", error, clock), 1) << error;
    EXPECT_FALSE(Exists(work + "/tree"));
  });
}

TEST(DeleteTree, TheFirstFailureStops) {
  CTempDir dir;
  CFakeClock clock;
  // A FIFO is nobody's file to delete: its folder cannot go.
  BuildTree(dir.Path(), {{"tree/a/fifo", "", 0, S_IFIFO}, {"tree/a/x.txt", "X"}, {"tree/b/y.txt", "Y"}});
  std::string error;
  // x.txt goes, the FIFO stays, and so removing "a" fails with ENOTEMPTY. What was deleted before
  // the failure is not restored.
  EXPECT_EQ(DeleteTree(nullptr, dir / "tree", error, clock), 0);
  EXPECT_EQ(error, SystemErrorText(ENOTEMPTY));
  EXPECT_TRUE(Exists(dir / "tree/a/fifo"));
  EXPECT_FALSE(Exists(dir / "tree/a/x.txt"));
  EXPECT_EQ(ReadFileBytes(dir / "tree/b/y.txt"), "Y");  // never reached
}

class CopyTreeTest : public ::testing::Test {
 protected:
  CTempDir m_dir;
  CFakeClock m_clock;
  CCopyBuffers m_buffers = TestBuffers(4096);
  // Reused by successive calls, so an expected text that names the current path also shows that
  // the message is not left over from an earlier call.
  std::string m_error;
};

TEST_F(CopyTreeTest, CopyFileByPathCopiesAFileOrLinkWithItsTimesAndReplacesAnExistingOne) {
  BuildTree(m_dir.Path(), {{"src/a.txt", "new", kOld, 0640}, {"src/link", "a.txt", kNew, S_IFLNK},
                           {"dst/a.txt", "previous", kNew}});
  ASSERT_EQ(CopyFileByPath(m_dir / "src/a.txt", m_dir / "dst/a.txt", m_error, m_buffers, m_clock), 1) << m_error;
  ASSERT_EQ(CopyFileByPath(m_dir / "src/a.txt", m_dir / "dst/b.txt", m_error, m_buffers, m_clock), 1) << m_error;
  ASSERT_EQ(CopyFileByPath(m_dir / "src/link", m_dir / "dst/link", m_error, m_buffers, m_clock), 1) << m_error;
  // b.txt has no counterpart in src and is the one permitted difference; its content and time are
  // therefore checked separately below.
  EXPECT_TRUE(OnlyExtraEntry(DiffTrees(m_dir / "src", m_dir / "dst"), "b.txt"));
  EXPECT_EQ(ReadFileBytes(m_dir / "dst/b.txt"), "new");
  EXPECT_EQ(LStat(m_dir / "dst/b.txt").st_mtime, kOld);
  EXPECT_EQ(LinkText(m_dir / "dst/link"), "a.txt");
  EXPECT_TRUE(AsideNames(m_dir / "dst").empty());
}

TEST_F(CopyTreeTest, CopyFileByPathNamesASourceItCannotFindOrThatIsNoFile) {
  BuildTree(m_dir.Path(), {{"folder/", ""}, {"fifo", "", 0, S_IFIFO}});
  EXPECT_EQ(CopyFileByPath(m_dir / "missing", m_dir / "dst", m_error, m_buffers, m_clock), 0);
  EXPECT_EQ(m_error, "ファイルにアクセス出来ません\n" + m_dir / "missing");
  // Three sources that exist but are no file. "folder/." reaches the folder by another spelling,
  // and the message repeats the path as it was given.
  for (const std::string& name : {std::string("folder"), std::string("folder/."), std::string("fifo")}) {
    EXPECT_EQ(CopyFileByPath(m_dir / name, m_dir / "dst", m_error, m_buffers, m_clock), 0);
    EXPECT_EQ(m_error, "アクセスしたファイルはファイル属性を持ちません\n" + m_dir / name);
  }
  EXPECT_FALSE(Exists(m_dir / "dst"));
}

TEST_F(CopyTreeTest, CopiesAWholeTreeLevelByLevelWithTimesAndLinks) {
  BuildAt(m_dir / "src", kTree);
  CCountingNotice notice;
  // "new" does not exist yet, so the missing parent of the destination has to be made as well.
  ASSERT_EQ(CopyTree(&notice, m_dir / "src", m_dir / "new/dst", m_error, m_buffers, m_clock), 1) << m_error;
  EXPECT_EQ(DiffTrees(m_dir / "src", m_dir / "new/dst"), "");
  // Nine entries of kTree and the top folder itself.
  EXPECT_EQ(notice.m_nHigh, 10);
  EXPECT_EQ(notice.m_nSteps, 10);
  EXPECT_EQ(notice.m_nPositions, 30000);

  // Into a tree that is there: files of the same path are replaced, the others stay.
  BuildAt(m_dir / "old", {{"a.txt", "previous", kNew}, {"sub/keep.txt", "K"}});
  // The a.txt already there is newer than the one copied (kNew against kOld) and is replaced all
  // the same: times do not decide here.
  ASSERT_EQ(CopyTree(nullptr, m_dir / "src", m_dir / "old", m_error, m_buffers, m_clock), 1) << m_error;
  EXPECT_TRUE(OnlyExtraEntry(DiffTrees(m_dir / "src", m_dir / "old"), "sub/keep.txt"));
  EXPECT_TRUE(AsideNames(m_dir / "old").empty());

  // One file: its folder is made.
  ASSERT_EQ(CopyTree(nullptr, m_dir / "src/sub/b.txt", m_dir / "one/two/b.txt", m_error, m_buffers, m_clock), 1)
      << m_error;
  EXPECT_EQ(ReadFileBytes(m_dir / "one/two/b.txt"), "BB");
}

TEST_F(CopyTreeTest, FailuresNameTheirPathAndStop) {
  EXPECT_EQ(CopyTree(nullptr, m_dir / "missing", m_dir / "dst", m_error, m_buffers, m_clock), 0);
  EXPECT_EQ(m_error, "コピー元ファイルが認識出来ません\n" + m_dir / "missing");

  // A file where a folder is to be made.
  BuildAt(m_dir / "src", {{"sub/x.txt", "X"}});
  BuildAt(m_dir / "dst", {{"sub", "a file"}});
  // "sub" cannot become a folder while a file has that name. The file is kept, and the message
  // joins the path with the system's text for ENOTDIR.
  EXPECT_EQ(CopyTree(nullptr, m_dir / "src", m_dir / "dst", m_error, m_buffers, m_clock), 0);
  EXPECT_EQ(m_error, "フォルダの作成に失敗\n" + m_dir / "dst/sub" + "\n" + SystemErrorText(ENOTDIR));
  EXPECT_EQ(ReadFileBytes(m_dir / "dst/sub"), "a file");
}

TEST_F(CopyTreeTest, ATreeWithAFolderThatCannotBeReadIsNotCopiedAtAll) {
  RunUnprivileged(m_dir, [](const std::string& work) {
    CFakeClock clock;
    CCopyBuffers buffers = TestBuffers(4096);
    std::string error;
    BuildTree(work, {{"src/a.txt", "A"}, {"src/closed/x.txt", "X"}});
    ASSERT_EQ(::chmod((work + "/src/closed").c_str(), 0), 0);
    EXPECT_EQ(CopyTree(nullptr, work + "/src", work + "/dst", error, buffers, clock), 0);
    EXPECT_EQ(error, "コピー元ファイルが認識出来ません\n" + work + "/src/closed");
    // The source has to be read in full before the destination is touched; otherwise a.txt could
    // already have been copied when "closed" fails. The error names the closed folder, not the
    // source that was passed.
    EXPECT_FALSE(Exists(work + "/dst"));
    ASSERT_EQ(::chmod((work + "/src/closed").c_str(), 0755), 0);
  });
}

}  // namespace
}  // namespace ostrivane
