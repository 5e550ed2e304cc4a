// A run on a worker thread, as the desktop program drives it: the front end's thread
// takes the snapshot, a std::thread runs the run on a real tree, the front end reads the
// progress through the host and stores the stop flag, answers a question the worker is
// waiting on, joins, and applies the result to the document itself.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/str_format.h"
#include "job/start_run.h"
#include "platform/date_time_clock.h"
#include "platform/file_ops.h"
#include "settings/app_settings.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"
#include "support/tree_builder.h"

namespace ostrivane {
namespace {

using test::CTempDir;
using test::CTreeRow;
using test::DiffRows;
using test::ReadTree;

// Long enough for any machine; a run that never gets there is a failure, not a hang.
constexpr auto kPatience = std::chrono::seconds(60);

class CNoNotice final : public INotice {
 public:
  void SetSubText(const std::string&) override {}
  void StartProgress(int32_t, int32_t, int32_t) override {}
  void StepProgress() override {}
};

// A host whose calls come from the worker while the test's thread watches it. It can
// hold the worker at the report of a chosen file, as a slow window would, and holds it
// in the overwrite question until the test's thread answers.
class CWorkerHost final : public IRunHost {
 public:
  // Worker side.
  void Report(const CProgressInfo& info) override {
    std::unique_lock lock(m_mutex);
    if (info.file) ++m_nFiles;
    m_changed.notify_all();
    if (m_nFiles == m_nHoldAtFile && !m_bReleased) {
      m_bHolding = true;
      m_changed.notify_all();
      m_changed.wait(lock, [this] { return m_bReleased; });
    }
  }
  void ResetTexts() override {}
  void Note(ERunNote, const std::string&) override {}
  EMsgAnswer ShowMessage(const std::string& text, EMsgIcon, EMsgButtons) override {
    Record(m_messages, text);
    return EMsgAnswer::kOk;
  }
  EErrorAnswer AskError(const std::string& prompt) override {
    Record(m_messages, prompt);
    return EErrorAnswer::kContinue;
  }
  CConfirmAnswer AskOverwrite(const COverwriteQuestion& question) override {
    std::unique_lock lock(m_mutex);
    m_questions.push_back(question.srcName);
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_answer.has_value(); });
    const CConfirmAnswer answer = *m_answer;
    m_answer.reset();
    return answer;
  }
  CConfirmAnswer AskDelete(const CDeleteQuestion&) override { return CConfirmAnswer{}; }
  std::unique_ptr<INotice> OpenNotice(const std::string& first, const std::string&) override {
    Record(m_notices, first);
    return std::make_unique<CNoNotice>();
  }
  void ShowSummary(const CCopyCount& totals) override {
    std::lock_guard lock(m_mutex);
    m_summaries.push_back(totals);
  }
  ICompletionOutput* CompletionOutput() override { return nullptr; }
  void OpenLog(const std::string&, const std::string& path) override { Record(m_logs, path); }

  // The test's side.
  // Forgets the last run (between runs only).
  void Reset() {
    std::lock_guard lock(m_mutex);
    m_summaries.clear();
    m_messages.clear();
    m_notices.clear();
    m_logs.clear();
    m_questions.clear();
    m_nFiles = 0;
    m_nHoldAtFile = -1;
    m_bHolding = m_bReleased = false;
  }
  void HoldAtFile(int file) {
    std::lock_guard lock(m_mutex);
    m_nHoldAtFile = file;
  }
  bool WaitForFiles(int count) {
    return WaitUntil([this, count] { return m_nFiles >= count; });
  }
  bool WaitUntilHolding() {
    return WaitUntil([this] { return m_bHolding; });
  }
  bool WaitForQuestion() {
    return WaitUntil([this] { return !m_questions.empty(); });
  }
  void Release() {
    std::lock_guard lock(m_mutex);
    m_bReleased = true;
    m_changed.notify_all();
  }
  void Answer(CConfirmAnswer answer) {
    std::lock_guard lock(m_mutex);
    m_answer = answer;
    m_changed.notify_all();
  }
  // Read after the worker was joined.
  std::vector<CCopyCount> m_summaries;
  std::vector<std::string> m_messages, m_notices, m_logs, m_questions;

 private:
  // Waits, with the lock held while done is asked, until done says so.
  bool WaitUntil(const std::function<bool()>& done) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, kPatience, done);
  }
  void Record(std::vector<std::string>& into, const std::string& text) {
    std::lock_guard lock(m_mutex);
    into.push_back(text);
  }

  std::mutex m_mutex;
  std::condition_variable m_changed;
  int m_nFiles = 0;
  int m_nHoldAtFile = -1;
  bool m_bHolding = false;
  bool m_bReleased = false;
  std::optional<CConfirmAnswer> m_answer;
};

// 4 folders of 30 files, each file's contents its own; a saved document with one item
// from src to dst per destination given.
class WorkerThreadRun : public ::testing::Test {
 protected:
  WorkerThreadRun() {
    for (int folder = 0; folder < 4; ++folder) {
      for (int file = 0; file < 30; ++file) {
        const std::string path = StrPrintf("d%d/f%02d.txt", folder, file);
        m_tree.push_back({path, std::string(3000, static_cast<char>('a' + file % 26)) + path, 1000000000});
      }
    }
    test::BuildTree(m_dir.Path(), {{"src/", ""}, {"home/", ""}});
    test::BuildTree(m_dir / "src", m_tree);
    m_settings.FileBuffSize = 4096;
    m_settings.LastRunDate = 1;
  }

  void MakeDocument(const std::vector<std::string>& destinations) {
    for (const std::string& dst : destinations) {
      CCopyDirInfo item;
      item.m_strSrcDir = m_dir / "src";
      item.m_strDstDir = m_dir / dst;
      item.m_prm.m_strLogName = dst + ".log";
      m_doc.m_list.m_items.Add(item);
    }
    std::string error;
    ASSERT_TRUE(m_doc.OnSaveDocument(m_dir / "list.qvn", error)) << error;
  }

  // Starts the run on a worker thread: the snapshot is taken here, before the thread
  // starts, as the front end takes it on its own thread.
  void StartWorker(bool progressBars) {
    m_snapshot = TakeRunSnapshot(m_doc);
    m_worker = std::thread([this, progressBars] {
      m_result = StartRun(m_snapshot, CStartRequest{.progressBars = progressBars}, m_env);
    });
  }

  // Joins the worker and applies its result here, on the front end's thread.
  void Finish() {
    m_worker.join();
    ASSERT_TRUE(ApplyRunResult(m_result, m_doc, m_host)) << (m_host.m_messages.empty() ? "" : m_host.m_messages.back());
  }

  bool IsSourceFile(const CTreeRow& row) const {
    for (const CTreeRow& source : m_tree) {
      if (source.path == row.path && source.contents == row.contents) return true;
    }
    return false;
  }

  // Every file in the destination is a whole copy of its source file, and the source
  // is as it was: a stop may leave files out, never half a file or a stray name.
  void ExpectNothingLost(const std::string& dst, size_t& copied) {
    EXPECT_EQ(DiffRows(ReadTree(m_dir / "src"), m_tree), "");
    const std::vector<CTreeRow> rows = ReadTree(m_dir / dst);
    copied = 0;
    for (const CTreeRow& row : rows) {
      if (!row.path.empty() && row.path.back() == '/') continue;
      ++copied;
      EXPECT_TRUE(IsSourceFile(row)) << dst << "/" << row.path;
    }
  }

  CTempDir m_dir;
  std::vector<CTreeRow> m_tree;
  CAppSettings m_settings{m_dir / "home"};
  test::CFakeClock m_clock;
  CWorkerHost m_host;
  CRunFlag m_flag{1};
  CWorkFolders m_work;
  CStartEnv m_env{.host = m_host, .settings = m_settings, .clock = m_clock, .runFlag = m_flag, .workFolders = m_work};
  CQuorvelinDoc m_doc;
  CRunSnapshot m_snapshot;
  CRunResult m_result;
  std::thread m_worker;
};

TEST_F(WorkerThreadRun, ARunThatIsNotStoppedCompletesAndItsResultIsAppliedHere) {
  MakeDocument({"dst"});
  const std::string before = m_doc.Serialize();
  const CDateTime lastRunBefore = m_doc.m_dtLastRun;
  for (bool progressBars : {true, false}) {
    SCOPED_TRACE(progressBars ? "two passes" : "single pass");
    m_host.Reset();
    test::BuildTree(m_dir.Path(), {{"dst/", ""}});
    StartWorker(progressBars);
    // The front end watches the progress while the worker copies.
    EXPECT_TRUE(m_host.WaitForFiles(1));
    Finish();
    EXPECT_EQ(m_result.m_outcome, EStartOutcome::kCompleted);
    ASSERT_EQ(m_host.m_summaries.size(), 1u);
    EXPECT_EQ(m_host.m_summaries[0], m_result.m_totals);
    EXPECT_EQ(m_result.m_totals.m_nCopiedFiles, 120);
    EXPECT_EQ(m_result.m_totals.m_nCreatedFolders, 4);
    EXPECT_EQ(DiffRows(ReadTree(m_dir / "dst"), m_tree), "");
    EXPECT_TRUE(m_work.Folders().IsEmpty());
    EXPECT_EQ(m_host.m_logs, std::vector<std::string>{m_dir / "home/dst.log"});
    ASSERT_TRUE(RemoveTreeSilently(m_dir / "dst"));
  }
  // The completion date reached the document through the result, and was saved; nothing
  // else of the document changed.
  CQuorvelinDoc saved;
  std::string message;
  ASSERT_EQ(saved.OnOpenDocument(m_dir / "list.qvn", message), EDocOpenResult::kOpened) << message;
  EXPECT_TRUE(SameSecond(saved.m_dtLastRun, DateTimeNow(m_clock)));
  m_doc.m_dtLastRun = lastRunBefore;
  EXPECT_EQ(m_doc.Serialize(), before);
}

TEST_F(WorkerThreadRun, AStopFromTheFrontEndEndsTheRunCleanly) {
  MakeDocument({"dst1", "dst2"});
  for (bool progressBars : {true, false}) {
    SCOPED_TRACE(progressBars ? "two passes" : "single pass");
    for (const char* dst : {"dst1/", "dst2/"}) test::BuildTree(m_dir.Path(), {{dst, ""}});
    m_flag.store(1);
    m_host.Reset();
    // Item 1 reports its 120 files once per pass; hold the worker in the second item.
    const int passes = progressBars ? 2 : 1;
    m_host.HoldAtFile(120 * passes + 10);
    StartWorker(progressBars);
    ASSERT_TRUE(m_host.WaitUntilHolding());
    m_flag.store(0);  // the stop button
    m_host.Release();
    Finish();

    EXPECT_EQ(m_result.m_outcome, EStartOutcome::kStopped);
    EXPECT_TRUE(m_host.m_summaries.empty());
    // The first item ran to its end and is all there, and counted.
    EXPECT_EQ(DiffRows(ReadTree(m_dir / "dst1"), m_tree), "");
    EXPECT_EQ(m_result.m_totals.m_nCopiedFiles, 120);
    // The second stopped part-way: what it copied is whole, the rest is not there yet.
    size_t copied = 0;
    ExpectNothingLost("dst2", copied);
    EXPECT_LT(copied, 120u);
    // Cleaned up and the logs shown all the same; nothing was shown as a failure.
    EXPECT_TRUE(m_work.Folders().IsEmpty());
    EXPECT_EQ(m_work.Buffers().Work(), nullptr);
    EXPECT_EQ(m_host.m_logs.size(), 2u);
    EXPECT_TRUE(m_host.m_messages.empty());
    EXPECT_EQ(m_host.m_notices, std::vector<std::string>{"後始末中..."});
    ASSERT_TRUE(RemoveTreeSilently(m_dir / "dst1"));
    ASSERT_TRUE(RemoveTreeSilently(m_dir / "dst2"));
  }
}

TEST_F(WorkerThreadRun, AStopWhileTheWorkerWaitsForAnAnswerTakesEffectAfterIt) {
  MakeDocument({"dst"});
  // Older copies in the destination: each is asked about before it is overwritten.
  std::vector<CTreeRow> old;
  for (const CTreeRow& row : m_tree) old.push_back({row.path, "old", 900000000});
  test::BuildTree(m_dir.Path(), {{"dst/", ""}});
  test::BuildTree(m_dir / "dst", old);
  StartWorker(false);
  ASSERT_TRUE(m_host.WaitForQuestion());
  m_flag.store(0);
  m_host.Answer(CConfirmAnswer{.yes = true});
  Finish();
  EXPECT_EQ(m_result.m_outcome, EStartOutcome::kStopped);
  ASSERT_EQ(m_host.m_questions.size(), 1u);  // nothing more was asked after the stop
  // Every file is still either the old copy or a whole new one.
  for (const CTreeRow& row : ReadTree(m_dir / "dst")) {
    if (row.path.back() == '/') continue;
    EXPECT_TRUE(row.contents == "old" || IsSourceFile(row)) << row.path;
  }
  EXPECT_EQ(ReadTree(m_dir / "dst").size(), old.size() + 4);  // the files and their four folders
  EXPECT_TRUE(m_work.Folders().IsEmpty());
}

}  // namespace
}  // namespace ostrivane
