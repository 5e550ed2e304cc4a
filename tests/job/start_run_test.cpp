// Starting a run of a settings document: the refusals before anything runs, the
// outcome, the clean-up, the last completion date, the protection of the open document
// and a copy list that comes back exactly as it was.
#include "job/start_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "job/job_fixture.h"
#include "platform/date_time_clock.h"
#include "platform/file_ops.h"

namespace ostrivane {
namespace {

using test::CJobFixture;
using test::CRecordingCompletion;
using test::CTreeRow;
using test::DiffRows;
using test::ReadFileBytes;
using test::ReadTree;

class StartRunTest : public ::testing::Test, public CJobFixture {
 protected:
  StartRunTest() {
    Tree("src", m_tree);
    m_doc.m_list.m_items.Add(Item("src", "dst"));
    Save();
  }
  CCopyDirInfo Item(const std::string& src, const std::string& dst) {
    CCopyDirInfo item;
    item.m_strSrcDir = m_dir / src;
    item.m_strDstDir = m_dir / dst;
    item.m_prm.m_bConfirmOverwrite = item.m_prm.m_bConfirmDelete = 0;
    return item;
  }
  void Save() {
    std::string error;
    ASSERT_TRUE(m_doc.OnSaveDocument(m_docPath, error)) << error;
  }
  // Runs the document as a front end does: a snapshot, the run, then the result applied
  // to the document.
  EStartOutcome Start(bool test = false, bool quiet = false) {
    CRunSnapshot snapshot = TakeRunSnapshot(m_doc, m_lastLogPath);
    m_result = StartRun(snapshot, CStartRequest{.test = test, .quiet = quiet}, m_env);
    m_lastLogPath = m_result.m_strLastLogPath;
    EXPECT_TRUE(ApplyRunResult(m_result, m_doc, m_host));
    return m_result.m_outcome;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& m : m_host.m_messages) texts.push_back(m.text);
    return texts;
  }

  const std::vector<CTreeRow> m_tree = {{"a.txt", "alpha", 1000000000}, {"sub/b.txt", "bravo", 1000000000}};
  std::string m_docPath = m_dir / "list.qvn";
  CQuorvelinDoc m_doc;
  std::string m_lastLogPath;
  CRunResult m_result;
  CStartEnv m_env{.host = m_host,
                  .settings = m_settings,
                  .clock = m_clock,
                  .runFlag = m_flag,
                  .workFolders = m_work,
                  .seams = m_seams};
};

TEST_F(StartRunTest, ARunCompletesCleansUpAndLeavesTheListAsItWas) {
  m_doc.m_list.m_items.GetAt(0).m_prm.m_bVerify = 1;
  m_doc.m_bModified = false;
  const std::string before = m_doc.Serialize();
  const CDateTime runBefore = m_doc.m_list.m_items.GetAt(0).m_dtRun;
  EXPECT_EQ(Start(), EStartOutcome::kCompleted);
  EXPECT_EQ(DiffRows(ReadTree(m_dir / "dst"), m_tree), "");
  ASSERT_EQ(m_host.m_summaries.size(), 1u);
  EXPECT_EQ(m_host.m_summaries[0].m_nCopiedFiles, 2);
  EXPECT_EQ(m_result.m_totals, m_host.m_summaries[0]);
  EXPECT_EQ(m_host.m_notices, (std::vector<std::string>{"後始末中...|しばらくお待ちください"}));
  EXPECT_TRUE(m_work.Folders().IsEmpty());
  EXPECT_EQ(m_work.Buffers().Work(), nullptr);
  EXPECT_EQ(m_doc.Serialize(), before);
  EXPECT_TRUE(m_doc.m_list.m_items.GetAt(0).m_strSrc.empty());
  EXPECT_TRUE(SameSecond(m_doc.m_list.m_items.GetAt(0).m_dtRun, runBefore));
  EXPECT_EQ(m_lastLogPath, m_home + "/osv@log.txt");
  EXPECT_EQ(m_host.m_openedLogs, (std::vector<std::string>{"notepad|" + m_home + "/osv@log.txt"}));
}

TEST_F(StartRunTest, TheRunWorksOnItsSnapshotAndNeverOnTheDocument) {
  // What a window showing the document would see while the run is under way.
  std::string docSource = "not looked at";
  const CCopyDirInfo* runItem = nullptr;
  std::string runSource;
  m_plugins.m_onStart = [&](CItemRun& run) {
    docSource = m_doc.m_list.m_items.GetAt(0).m_strSrc;
    runItem = run.m_pItem;
    runSource = run.m_pItem->m_strSrc;
  };
  const std::string before = m_doc.Serialize();
  CRunSnapshot snapshot = TakeRunSnapshot(m_doc, "/earlier/log.txt");
  const CRunResult result = StartRun(snapshot, CStartRequest(), m_env);
  EXPECT_EQ(result.m_outcome, EStartOutcome::kCompleted);
  EXPECT_EQ(docSource, "");
  EXPECT_EQ(runItem, &snapshot.m_list.m_items.GetAt(0));
  EXPECT_EQ(runSource, m_dir / "src");
  EXPECT_EQ(m_doc.Serialize(), before);
  // The snapshot's working state is cleared; what the front end applies is returned.
  EXPECT_TRUE(snapshot.m_list.m_items.GetAt(0).m_strSrc.empty());
  EXPECT_EQ(result.m_strLastLogPath, m_home + "/osv@log.txt");
  EXPECT_FALSE(result.m_dtLastRun);  // LastRunDate is off
}

TEST_F(StartRunTest, RefusalsBeforeAnythingRuns) {
  m_settings.LastRunDate = 1;  // a refused run has no completion to record
  const struct {
    const char* name;
    std::function<void(CQuorvelinDoc&)> change;
    std::string message;
  } cases[] = {
      {"not saved", [](CQuorvelinDoc& doc) { doc.m_bModified = true; }, "設定ファイルを保存してから実行させてください"},
      {"empty", [](CQuorvelinDoc& doc) { doc.m_list.m_items.RemoveAll(); }, "設定されていません"},
      {"missing key",
       [this](CQuorvelinDoc& doc) { doc.m_list.m_items.GetAt(0).m_strDstDir = m_dir / "dst/<{NoSuchKey}"; },
       "ini ﾌｧｲﾙに設定した文字列と置き換える代替機能“<{ｷｰ}”\n指定のｷｰ名が ini ﾌｧｲﾙの [UserDefine] ｾｸｼｮﾝに存在しません\n"
       "NoSuchKey"},
      {"packing without an archiver", [](CQuorvelinDoc& doc) { doc.m_list.m_items.GetAt(0).m_prm.m_bPack = 1; },
       "圧縮ツールである\nUNLHA32.DLL\nが見あたりません。"},
      {"generations without a store", [](CQuorvelinDoc& doc) { doc.m_list.m_items.GetAt(0).m_prm.m_bDiff = 1; },
       "世代管理の機能がありません"},
  };
  for (const auto& c : cases) {
    CQuorvelinDoc saved;
    saved.m_list = m_doc.m_list;
    c.change(m_doc);
    const std::string changed = m_doc.Serialize();
    m_host.m_messages.clear();
    EXPECT_EQ(Start(), EStartOutcome::kRefused) << c.name;
    EXPECT_FALSE(m_result.m_dtLastRun) << c.name;
    EXPECT_EQ(Texts(), std::vector<std::string>{c.message}) << c.name;
    EXPECT_EQ(m_host.m_messages[0].icon, EMsgIcon::kInformation) << c.name;
    EXPECT_EQ(m_doc.Serialize(), changed) << c.name;
    EXPECT_EQ(PathKind(m_dir / "dst"), EPathKind::kNothing) << c.name;
    EXPECT_TRUE(m_work.Folders().IsEmpty()) << c.name;  // the validation's work folders went too
    m_doc.m_list = saved.m_list;
    m_doc.m_bModified = false;
  }
  EXPECT_TRUE(m_host.m_summaries.empty());
}

TEST_F(StartRunTest, ARunThatStopsOnAnItem) {
  m_doc.m_list.m_items.GetAt(0).m_prm.m_nErrorMode = 3;
  Tree("dst", {{"a.txt/", ""}});
  EXPECT_EQ(Start(), EStartOutcome::kStopped);
  EXPECT_TRUE(m_host.m_summaries.empty());
  EXPECT_TRUE(m_doc.m_list.m_items.GetAt(0).m_strSrc.empty());
  EXPECT_EQ(m_host.m_notices.size(), 1u);  // cleaned up all the same
}

// The result tells how the run ended and what became of each item: a failure passed
// over, a stop by the error policy, by the answer, by the user, or an item that could
// not go on; the items after a stop never ran.
TEST_F(StartRunTest, TheResultTellsHowTheRunEndedAndWhatEachItemDid) {
  Tree("src2", {{"x.txt", "x", 1000000000}});
  m_doc.m_list.m_items.Add(Item("src2", "dst2"));
  const struct {
    const char* name;
    int32_t errorMode;
    bool block;         // the copy of a.txt fails
    bool userStop;      // the user stops the run when the first item starts
    int refuseStart;    // the plug-ins refuse this item's start
    EStartOutcome outcome;
    EStopReason reason;
  } cases[] = {
      {"clean", 2, false, false, 0, EStartOutcome::kCompleted, EStopReason::kNone},
      {"failure skipped", 2, true, false, 0, EStartOutcome::kCompletedWithFailures, EStopReason::kNone},
      {"stop policy", 3, true, false, 0, EStartOutcome::kStopped, EStopReason::kErrorPolicy},
      {"stop answer", 1, true, false, 0, EStartOutcome::kStopped, EStopReason::kErrorAnswer},
      {"user stop", 2, false, true, 0, EStartOutcome::kStopped, EStopReason::kUserStop},
      {"plug-in refusal", 2, false, false, 1, EStartOutcome::kStopped, EStopReason::kItemFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(RemoveTreeSilently(m_dir / "dst"));
    ASSERT_TRUE(RemoveTreeSilently(m_dir / "dst2"));
    if (c.block) Tree("dst", {{"a.txt/", ""}});
    m_doc.m_list.m_items.GetAt(0).m_prm.m_nErrorMode = c.errorMode;
    Save();
    m_host.m_errorAnswers = {EErrorAnswer::kStop};
    m_plugins.m_nRefuseStart = c.refuseStart;
    m_plugins.m_onStart = [&](CItemRun&) {
      if (c.userStop) m_flag = 0;
    };
    m_flag = 1;
    EXPECT_EQ(Start(), c.outcome);
    EXPECT_EQ(m_result.m_stop.m_reason, c.reason);
    ASSERT_EQ(m_result.m_items.size(), 2u);
    const CItemResult& first = m_result.m_items[0];
    EXPECT_EQ(first.m_strSrc, m_dir / "src");
    EXPECT_EQ(first.m_strDst, m_dir / "dst");
    EXPECT_EQ(first.m_strLogPath, m_home + "/osv@log.txt");
    const bool stopped = c.outcome == EStartOutcome::kStopped;
    EXPECT_EQ(first.m_outcome, stopped ? EItemOutcome::kStopped : EItemOutcome::kCompleted);
    EXPECT_EQ(m_result.m_items[1].m_outcome, stopped ? EItemOutcome::kNotRun : EItemOutcome::kCompleted);
    if (stopped) {
      EXPECT_EQ(m_result.m_stop.m_nItem, 0);
      EXPECT_EQ(m_result.m_stop.m_strFailure.rfind("※ コピーに失敗:" + m_dir / "src/a.txt", 0) == 0, c.block);
      continue;
    }
    EXPECT_EQ(first.m_count.m_nFailed, c.block ? 1 : 0);
    EXPECT_EQ(first.m_count.m_nCopiedFiles, c.block ? 1 : 2);
    EXPECT_EQ(m_result.m_items[1].m_count.m_nCopiedFiles, 1);
  }
  m_plugins.m_onStart = nullptr;
  m_flag = 1;
}

TEST_F(StartRunTest, TheLastCompletionDateIsSavedWhenAskedFor) {
  m_settings.LastRunDate = 0;
  const std::string file = ReadFileBytes(m_docPath);
  EXPECT_EQ(Start(true), EStartOutcome::kCompleted);
  EXPECT_EQ(ReadFileBytes(m_docPath), file);

  m_settings.LastRunDate = 1;
  m_clock.SetNow(1200000000);
  EXPECT_EQ(Start(true), EStartOutcome::kCompleted);
  ASSERT_TRUE(m_result.m_dtLastRun);
  EXPECT_TRUE(SameSecond(*m_result.m_dtLastRun, DateTimeFromUnix(1200000000)));
  CQuorvelinDoc read;
  std::string message;
  ASSERT_EQ(read.OnOpenDocument(m_docPath, message), EDocOpenResult::kOpened) << message;
  EXPECT_TRUE(SameSecond(read.m_dtLastRun, DateTimeFromUnix(1200000000)));
  EXPECT_EQ(read.m_list.m_items.GetSize(), 1);
  EXPECT_FALSE(m_doc.m_bModified);
}

TEST_F(StartRunTest, TheOpenDocumentIsNeverOverwrittenOrDeleted) {
  // The list copies a folder that holds its own settings document into itself, and
  // mirrors: the document in the destination is newer in the source and absent there.
  Tree("dst", {{"keep.txt", "k"}});
  m_docPath = m_dir / "dst/list.qvn";
  CCopyDirInfo& item = m_doc.m_list.m_items.GetAt(0);
  item.m_prm.m_bDelDst = 1;
  Save();
  const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, m_docPath.c_str(), old, 0), 0);
  const std::string document = ReadFileBytes(m_docPath);
  test::BuildTree(m_dir / "src", {{"list.qvn", "a newer file of the same name", 1500000000}});
  // The copy of the source's list.qvn fails: the document takes no other file's place.
  EXPECT_EQ(Start(), EStartOutcome::kCompletedWithFailures);
  EXPECT_EQ(ReadFileBytes(m_docPath), document);
  EXPECT_EQ(PathKind(m_dir / "dst/keep.txt"), EPathKind::kNothing);  // mirrored away, unlike the document

  ::unlink((m_dir / "src/list.qvn").c_str());
  EXPECT_EQ(Start(), EStartOutcome::kCompleted);
  EXPECT_EQ(ReadFileBytes(m_docPath), document);
}

TEST_F(StartRunTest, AQuietRunShowsNoSummaryAndNoNoticeAndPlaysNothing) {
  CRecordingCompletion completion;
  m_host.m_pCompletion = &completion;
  EXPECT_EQ(Start(false, true), EStartOutcome::kCompleted);
  EXPECT_TRUE(m_host.m_summaries.empty());
  EXPECT_TRUE(completion.m_events.empty());
  EXPECT_TRUE(m_host.m_notices.empty());
  EXPECT_EQ(DiffRows(ReadTree(m_dir / "dst"), m_tree), "");
}

}  // namespace
}  // namespace ostrivane
