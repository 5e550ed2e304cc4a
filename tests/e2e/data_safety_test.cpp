// Runs of ostrivane-cli set up as an adversary would: copies that fail under
// source-only deletion, empty and missing sides, folders that overlap through links,
// links below the destination root, the program's own files inside the destination,
// test runs. Nothing may be lost, and no failure may be counted as success.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/cli_workspace.h"
#include "support/tree_builder.h"

namespace ostrivane {
namespace {

using test::CProgramResult;
using test::CTempDir;
using test::CTreeRow;
using test::DiffRows;
using test::ReadFileBytes;
using test::ReadTree;

constexpr std::time_t kT1 = 1000000000;
constexpr char kEmptySideLog[] = "※ 対になるフォルダが空のため削除を中止:";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

class DataSafetyTest : public ::testing::Test, protected test::CCliWorkspace {
 protected:
  using CCliWorkspace::Run;  // not the test framework's own Run
  // A document with one item from src to dst, no confirmations, errors skipped, and the
  // fields given.
  void MakeDocument(const std::string& src, const std::string& dst, const std::vector<std::string>& fields = {}) {
    std::vector<std::string> all = {"m_bConfirmOverwrite=0", "m_bConfirmDelete=0", "m_nErrorMode=2"};
    all.insert(all.end(), fields.begin(), fields.end());
    CCliWorkspace::MakeDocument(src, dst, all);
  }
  std::string Log() { return ReadFileBytes(m_dir / "home/osv@log.txt"); }
  // The value printed after label in the run's totals, or -1.
  static int Total(const CProgramResult& run, const std::string& label) {
    const size_t at = run.out.find(label);
    return at == std::string::npos ? -1 : std::stoi(run.out.substr(at + label.size()));
  }
};

// A source file whose copy failed is not in the destination: source-only deletion must
// keep it, and the failure is counted, not the copy.
TEST_F(DataSafetyTest, SourceOnlyDeletionKeepsAFileWhoseCopyFailed) {
  test::BuildTree(m_src, {{"a.txt", "alpha", kT1}, {"b.txt", "bravo", kT1}});
  test::BuildTree(m_dst, {{"a.txt/", ""}});  // a folder where the copy of a.txt must go
  MakeDocument(m_src, m_dst, {"m_bDelSrc=1"});
  const CProgramResult run = Run();
  EXPECT_EQ(ReadFileBytes(m_src + "/a.txt"), "alpha") << run.err;
  EXPECT_EQ(ReadFileBytes(m_dst + "/b.txt"), "bravo");
  EXPECT_EQ(Total(run, "コピーしたファイル数："), 1);
  EXPECT_EQ(Total(run, "失敗したファイル・フォルダ数："), 1);
  EXPECT_TRUE(Contains(Log(), "※ コピーに失敗:" + m_src + "/a.txt"));
}

// An empty or missing source never empties the backup it mirrors into; the user is
// told once, in the log and on standard error, and the withheld deletions make the
// exit status 3.
TEST_F(DataSafetyTest, AnEmptyOrMissingSourceNeverEmptiesTheDestination) {
  const std::vector<CTreeRow> backup = {{"a.txt", "alpha", kT1}, {"sub/b.txt", "bravo", kT1}};
  for (const bool missing : {false, true}) {
    SCOPED_TRACE(missing ? "missing, created by --create-missing" : "empty (an unmounted mount point)");
    const std::string src = m_dir / (missing ? "gone" : "src");
    test::BuildTree(m_dst, backup);
    MakeDocument(src, m_dst, {"m_bDelDst=1"});
    const CProgramResult run = Run({"--yes", "--create-missing"});
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_TRUE(Contains(run.err, kEmptySideLog + src)) << run.err;
    EXPECT_EQ(DiffRows(ReadTree(m_dst), backup), "");
    EXPECT_EQ(Total(run, "削除したファイル数："), 0);
    EXPECT_TRUE(Contains(Log(), kEmptySideLog + m_src.substr(0, 0) + src)) << Log();
  }
}

// Source-only deletion on a first run into an empty destination, with a source root
// that holds only folders: nothing is withheld or reported, and under error policy
// "stop" the run still goes to its end.
TEST_F(DataSafetyTest, AFirstRunWithSourceOnlyDeletionIsNotStopped) {
  test::BuildTree(m_src, {{"docs/a.txt", "alpha", kT1}, {"docs/deep/b.txt", "bravo", kT1}});
  MakeDocument(m_src, m_dst, {"m_bDelSrc=1", "m_nErrorMode=3"});
  const CProgramResult run = Run();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFileBytes(m_dst + "/docs/deep/b.txt"), "bravo");
  EXPECT_EQ(ReadFileBytes(m_src + "/docs/deep/b.txt"), "bravo");
  EXPECT_FALSE(Contains(Log(), kEmptySideLog));
}

// Overlaps are found by identity: a source reached through a link to the destination
// is refused, and so is a destination inside the source through a link. Nestings the
// outer scan never reaches stay allowed.
TEST_F(DataSafetyTest, FoldersThatOverlapThroughALinkAreRefused) {
  test::BuildTree(m_dst, {{"sub/keep.txt", "keep", kT1}});
  ASSERT_EQ(::symlink(m_dst.c_str(), (m_dir / "alias").c_str()), 0);
  MakeDocument(m_dir / "alias/sub", m_dst, {"m_bDelDst=1"});
  const CProgramResult inside = Run();
  EXPECT_EQ(inside.status, 2) << inside.err;
  EXPECT_EQ(ReadFileBytes(m_dst + "/sub/keep.txt"), "keep");

  test::BuildTree(m_src, {{"a.txt", "alpha", kT1}});
  ASSERT_EQ(::symlink(m_src.c_str(), (m_dir / "srclink").c_str()), 0);
  MakeDocument(m_src, m_dir / "srclink/archive");
  EXPECT_EQ(Run().status, 2);
  EXPECT_FALSE(Exists(m_src + "/archive/archive"));

  MakeDocument(m_src, m_src + "/archive", {"m_bSubFolders=0"});
  const CProgramResult flat = Run();
  EXPECT_EQ(flat.status, 0) << flat.err;
  EXPECT_EQ(ReadFileBytes(m_src + "/archive/a.txt"), "alpha");
}

// Nothing is written through a link that stands below the destination root where a
// folder should be; the folder is a failure and none of its files is tried or counted.
TEST_F(DataSafetyTest, NothingIsWrittenThroughALinkBelowTheDestinationRoot) {
  test::BuildTree(m_src, {{"a.txt", "alpha", kT1}, {"sub/f.txt", "f", kT1}, {"sub/deep/g.txt", "g", kT1}});
  const std::string outside = m_dir / "outside";
  ::mkdir(outside.c_str(), 0755);
  ASSERT_EQ(::symlink(outside.c_str(), (m_dst + "/sub").c_str()), 0);
  MakeDocument(m_src, m_dst);
  const CProgramResult run = Run();
  EXPECT_EQ(DiffRows(ReadTree(outside), {}), "") << run.err;
  EXPECT_EQ(ReadFileBytes(m_dst + "/a.txt"), "alpha");
  EXPECT_EQ(Total(run, "作成したフォルダ数："), 0);
  EXPECT_EQ(Total(run, "コピーしたファイル数："), 1);
  EXPECT_EQ(Total(run, "失敗したファイル・フォルダ数："), 1);
  EXPECT_TRUE(Contains(Log(), "※ フォルダの作成に失敗:" + m_dst + "/sub"));
}

// The move-aside folder and the result log kept inside a mirrored destination, and an
// aside file left by a killed run: never copied, deleted or counted; the aside file
// goes with a log line.
TEST_F(DataSafetyTest, TheProgramsOwnFilesInTheDestinationSurviveMirroring) {
  test::BuildTree(m_src, {{"a.txt", "new", kT1 + 100}});
  test::BuildTree(m_dst, {{"a.txt", "old", kT1}, {"B3#@_a.txt", "half", kT1}});
  MakeDocument(m_src, m_dst,
               {"m_bDelDst=1", "m_nOverwriteMode=3", "m_strMoveDir=" + m_dst + "/previous", "m_nLogPlace=3",
                "m_strLogDir=" + m_dst});
  std::string firstLog;
  for (int pass = 0; pass < 2; ++pass) {
    const CProgramResult run = Run();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Total(run, "削除したファイル数："), 0) << run.out;
    EXPECT_EQ(Total(run, "削除したフォルダ数："), 0) << run.out;
    if (pass == 0) firstLog = ReadFileBytes(m_dst + "/osv@log.txt");
  }
  EXPECT_EQ(ReadFileBytes(m_dst + "/a.txt"), "new");
  EXPECT_EQ(ReadFileBytes(m_dst + "/previous/a.txt"), "old");
  EXPECT_TRUE(Exists(m_dst + "/osv@log.txt"));
  EXPECT_FALSE(Exists(m_dst + "/B3#@_a.txt"));
  EXPECT_FALSE(Exists(m_src + "/previous"));
  EXPECT_TRUE(Contains(firstLog, "※ 中断されたコピーの残りを削除:" + m_dst + "/B3#@_a.txt")) << firstLog;
}

// An aside file whose own name is missing may hold the only copy of a file that a
// killed in-place overwrite was rewriting, its source gone since: it stays, mirroring
// or not, until its own name holds a file again.
TEST_F(DataSafetyTest, AnAsideFileWhoseOwnNameIsMissingIsKept) {
  test::BuildTree(m_src, {{"a.txt", "alpha", kT1}});
  test::BuildTree(m_dst, {{"B5#@_gone.txt", "the previous file", kT1}});
  MakeDocument(m_src, m_dst, {"m_bDelDst=1"});
  for (int pass = 0; pass < 2; ++pass) {
    const CProgramResult run = Run();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Total(run, "削除したファイル数："), 0) << run.out;
  }
  EXPECT_EQ(ReadFileBytes(m_dst + "/B5#@_gone.txt"), "the previous file");
  EXPECT_FALSE(Contains(Log(), "中断されたコピーの残り"));
}

// A destination root that is a link: the test run sees what the real run does.
TEST_F(DataSafetyTest, ATestRunThroughALinkedRootShowsWhatTheRunDoes) {
  test::BuildTree(m_src, {{"a.txt", "alpha", kT1}});
  test::BuildTree(m_dst, {{"a.txt", "alpha", kT1}, {"stale.txt", "x", kT1}});
  const std::string link = m_dir / "dstlink";
  ASSERT_EQ(::symlink(m_dst.c_str(), link.c_str()), 0);
  MakeDocument(m_src, link, {"m_bDelDst=1"});
  const CProgramResult test = Run({"--test"});
  EXPECT_EQ(test.status, 0) << test.err;
  EXPECT_TRUE(Exists(m_dst + "/stale.txt"));
  const CProgramResult real = Run();
  EXPECT_EQ(real.status, 0) << real.err;
  EXPECT_FALSE(Exists(m_dst + "/stale.txt"));
  EXPECT_EQ(test.out, real.out);
  EXPECT_EQ(Total(real, "削除したファイル数："), 1);
}

// A log folder that is a link is a folder: nothing is asked, and the log is there.
TEST_F(DataSafetyTest, ALogFolderThatIsALinkIsUsedWithoutAQuestion) {
  test::BuildTree(m_src, {{"a.txt", "alpha", kT1}});
  const std::string logs = m_dir / "logs";
  ::mkdir(logs.c_str(), 0755);
  ASSERT_EQ(::symlink(logs.c_str(), (m_dir / "loglink").c_str()), 0);
  MakeDocument(m_src, m_dst, {"m_nLogPlace=3", "m_strLogDir=" + m_dir / "loglink"});
  const CProgramResult run = Run({"--no"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(Contains(run.err, "ログ出力用のフォルダが存在しません"));
  EXPECT_TRUE(Exists(logs + "/osv@log.txt"));
}

// A test run creates nothing: a missing source stays missing, even with --yes and
// --create-missing; the deletions withheld against it make the exit status 3.
TEST_F(DataSafetyTest, ATestRunCreatesNothing) {
  const std::string src = m_dir / "missing";
  test::BuildTree(m_dst, {{"a.txt", "alpha", kT1}});
  MakeDocument(src, m_dst, {"m_bDelDst=1"});
  const CProgramResult run = Run({"--test", "--yes", "--create-missing"});
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_FALSE(Exists(src));
  EXPECT_TRUE(Exists(m_dst + "/a.txt"));
  EXPECT_EQ(Total(run, "削除したファイル数："), 0);
}

// Folders keep their modification times, as cp -a and rsync -a keep them.
TEST_F(DataSafetyTest, FoldersKeepTheirModificationTimes) {
  test::BuildTree(m_src, {{"sub/deep/a.txt", "alpha", kT1}});
  test::BuildTree(m_src, {{"sub/deep/", "", kT1 + 50}, {"sub/", "", kT1 + 60}});
  MakeDocument(m_src, m_dst);
  const CProgramResult run = Run();
  EXPECT_EQ(run.status, 0) << run.err;
  struct stat deep{}, sub{};
  ASSERT_EQ(::stat((m_dst + "/sub/deep").c_str(), &deep), 0);
  ASSERT_EQ(::stat((m_dst + "/sub").c_str(), &sub), 0);
  EXPECT_EQ(deep.st_mtime, kT1 + 50);
  EXPECT_EQ(sub.st_mtime, kT1 + 60);
}

}  // namespace
}  // namespace ostrivane
