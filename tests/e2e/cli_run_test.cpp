// ostrivane-cli run, driven as a script or a timer would drive it: documents made with
// the editing commands, real trees, no terminal, answers given by options.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "platform/file_ops.h"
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

// Gives the totals text exactly as the run prints it, for comparison as a whole. Overwritten files
// are a part of the copied ones, so Totals(2, 3, 1, 0, 1) means three files copied, one of them
// over an existing file. The count of skipped special files is fixed at 0, so this suits only
// trees without such files.
std::string Totals(int created, int copied, int overwritten, int deletedFolders, int deletedFiles, int failed = 0) {
  return "作成したフォルダ数：" + std::to_string(created) + "\n" + "コピーしたファイル数：" + std::to_string(copied) +
         "\n" + "うち上書きしたファイル数：" + std::to_string(overwritten) + "\n" + "削除したフォルダ数：" +
         std::to_string(deletedFolders) + "\n" + "削除したファイル数：" + std::to_string(deletedFiles) + "\n" +
         "失敗したファイル・フォルダ数：" + std::to_string(failed) + "\n" + "スキップした特殊ファイル数：0\n";
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Empties folder (made anew).
void ResetFolder(const std::string& folder) {
  // A failed ASSERT_TRUE returns from this helper only: the failure is recorded, but the calling
  // test goes on.
  ASSERT_TRUE(RemoveTreeSilently(folder)) << folder;
  ::mkdir(folder.c_str(), 0755);
}

class CliRunTest : public ::testing::Test, protected test::CCliWorkspace {
 protected:
  // m_tree is declared further down but is initialized before this body runs, as is the workspace
  // base that holds m_src. Each test gets a new fixture object and so starts with the full source
  // tree.
  CliRunTest() { test::BuildTree(m_src, m_tree); }
  using CCliWorkspace::Run;  // not the test framework's own Run
  // A document with one item from src to dst and the fields given.
  void MakeDocument(const std::vector<std::string>& fields = {}) { CCliWorkspace::MakeDocument(m_src, m_dst, fields); }

  // Three files in two folders, sub and sub/deep: a full copy into an empty destination therefore
  // gives Totals(2, 3, 0, 0, 0). The tests date their outdated copies 900000000, which makes these
  // files the newer ones.
  const std::vector<CTreeRow> m_tree = {
      {"a.txt", "alpha", 1000000000}, {"sub/b.txt", "bravo", 1000000000}, {"sub/deep/c.txt", "charlie", 1000000000}};
};

TEST_F(CliRunTest, ARunCopiesPrintsTheTotalsAndWhereTheLogIs) {
  MakeDocument();
  for (const char* form : {"", "--single-pass"}) {
    SCOPED_TRACE(form);
    // Without this the second form would find the first one's copies in place and have nothing to
    // count.
    ResetFolder(m_dir / "dst");
    // The empty form stands for no option at all; passed on as it is, it would reach the program
    // as an empty argument.
    const CProgramResult run = *form ? Run({form}) : Run();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, Totals(2, 3, 0, 0, 0));
    EXPECT_EQ(run.err, "log: " + m_dir / "home/osv@log.txt" + "\n");
    EXPECT_EQ(DiffRows(ReadTree(m_dir / "dst"), m_tree), "");
    EXPECT_TRUE(Contains(ReadFileBytes(m_dir / "home/osv@log.txt"), "コピーしたファイル数 ････････････････     3"));
  }
  // Nothing left to do.
  const CProgramResult again = Run({"--quiet"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, Totals(0, 0, 0, 0, 0));
}

TEST_F(CliRunTest, ATestRunChangesNothing) {
  test::BuildTree(m_dir / "dst", {{"a.txt", "old", 900000000}, {"only-here.txt", "x", 900000000}});
  MakeDocument({"m_bDelDst=1", "m_bConfirmOverwrite=0", "m_bConfirmDelete=0"});
  const auto src = ReadTree(m_dir / "src", true);
  const auto dst = ReadTree(m_dir / "dst", true);
  const CProgramResult run = Run({"--test"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The test run counts what a real run would do: a.txt is overwritten and only-here.txt deleted,
  // the same totals as the --yes case of ConfirmationsAreAnsweredByTheOptions.
  EXPECT_EQ(run.out, Totals(2, 3, 1, 0, 1));
  EXPECT_EQ(DiffRows(ReadTree(m_dir / "src", true), src), "");
  EXPECT_EQ(DiffRows(ReadTree(m_dir / "dst", true), dst), "");
}

TEST_F(CliRunTest, AReverseRunCopiesIntoTheSource) {
  test::BuildTree(m_dir / "dst", {{"new.txt", "from the destination", 1000000000}});
  MakeDocument();
  const CProgramResult run = Run({"--reverse"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Only new.txt is counted: the three files already in src are neither copied to dst nor deleted
  // for being absent there.
  EXPECT_EQ(run.out, Totals(0, 1, 0, 0, 0));
  EXPECT_EQ(ReadFileBytes(m_dir / "src/new.txt"), "from the destination");
  EXPECT_EQ(ReadTree(m_dir / "dst").size(), 1u);
}

TEST_F(CliRunTest, ConfirmationsAreAnsweredByTheOptions) {
  const struct {
    std::vector<std::string> options;
    // No option at all must give the same result as --no.
    bool yes;
  } cases[] = {{{}, false}, {{"--no"}, false}, {{"--yes"}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.yes ? "yes" : "no");
    ResetFolder(m_dir / "dst");
    test::BuildTree(m_dir / "dst", {{"a.txt", "old", 900000000}, {"only-here.txt", "x", 900000000}});
    MakeDocument({"m_bDelDst=1"});  // both confirmations on, as by default
    const CProgramResult run = Run(c.options);
    EXPECT_EQ(run.status, 0) << run.err;
    // On no, a.txt keeps its old contents, so two files are copied instead of three; the two
    // folders are made either way.
    EXPECT_EQ(run.out, c.yes ? Totals(2, 3, 1, 0, 1) : Totals(2, 2, 0, 0, 0));
    EXPECT_EQ(ReadFileBytes(m_dir / "dst/a.txt"), c.yes ? "alpha" : "old");
    EXPECT_EQ(::access((m_dir / "dst/only-here.txt").c_str(), F_OK) == 0, !c.yes);
    // Each question is shown once with its texts; the answer holds for the run.
    EXPECT_TRUE(Contains(run.err, "ファイル：a.txt\n  コピー元：" + m_dir / "src")) << run.err;
    // 1000000000 is 01:46:40 UTC, shown here nine hours ahead; the 5 bytes are "alpha".
    EXPECT_TRUE(Contains(run.err, "2001/09/09 10:46:40 (5 Byte)")) << run.err;
    EXPECT_TRUE(Contains(run.err, "上書きします\n  よろしいですか。")) << run.err;
    EXPECT_TRUE(Contains(run.err, "ファイルを削除します\n  よろしいですか。")) << run.err;
  }
  // The document from the last case is still there, so the status comes from giving both answers
  // at once.
  EXPECT_EQ(Cli({"run", m_doc, "--yes", "--no"}).status, 2);
}

TEST_F(CliRunTest, AFailedCopyIsSkippedOrStopsTheRunAsTheOptionSays) {
  // A folder stands where the copy of a.txt should go; the item asks on errors.
  test::BuildTree(m_dir / "dst", {{"a.txt/", ""}});
  MakeDocument();
  const CProgramResult skip = Run({"--on-error=skip"});
  EXPECT_EQ(skip.status, 3) << skip.err;  // the run went to its end, a file failed
  EXPECT_TRUE(Contains(skip.err, "エラーが発生しました。\n  コピーに失敗\n  " + m_dir / "src/a.txt")) << skip.err;
  EXPECT_TRUE(Contains(skip.err, "-> 処理を続行（次へ進む）")) << skip.err;
  EXPECT_EQ(ReadFileBytes(m_dir / "dst/sub/deep/c.txt"), "charlie");
  EXPECT_EQ(skip.out, Totals(2, 2, 0, 0, 0, 1));  // the skipped file is not counted

  // The skipping run has filled dst/sub, which would defeat the check below that the stopped run
  // never got that far.
  ResetFolder(m_dir / "dst");
  test::BuildTree(m_dir / "dst", {{"a.txt/", ""}});
  const CProgramResult stop = Run({"--on-error=stop"});
  EXPECT_EQ(stop.status, 1) << stop.err;
  // A stopped run prints no totals on standard output.
  EXPECT_EQ(stop.out, "");
  EXPECT_TRUE(Contains(stop.err, "-> 処理を中断する")) << stop.err;
  EXPECT_EQ(::access((m_dir / "dst/sub").c_str(), F_OK), -1);  // the run ended at a.txt
  EXPECT_TRUE(Contains(ReadFileBytes(m_dir / "home/osv@log.txt"), "※ コピーに失敗:" + m_dir / "src/a.txt"));
}

TEST_F(CliRunTest, AnItemWhosePolicyStopsEndsTheRunWithOne) {
  test::BuildTree(m_dir / "dst", {{"a.txt/", ""}});
  MakeDocument({"m_nErrorMode=3"});
  const CProgramResult run = Run({"--on-error=skip"});  // the item's own policy wins
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out, "");
  // The option only answers questions, and with this policy none is asked.
  EXPECT_FALSE(Contains(run.err, "エラーが発生しました。"));
}

TEST_F(CliRunTest, RunsRefusedBeforeTheyStart) {
  MakeDocument();
  const CProgramResult missing = Cli({"run", m_dir / "nothere.qvn"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_TRUE(Contains(missing.err, m_dir / "nothere.qvn")) << missing.err;

  ASSERT_EQ(Cli({"new", m_dir / "empty.qvn"}).status, 0);
  const CProgramResult empty = Cli({"run", m_dir / "empty.qvn"});
  EXPECT_EQ(empty.status, 2);
  EXPECT_EQ(empty.err, "[info] 設定されていません\n");

  // In turn: no document, an unknown value, an unknown option and a second document.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"run"}, {"run", m_doc, "--on-error=maybe"}, {"run", m_doc, "--frobnicate"}, {"run", m_doc, m_doc}}) {
    EXPECT_EQ(Cli(args).status, 2) << args.back();
  }
  // A source folder that is not there is created only on yes.
  ASSERT_EQ(Cli({"set", m_doc, "1", "m_strSrcDir=" + m_dir / "gone"}).status, 0);
  const CProgramResult gone = Run();
  EXPECT_EQ(gone.status, 2);
  EXPECT_TRUE(Contains(gone.err, "[question] 指定のコピー元フォルダにはアクセスできません")) << gone.err;
  EXPECT_EQ(::access((m_dir / "gone").c_str(), F_OK), -1);
  // Holds for the whole test: none of the refused runs copied anything.
  EXPECT_EQ(ReadTree(m_dir / "dst").size(), 0u);
}

}  // namespace
}  // namespace ostrivane
