// ostrivane-cli run as a scheduler sees it (cron, a systemd timer): no terminal, every
// question answered by the options, and whether the run went well told by the exit
// status, by what it prints on standard error and by the JSON summary.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/file_ops.h"
#include "support/as_other_user.h"
#include "support/cli_workspace.h"
#include "support/file_checks.h"
#include "support/json_reader.h"
#include "support/tree_builder.h"

namespace ostrivane {
namespace {

using test::CJsonValue;
using test::CProgramResult;
using test::CTreeRow;
using test::Exists;
using test::ReadFileBytes;

constexpr std::time_t kT1 = 1000000000;  // 2001/09/09
constexpr std::time_t kT2 = 1100000000;  // newer

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The number after label in the totals.
int Total(const std::string& totals, const std::string& label) {
  const size_t at = totals.find(label);
  return at == std::string::npos ? -1 : std::atoi(totals.c_str() + at + label.size());
}

CJsonValue ParsedJson(const std::string& out) {
  CJsonValue value;
  std::string error;
  EXPECT_TRUE(test::ParseJson(out, value, error)) << error << "\n" << out;
  // One object on one line, and nothing else.
  EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
  return value;
}

class CliScheduleTest : public ::testing::Test, protected test::CCliWorkspace {
 protected:
  CliScheduleTest() { test::BuildTree(m_src, m_tree); }
  using CCliWorkspace::Run;
  void MakeDocument(const std::vector<std::string>& fields = {}) { CCliWorkspace::MakeDocument(m_src, m_dst, fields); }
  // Adds a second item from src2 to dst2 with fields.
  void AddItem(const std::string& src, const std::string& dst, const std::vector<std::string>& fields) {
    std::vector<std::string> add = {"add", m_doc, "--src", src, "--dst", dst};
    for (const std::string& field : fields) add.insert(add.end(), {"--set", field});
    const CProgramResult added = Cli(add);
    ASSERT_EQ(added.status, 0) << added.err;
  }
  // A folder stands where the copy of a.txt should go: its copy fails.
  void BlockA() { test::BuildTree(m_dst, {{"a.txt/", ""}}); }
  // Makes folder anew, holding rows.
  static void Fresh(const std::string& folder, const std::vector<CTreeRow>& rows = {}) {
    ASSERT_TRUE(RemoveTreeSilently(folder));
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0) << folder;
    test::BuildTree(folder, rows);
  }

  const std::vector<CTreeRow> m_tree = {
      {"a.txt", "alpha", kT1}, {"sub/b.txt", "bravo", kT1}, {"sub/deep/c.txt", "charlie", kT1}};
  const std::string m_log = m_home + "/osv@log.txt";
  const std::string m_failedA = "※ コピーに失敗:" + m_src + "/a.txt\n";
};

// 0 when everything was done; 3 when a file failed and was passed over; 1 when the
// item's policy stops at the failure; 2 when nothing ran.
TEST_F(CliScheduleTest, EachOutcomeHasItsOwnExitStatus) {
  const struct {
    const char* name;
    bool block;
    std::vector<std::string> fields;
    int status;
    bool totals;  // the totals on standard output
  } cases[] = {
      {"done", false, {}, 0, true},
      {"skipped failure", true, {"m_nErrorMode=2"}, 3, true},
      {"asked, answered skip", true, {}, 3, true},
      {"stop policy", true, {"m_nErrorMode=3"}, 1, false},
      {"missing source", false, {"m_strSrcDir=" + m_dir / "gone"}, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh(m_dst);
    if (c.block) BlockA();
    MakeDocument(c.fields);
    const CProgramResult run = Run({"--on-error=skip"});
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(!run.out.empty(), c.totals) << run.out;
    // A failure's line is on standard error under every policy, as in the log.
    EXPECT_EQ(Contains(run.err, m_failedA), c.block) << run.err;
    if (c.totals) {
      EXPECT_EQ(Total(run.out, "失敗したファイル・フォルダ数："), c.block ? 1 : 0) << run.out;
    }
    if (c.status == 3) {
      EXPECT_TRUE(Contains(run.err, "ostrivane-cli: the run went to its end, but 1 file or folder failed and was "
                                    "passed over\n"))
          << run.err;
      EXPECT_EQ(ReadFileBytes(m_dst + "/sub/deep/c.txt"), "charlie");
    }
  }
}

// As root every file can be read: the part that needs a file that cannot be read runs
// as an unprivileged user.
TEST_F(CliScheduleTest, AFileThatCannotBeReadGivesStatusThree) {
  test::RunUnprivileged(m_dir, [](const std::string&) {
    test::CCliWorkspace space;  // its own, made by the user running this
    test::BuildTree(space.m_src, {{"a.txt", "alpha", kT1}, {"secret.txt", "s", kT1, 0200}, {"z.txt", "z", kT1}});
    space.MakeDocument(space.m_src, space.m_dst, {"m_nErrorMode=2"});
    const CProgramResult run = space.Run();
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_TRUE(Contains(run.err, "※ コピーに失敗:" + space.m_src + "/secret.txt\n")) << run.err;
    EXPECT_EQ(ReadFileBytes(space.m_dst + "/z.txt"), "z");
  });
}

// A stop says why, on which item, at which file, and what was done until then; the
// error policy, an error question answered stop and an item that cannot go on each
// give their reason.
TEST_F(CliScheduleTest, EveryStopExplainsItself) {
  const std::string second = m_dir / "src2";
  Fresh(second, {{"x.txt", "x", kT1}});
  const struct {
    const char* name;
    std::vector<std::string> fields;
    std::vector<std::string> options;
    std::string reason;
  } cases[] = {
      {"policy", {"m_nErrorMode=3"}, {}, "a failure, and the item's error policy is to stop at the first one"},
      {"answer", {}, {"--on-error=stop"}, "a failure, and the error question was answered 処理を中断する"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(RemoveTreeSilently(m_dir / "dst2"));
    Fresh(m_dst);
    BlockA();
    // The first item copies x.txt; the second stops at a.txt.
    CCliWorkspace::MakeDocument(second, m_dir / "dst2", {});
    AddItem(m_src, m_dst, c.fields);
    const CProgramResult run = Run(c.options);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, "");
    const std::string explanation = "ostrivane-cli: the run stopped on item 2 of 2 (" + m_src + " → " + m_dst +
                                    "): " + c.reason + "\n  at: ※ コピーに失敗:" + m_src + "/a.txt\n      ";
    EXPECT_TRUE(Contains(run.err, explanation)) << run.err;
    EXPECT_TRUE(Contains(run.err, "  done until then:\n    作成したフォルダ数：0\n    コピーしたファイル数：1\n"))
        << run.err;
  }
  // A log folder that is not there and may not be made: the item cannot go on.
  MakeDocument({"m_nLogPlace=3", "m_strLogDir=" + m_dir / "logs"});
  const CProgramResult run = Run();
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_TRUE(Contains(run.err, "作業を中止します")) << run.err;
  EXPECT_TRUE(Contains(run.err, "ostrivane-cli: the run stopped on item 1 of 1 (" + m_src + " → " + m_dst +
                                    "): the item could not go on (the message above says why)\n"))
      << run.err;
}

// SIGTERM to a running run: it stops at its next file and says so. The run is held
// mid-way without any timer: its standard error is a pipe of one page that the test
// reads only up to the first failure, and the failures' lines are long, so the run
// blocks on its output until the signal is sent.
TEST_F(CliScheduleTest, SigtermStopsARunningRunWhichSaysWhereItWas) {
  Fresh(m_src);
  const std::string deep = std::string(200, 'd') + "/" + std::string(200, 'e') + "/" + std::string(200, 'f');
  std::vector<CTreeRow> src, dst;
  for (int i = 0; i < 40; ++i) {
    const std::string name = deep + "/file" + std::to_string(100 + i) + ".txt";
    src.push_back({name, "x", kT1});
    dst.push_back({name + "/", ""});  // a folder where the copy should go
  }
  test::BuildTree(m_src, src);
  test::BuildTree(m_dst, dst);
  MakeDocument({"m_nErrorMode=2"});
  test::CRunningProgram run(test::CliProgramPath(), {"run", m_doc, "--summary=json"}, {{"OSTRIVANE_HOME", m_home}}, "",
                            4096);
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.WaitForErr("※ コピーに失敗:"));
  run.Signal(SIGTERM);
  const CProgramResult result = run.Finish();
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_TRUE(Contains(result.err, "ostrivane-cli: the run stopped on item 1 of 1 (" + m_src + " → " + m_dst +
                                       "): SIGTERM was received\n  at: " + m_src + "/" + deep + "/file1"))
      << result.err;
  const CJsonValue json = ParsedJson(result.out);
  EXPECT_EQ(json["status"].number, 1);
  EXPECT_EQ(json["outcome"].text, "stopped");
  EXPECT_EQ(json["stop"]["reason"].text, "signal");
  EXPECT_EQ(json["stop"]["signal"].text, "SIGTERM");
  EXPECT_EQ(json["stop"]["item"].number, 1);
  EXPECT_EQ(json["stop"]["at"].text.rfind(m_src + "/" + deep + "/file1", 0), 0u) << json["stop"]["at"].text;
  EXPECT_EQ(json["items"][0]["outcome"].text, "stopped");
  // Stopped before the end: not every file failed yet.
  EXPECT_GE(json["totals"]["failed"].number, 1);
  EXPECT_LT(json["totals"]["failed"].number, 40);
  EXPECT_EQ(json["failures"]["count"].number, json["totals"]["failed"].number);
}

// --create-missing answers the questions whether a missing folder is to be made;
// --yes does not, and without either the answer is no.
TEST_F(CliScheduleTest, OnlyCreateMissingMakesAMissingFolder) {
  const std::string gone = m_dir / "gone", logs = m_dir / "logs";
  const struct {
    const char* name;
    std::vector<std::string> fields;
    std::string folder;
    std::vector<std::string> options;
    int status;
  } cases[] = {
      {"source, no option", {"m_strSrcDir=" + gone}, gone, {}, 2},
      {"source, --yes", {"m_strSrcDir=" + gone}, gone, {"--yes"}, 2},
      {"source, --create-missing", {"m_strSrcDir=" + gone}, gone, {"--create-missing"}, 0},
      {"log folder, --yes", {"m_nLogPlace=3", "m_strLogDir=" + logs}, logs, {"--yes"}, 1},
      {"log folder, --create-missing", {"m_nLogPlace=3", "m_strLogDir=" + logs}, logs, {"--create-missing"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(RemoveTreeSilently(c.folder));
    MakeDocument(c.fields);
    const CProgramResult run = Run(c.options);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(Exists(c.folder), c.status == 0);
    EXPECT_TRUE(Contains(run.err, c.status == 0 ? "-> はい (--create-missing)" : "-> いいえ (no --create-missing)"))
        << run.err;
  }
}

// Confirmations answered no without a terminal are counted: without --no the run says
// how many files it left as they were. Every question is answered on its own, so a
// later item whose confirmations are off still overwrites and deletes.
TEST_F(CliScheduleTest, FilesLeftByAnsweringNoAreCountedAndPointedOut) {
  const std::string src2 = m_dir / "src2", dst2 = m_dir / "dst2";
  const std::string message =
      "ostrivane-cli: 3 files or folders were left as they were (2 not overwritten, 1 not deleted): without a "
      "terminal the confirmations were answered no; --yes would have changed them\n";
  const struct {
    std::vector<std::string> options;
    bool pointedOut, changed;
  } cases[] = {{{}, true, false}, {{"--no"}, false, false}, {{"--yes"}, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "default" : c.options[0]);
    Fresh(m_dst, {{"a.txt", "old", kT1 - 100}, {"sub/b.txt", "old", kT1 - 100}, {"extra.txt", "x", kT1}});
    Fresh(src2, {{"n.txt", "new", kT2}});
    Fresh(dst2, {{"n.txt", "old", kT1}, {"gone.txt", "g", kT1}});
    MakeDocument({"m_bDelDst=1"});  // confirmations on, as by default
    AddItem(src2, dst2, {"m_bDelDst=1", "m_bConfirmOverwrite=0", "m_bConfirmDelete=0"});
    const CProgramResult run = Run(c.options);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Contains(run.err, message), c.pointedOut) << run.err;
    EXPECT_EQ(ReadFileBytes(m_dst + "/a.txt"), c.changed ? "alpha" : "old");
    EXPECT_EQ(Exists(m_dst + "/extra.txt"), !c.changed);
    // The second item asks nothing and does its work whatever the first was answered.
    EXPECT_EQ(ReadFileBytes(dst2 + "/n.txt"), "new");
    EXPECT_FALSE(Exists(dst2 + "/gone.txt"));
  }
}

// --summary=json: one object on standard output with the totals, the failures and the
// entries passed over with their lines, each item's result and log, and the status.
TEST_F(CliScheduleTest, TheJsonSummaryTellsEverythingAMonitorNeeds) {
  BlockA();
  test::BuildTree(m_src, {{"pipe", "", 0, S_IFIFO | 0644}});
  const std::string src2 = m_dir / "src2";
  Fresh(src2, {{"x.txt", "x", kT1}});
  MakeDocument({"m_nErrorMode=2"});
  AddItem(src2, m_dir / "dst2", {"m_bLog=0"});
  const CProgramResult run = Run({"--summary=json"});
  EXPECT_EQ(run.status, 3) << run.err;
  const CJsonValue json = ParsedJson(run.out);
  EXPECT_EQ(json["status"].number, 3);
  EXPECT_EQ(json["outcome"].text, "completed_with_failures");
  EXPECT_TRUE(json["stop"].IsNull());
  const CJsonValue& totals = json["totals"];
  EXPECT_EQ(totals["created_folders"].number, 2);
  EXPECT_EQ(totals["copied_files"].number, 3);
  EXPECT_EQ(totals["failed"].number, 1);
  EXPECT_EQ(totals["skipped"].number, 1);
  EXPECT_EQ(json["failures"]["count"].number, 1);
  EXPECT_EQ(json["failures"]["lines"][0].text.rfind(m_failedA, 0), 0u) << json["failures"]["lines"][0].text;
  EXPECT_EQ(json["skipped"]["lines"][0].text, "※ 特殊ファイルのため対象外:" + m_src + "/pipe");
  EXPECT_EQ(json["left_as_they_were"]["not_overwritten"].number, 0);
  ASSERT_EQ(json["items"].items.size(), 2u);
  const CJsonValue& first = json["items"][0];
  EXPECT_EQ(first["number"].number, 1);
  EXPECT_EQ(first["source"].text, m_src);
  EXPECT_EQ(first["destination"].text, m_dst);
  EXPECT_EQ(first["outcome"].text, "completed");
  EXPECT_EQ(first["totals"]["copied_files"].number, 2);
  EXPECT_EQ(first["log"].text, m_log);
  EXPECT_EQ(json["items"][1]["totals"]["copied_files"].number, 1);
  EXPECT_TRUE(json["items"][1]["log"].IsNull());

  // A stop: the reason and the items that never ran.
  MakeDocument({"m_nErrorMode=3"});
  AddItem(src2, m_dir / "dst2", {});
  const CProgramResult stopped = Run({"--summary=json"});
  EXPECT_EQ(stopped.status, 1) << stopped.err;
  const CJsonValue stop = ParsedJson(stopped.out);
  EXPECT_EQ(stop["outcome"].text, "stopped");
  EXPECT_EQ(stop["stop"]["reason"].text, "error_policy");
  EXPECT_EQ(stop["stop"]["item"].number, 1);
  EXPECT_EQ(stop["stop"]["at"].text.rfind(m_failedA, 0), 0u);
  EXPECT_EQ(stop["items"][0]["outcome"].text, "stopped");
  EXPECT_EQ(stop["items"][1]["outcome"].text, "not_run");
  EXPECT_TRUE(stop["items"][1]["totals"].IsNull());

  // Refused: a document that cannot be read is said in the object too.
  const CProgramResult refused = Cli({"run", m_dir / "nothere.qvn", "--summary=json"});
  EXPECT_EQ(refused.status, 2);
  const CJsonValue refusal = ParsedJson(refused.out);
  EXPECT_EQ(refusal["status"].number, 2);
  EXPECT_EQ(refusal["outcome"].text, "refused");
  EXPECT_TRUE(refusal["totals"].IsNull());
  EXPECT_TRUE(Contains(refusal["messages"][0].text, m_dir / "nothere.qvn")) << refused.out;
}

// More failures than are printed: the first 20 lines, then how many more there were.
TEST_F(CliScheduleTest, ManyFailuresArePrintedUpToTwentyAndCounted) {
  Fresh(m_src);
  std::vector<CTreeRow> src, dst;
  for (int i = 0; i < 25; ++i) {
    const std::string name = "f" + std::to_string(100 + i);
    src.push_back({name, "x", kT1});
    dst.push_back({name + "/", ""});
  }
  test::BuildTree(m_src, src);
  test::BuildTree(m_dst, dst);
  MakeDocument();  // the error policy asks: the questions the option answers are shown as far as the lines
  const CProgramResult run = Run();
  EXPECT_EQ(run.status, 3);
  EXPECT_TRUE(Contains(run.err, "※ コピーに失敗:" + m_src + "/f119\n")) << run.err;
  EXPECT_FALSE(Contains(run.err, m_src + "/f120\n")) << run.err;
  EXPECT_TRUE(Contains(run.err, "… and 5 more\n")) << run.err;
  EXPECT_EQ(Total(run.out, "失敗したファイル・フォルダ数："), 25);
}

}  // namespace
}  // namespace ostrivane
