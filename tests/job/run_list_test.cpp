// The job runner over whole lists: what it reports, in which order it calls the
// plug-ins, how a failing item ends the run, how consecutive items share a log file,
// which logs it opens afterwards, and that the one-pass and two-pass forms agree.
#include "job/run_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "job/job_fixture.h"

namespace ostrivane {
namespace {

using test::CJobFixture;
using test::CRecordingCompletion;
using test::CTreeRow;
using test::DiffRows;
using test::ReadTree;

class RunListTest : public ::testing::Test, public CJobFixture {
 protected:
  // The list-level reports in order: resets, count texts and the bar kinds 1, 3 and 4
  // (the engine's advances left out), each as one readable text.
  std::vector<std::string> ListReports() const {
    std::vector<std::string> out;
    for (const auto& p : m_host.m_progress) {
      if (p.count == "reset") {
        out.push_back("reset");
      } else if (p.count != "\x01") {
        out.push_back(p.count);
      } else if (p.kind != EProgressKind::kTexts && p.kind != EProgressKind::kAdvanceItemBar) {
        out.push_back(StrPrintf("kind %d %d/%d", static_cast<int>(p.kind), p.steps, p.total));
      }
    }
    return out;
  }
  static bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
  static size_t Find(const std::string& text, const std::string& part) { return text.find(part); }

  const std::vector<CTreeRow> m_tree = {
      {"a.txt", "alpha", 1000000000}, {"sub/b.txt", "bravo", 1000000000}, {"sub/deep/c.txt", "charlie", 1000000000}};
};

TEST_F(RunListTest, ReportsTheListAndEachItemInOrder) {
  Tree("src1", {{"a.txt", "1"}});
  Tree("src2", {{"x/b.txt", "2"}, {"x/c.txt", "3"}});
  AddItem("src1", "dst1");
  AddItem("src2", "dst2");
  ASSERT_EQ(RunJob(true), 1);
  const std::vector<std::string> single = {"kind 3 -1/2", "reset", "( 1 / 2 )", "kind 4 -1/-1", "kind 1 1/1",
                                           "reset", "( 2 / 2 )", "kind 4 -1/-1", "kind 1 1/1"};
  EXPECT_EQ(ListReports(), single);

  m_host.m_progress.clear();
  ASSERT_EQ(RunJob(false), 1);
  // The second pass gets a bar over every file and folder the first pass read: 1 file in
  // the first tree; a folder and two files in the second.
  const std::vector<std::string> twoPass = {
      "kind 3 -1/2",  "reset",       "( 1 / 2 )",   "kind 4 -1/-1", "kind 1 1/1",  "kind 1 50/1", "reset",
      "( 1 / 2 )",    "reset",       "( 2 / 2 )",   "kind 4 -1/-1", "kind 1 1/1",  "kind 1 50/3", "reset",
      "( 2 / 2 )"};
  EXPECT_EQ(ListReports(), twoPass);
  // Each pass tells which folders it works on.
  int directions = 0;
  for (const auto& p : m_host.m_progress) directions += p.source == m_dir / "src2" && p.destination == m_dir / "dst2";
  EXPECT_EQ(directions, 2);
}

TEST_F(RunListTest, PlugInsAreCalledAtTheirPointsInBothForms) {
  Tree("src", m_tree);
  AddItem("src", "dst");
  ASSERT_EQ(RunJob(true), 1);
  EXPECT_EQ(m_plugins.m_calls, (std::vector<std::string>{"start 1", "standby 1", "finish 1", "end 1/1"}));
  m_plugins.m_calls.clear();
  ASSERT_EQ(RunJob(false), 1);
  EXPECT_EQ(m_plugins.m_calls, (std::vector<std::string>{"standby 1", "start 1", "finish 1", "end 1/1"}));
}

TEST_F(RunListTest, AFailingItemEndsTheRunAndLaterItemsNeverRun) {
  Tree("src1", {{"one.txt", "1"}});
  Tree("src2", {{"two.txt", "2"}});
  Tree("src3", {{"three.txt", "3"}});
  // Item 2 meets a folder where its file should go and stops at the first failure.
  Tree("dst2", {{"two.txt/", ""}});
  AddItem("src1", "dst1", "log1.txt");
  AddItem("src2", "dst2", "log2.txt").m_prm.m_nErrorMode = 3;
  AddItem("src3", "dst3", "log3.txt");
  for (bool singlePass : {true, false}) {
    SCOPED_TRACE(singlePass ? "single pass" : "two passes");
    m_plugins.m_calls.clear();
    m_host.m_openedLogs.clear();
    EXPECT_EQ(RunJob(singlePass), 0);
    EXPECT_EQ(test::ReadFileBytes(m_dir / "dst1/one.txt"), "1");
    EXPECT_EQ(::access((m_dir / "dst3").c_str(), F_OK), -1);
    EXPECT_TRUE(m_host.m_summaries.empty());
    EXPECT_EQ(m_host.m_errors.size(), 0u);  // the policy answered, nobody was asked
    for (const char* call : {"start 3", "standby 3"}) {
      EXPECT_EQ(std::count(m_plugins.m_calls.begin(), m_plugins.m_calls.end(), call), 0) << call;
    }
    for (const char* call : {"end 1/3", "end 2/3", "end 3/3", "finish 2"}) {
      EXPECT_EQ(std::count(m_plugins.m_calls.begin(), m_plugins.m_calls.end(), call), 1) << call;
    }
    // The logs that were written are shown; item 3's never was.
    EXPECT_EQ(m_host.m_openedLogs, (std::vector<std::string>{"notepad|" + m_home + "/log1.txt",
                                                             "notepad|" + m_home + "/log2.txt"}));
    EXPECT_TRUE(Contains(LogText("log2.txt"), "※ コピーに失敗:" + m_dir / "src2/two.txt"));
    // Nothing of the run is left in the list.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(m_list.m_items.GetAt(i).m_strDst.empty());
  }
}

TEST_F(RunListTest, APlugInRefusingAStartEndsTheRunWithoutAMessage) {
  Tree("src", m_tree);
  AddItem("src", "dst1");
  AddItem("src", "dst2");
  m_plugins.m_nRefuseStart = 2;
  EXPECT_EQ(RunJob(true), 0);
  EXPECT_EQ(m_plugins.m_calls,
            (std::vector<std::string>{"start 1", "standby 1", "finish 1", "start 2", "finish 2", "end 1/2", "end 2/2"}));
  EXPECT_TRUE(m_host.m_messages.empty());
  EXPECT_TRUE(m_host.m_summaries.empty());
}

TEST_F(RunListTest, TheSummaryHasTheTotalsOfEveryItem) {
  Tree("src", m_tree);
  Tree("dst2", {{"a.txt", "old", 900000000}});
  AddItem("src", "dst1");
  AddItem("src", "dst2").m_prm.m_bConfirmOverwrite = 0;
  ASSERT_EQ(RunJob(true), 1);
  ASSERT_EQ(m_host.m_summaries.size(), 1u);
  const CCopyCount& totals = m_host.m_summaries[0];
  EXPECT_EQ(totals, m_totals);
  EXPECT_EQ(totals.m_nCopiedFiles, 6);
  EXPECT_EQ(totals.m_nOverwrittenFiles, 1);
  EXPECT_EQ(totals.m_nCreatedFolders, 4);  // sub and sub/deep in each destination
  EXPECT_TRUE(m_host.m_overwrites.empty());  // the item does not confirm
  EXPECT_EQ(DiffRows(ReadTree(m_dir / "dst2"), m_tree), "");
}

TEST_F(RunListTest, TheCompletionActionsFollowTheSummaryOfACompletedRunOnly) {
  Tree("src", m_tree);
  AddItem("src", "dst");
  m_list.m_bNetSend = 1;
  m_list.m_bSound = 1;
  m_list.m_strNetTo = "pc01";
  CRecordingCompletion completion;
  m_host.m_pCompletion = &completion;
  ASSERT_EQ(RunJob(true), 1);
  ASSERT_EQ(m_host.m_summaries.size(), 1u);
  EXPECT_EQ(completion.m_events, (std::vector<std::string>{"send pc01", "tune of 5"}));

  // A run that stops shows no summary, and nothing follows it.
  completion.m_events.clear();
  m_plugins.m_nRefuseStart = 1;
  EXPECT_EQ(RunJob(true), 0);
  EXPECT_TRUE(completion.m_events.empty());
  EXPECT_EQ(m_host.m_summaries.size(), 1u);
}

TEST_F(RunListTest, TheItemsSummaryLinesCloseItsLog) {
  Tree("src", m_tree);
  AddItem("src", "dst");
  ASSERT_EQ(RunJob(true), 1);
  const std::string log = LogText("osv@log.txt");
  const std::string expected = StrPrintf(
      "    -----------------------------\r\n"
      "      作成したフォルダ数 ･･････････････････ %5d\r\n"
      "      コピーしたファイル数 ････････････････ %5d\r\n"
      "          うち上書きしたファイル数 ････････(%5d)\r\n"
      "      削除したフォルダ数 ･･････････････････ %5d\r\n"
      "      削除したファイル数 ･･････････････････ %5d\r\n",
      2, 3, 0, 0, 0);
  ASSERT_GE(log.size(), expected.size());
  EXPECT_EQ(log.substr(log.size() - expected.size()), expected);
  EXPECT_EQ(log.rfind("--(1/1)", 0), 0u) << log;
}

TEST_F(RunListTest, ConsecutiveItemsWithOneLogShareTheFile) {
  Tree("src", m_tree);
  AddItem("src", "dst1", "shared.txt");
  AddItem("src", "dst2", "shared.txt");
  for (bool singlePass : {true, false}) {
    SCOPED_TRACE(singlePass ? "single pass" : "two passes");
    ASSERT_EQ(RunJob(singlePass), 1);
    const std::string log = LogText("shared.txt");
    // Both in mode 1: the second is appended all the same, and this run's first item
    // starts the file afresh.
    EXPECT_EQ(Find(log, "--(1/2)"), 0u);
    EXPECT_NE(Find(log, "--(2/2)"), std::string::npos);
    EXPECT_EQ(Find(log, "--(1/2)"), log.rfind("--(1/2)"));
  }
}

TEST_F(RunListTest, AnItemAfterAnotherLogStartsItsFileAfresh) {
  Tree("src", m_tree);
  AddItem("src", "dst1", "A.txt");
  AddItem("src", "dst2", "B.txt");
  AddItem("src", "dst3", "A.txt");
  ASSERT_EQ(RunJob(false), 1);
  EXPECT_FALSE(Contains(LogText("A.txt"), "--(1/3)"));
  EXPECT_EQ(Find(LogText("A.txt"), "--(3/3)"), 0u);
  EXPECT_EQ(Find(LogText("B.txt"), "--(2/3)"), 0u);
  // Both files are shown once, in the order of their names.
  EXPECT_EQ(m_host.m_openedLogs, (std::vector<std::string>{"notepad|" + m_home + "/A.txt",
                                                           "notepad|" + m_home + "/B.txt"}));
}

TEST_F(RunListTest, AppendModeKeepsWhatEarlierRunsWrote) {
  Tree("src", m_tree);
  AddItem("src", "dst").m_prm.m_nLogMode = 2;
  ASSERT_EQ(RunJob(true), 1);
  ASSERT_EQ(RunJob(false), 1);
  const std::string log = LogText("osv@log.txt");
  EXPECT_NE(Find(log, "--(1/1)"), log.rfind("--(1/1)"));
}

TEST_F(RunListTest, LogsDifferingOnlyInCaseAreShownOnceWithTheLaterProgram) {
  Tree("src", m_tree);
  AddItem("src", "dst1", "Log.txt");
  AddItem("src", "dst2", "log.txt").m_prm.m_strLogApp = "  ";
  AddItem("src", "dst3", "quiet.txt").m_prm.m_bLogOpen = 0;
  ASSERT_EQ(RunJob(true), 1);
  // On this file system the two names are two files; the list of logs to show still
  // holds the path once, with the program of the item that named it last.
  EXPECT_EQ(m_host.m_openedLogs, (std::vector<std::string>{"|" + m_home + "/Log.txt"}));
}

TEST_F(RunListTest, TheTwoFormsCopyCountAndLogAlike) {
  Tree("src", m_tree);
  Tree("dst1", {{"a.txt", "old", 900000000}, {"gone.txt", "x"}, {"olddir/z.txt", "z"}});
  Tree("dst2", {{"a.txt", "old", 900000000}, {"gone.txt", "x"}, {"olddir/z.txt", "z"}});
  CCopyDirInfo& one = AddItem("src", "dst1", "one.txt");
  one.m_prm.m_bDelDst = 1;
  one.m_prm.m_bConfirmOverwrite = one.m_prm.m_bConfirmDelete = 0;
  ASSERT_EQ(RunJob(true), 1);
  const CCopyCount single = m_totals;
  const std::string singleLog = LogText("one.txt");

  m_list.m_items.GetAt(0).m_strDstDir = m_dir / "dst2";
  ASSERT_EQ(RunJob(false), 1);
  EXPECT_EQ(m_totals, single);
  EXPECT_EQ(single.m_nCopiedFiles, 3);
  EXPECT_EQ(single.m_nOverwrittenFiles, 1);
  EXPECT_EQ(single.m_nDeletedFiles, 2);
  EXPECT_EQ(single.m_nDeletedFolders, 1);
  EXPECT_EQ(DiffRows(ReadTree(m_dir / "dst1"), m_tree), "");
  EXPECT_EQ(DiffRows(ReadTree(m_dir / "dst2"), m_tree), "");
  // The same lines but for the destination's name.
  std::string twoLog = LogText("one.txt");
  for (size_t pos; (pos = twoLog.find(m_dir / "dst2")) != std::string::npos;) twoLog.replace(pos, (m_dir / "dst2").size(), m_dir / "dst1");
  EXPECT_EQ(twoLog, singleLog);
}

TEST_F(RunListTest, ATestRunChangesNothingAndCountsAlikeInBothForms) {
  Tree("src", m_tree);
  Tree("dst", {{"a.txt", "old", 900000000}, {"gone.txt", "x"}});
  const auto before = ReadTree(m_dir / "dst", true);
  CCopyDirInfo& item = AddItem("src", "dst");
  item.m_prm.m_bDelDst = 1;
  item.m_prm.m_bConfirmOverwrite = item.m_prm.m_bConfirmDelete = 0;
  ASSERT_EQ(RunJob(true, true), 1);
  const CCopyCount single = m_totals;
  ASSERT_EQ(RunJob(false, true), 1);
  EXPECT_EQ(m_totals, single);
  EXPECT_EQ(single.m_nCopiedFiles, 3);
  EXPECT_EQ(single.m_nOverwrittenFiles, 1);
  EXPECT_EQ(single.m_nDeletedFiles, 1);
  EXPECT_EQ(DiffRows(ReadTree(m_dir / "dst", true), before), "");
  EXPECT_EQ(DiffRows(ReadTree(m_dir / "src"), m_tree), "");
}

TEST_F(RunListTest, AReverseRunCopiesFromTheDestination) {
  Tree("dst", m_tree);
  ::mkdir((m_dir / "src").c_str(), 0755);
  AddItem("src", "dst");
  ASSERT_EQ(RunJob(true, false, true), 1);
  EXPECT_EQ(DiffRows(ReadTree(m_dir / "src"), m_tree), "");
  // The log names the folders as the pass went: from the destination to the source.
  const std::string log = LogText("osv@log.txt");
  EXPECT_TRUE(Contains(log, "\r\n" + m_dir / "dst" + "\r\n  → " + m_dir / "src" + "\r\n")) << log;
}

TEST_F(RunListTest, AStopRequestEndsTheRunAndStillShowsTheLogs) {
  Tree("src", m_tree);
  AddItem("src", "dst1");
  AddItem("src", "dst2");
  // The user stops while the first item starts.
  m_plugins.m_onStart = [this](CItemRun&) { m_flag.store(0); };
  EXPECT_EQ(RunJob(true), 0);
  EXPECT_TRUE(m_host.m_summaries.empty());
  EXPECT_EQ(m_host.m_openedLogs.size(), 1u);
  EXPECT_EQ(std::count(m_plugins.m_calls.begin(), m_plugins.m_calls.end(), "start 2"), 0);
}

}  // namespace
}  // namespace ostrivane
