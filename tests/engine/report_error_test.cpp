/*
 * Checks how a run reacts to a failure and when it may overwrite or delete. ReportError logs the
 * text, tells the host, and continues, stops or asks according to the item's error mode.
 * ConfirmOverwrite and ConfirmDelete refuse protected files first, then use answers remembered in
 * the item or the run, and ask the host only when neither decides. A recording host supplies the
 * answers and keeps the questions, while m_ctx holds the run-wide state that the items of a test
 * share.
 */
#include "engine/report_error.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "diag/trace_log.h"
#include "engine/run_context.h"
#include "settings/app_settings.h"
#include "support/fake_clock.h"
#include "support/recording_host.h"
#include "support/temp_dir.h"

namespace ostrivane {
namespace {

using test::CFakeClock;
using test::CRecordingHost;
using test::CTempDir;
using test::ReadFileBytes;
using test::WriteFileBytes;

// The two texts differ so that a test can tell which one reached the log and which the user. The
// line break inside becomes CR LF in the log file.
constexpr char kLogText[] = "※ コピーに失敗:/src/a.txt\nアクセスが拒否されました";
constexpr char kPromptText[] = "コピーに失敗\n/src/a.txt\nアクセスが拒否されました";

// A host that reads the result log at the moment it is asked, to show what the user
// can see in the log while deciding.
class CLogReadingHost : public CRecordingHost {
 public:
  EErrorAnswer AskError(const std::string& prompt) override {
    // The file is read before the base class answers, so it holds only what was written out by the
    // time of the question.
    m_logAtQuestion = ReadFileBytes(m_logPath);
    return CRecordingHost::AskError(prompt);
  }
  CConfirmAnswer AskOverwrite(const COverwriteQuestion& question) override {
    m_logAtQuestion = ReadFileBytes(m_logPath);
    return CRecordingHost::AskOverwrite(question);
  }
  std::string m_logPath;
  std::string m_logAtQuestion;
};

// One run with a settings folder, a log path and items made on demand; every item
// starts with the given remembered answers, as the runner sets them for a pass.
class ConfirmTest : public ::testing::Test {
 protected:
  ConfirmTest() { m_host.m_logPath = m_dir / "log.txt"; }

  // A decision of 0 means nothing is remembered, 1 yes and 2 no; error mode 1 asks. Items and runs
  // are held by pointer, so a returned reference stays valid when later calls make the vectors
  // grow.
  CItemRun& NewItem(int32_t overwriteDecision = 0, int32_t deleteDecision = 0, int32_t errorMode = 1) {
    auto item = std::make_unique<CCopyDirInfo>();
    item->m_prm.m_nErrorMode = errorMode;
    auto run = std::make_unique<CItemRun>(*item, m_flag, m_host, m_clock);
    // Links the item to the shared context, where the answers for the whole run, the stop reason
    // and the failure count are kept.
    run->m_pRun = &m_ctx;
    run->m_nOverwriteDecision = overwriteDecision;
    run->m_nDeleteDecision = deleteDecision;
    m_items.push_back(std::move(item));
    m_runs.push_back(std::move(run));
    return *m_runs.back();
  }

  bool Overwrite(CItemRun& run, const std::string& path) {
    return ConfirmOverwrite(run, COverwriteQuestion{}, path);
  }
  bool Delete(CItemRun& run, const std::string& path, bool* wasProtected = nullptr) {
    bool protectedEntry = true;  // must be reset by every call
    const bool yes = ConfirmDelete(run, CDeleteQuestion{}, path, protectedEntry);
    if (wasProtected) *wasProtected = protectedEntry;
    return yes;
  }

  CTempDir m_dir;
  CAppSettings m_settings{m_dir.Path()};
  CFakeClock m_clock;
  CLogReadingHost m_host;
  CCopyBuffers m_buffers;
  CRunFlag m_flag{1};
  CRunContext m_ctx{m_host, m_clock, m_settings, m_buffers, m_flag};
  // Members are destroyed in reverse order, so the runs go before the items they were built from,
  // and both before m_ctx and m_host.
  std::vector<std::unique_ptr<CCopyDirInfo>> m_items;
  std::vector<std::unique_ptr<CItemRun>> m_runs;
};

TEST(EffectiveErrorModeTest, OnlySkipAndStopAreKeptEverythingElseAsks) {
  const struct {
    int32_t stored, effective;
  } cases[] = {{1, 1}, {2, 2}, {3, 3}, {0, 1}, {4, 1}, {-1, 1}, {0x7fffffff, 1}};
  for (const auto& c : cases) EXPECT_EQ(EffectiveErrorMode(c.stored), c.effective) << c.stored;
}

using ReportErrorTest = ConfirmTest;

TEST_F(ReportErrorTest, PolicyDecidesWhetherTheUserIsAskedAndTheLineIsAlwaysLogged) {
  // Mode 2 continues and mode 3 stops without a question; other values ask. Retry is queued in
  // every case, so a question put by mistake under mode 2 or 3 would show as a wrong answer.
  const struct {
    int32_t policy;
    bool asked;
    EErrorAnswer answer;  // the user answers retry whenever asked
  } cases[] = {{1, true, EErrorAnswer::kRetry}, {2, false, EErrorAnswer::kContinue}, {3, false, EErrorAnswer::kStop},
               {0, true, EErrorAnswer::kRetry}, {4, true, EErrorAnswer::kRetry}};
  for (const auto& c : cases) {
    m_host.m_errors.clear();
    m_host.m_errorAnswers = {EErrorAnswer::kRetry};
    CItemRun& run = NewItem(0, 0, c.policy);
    // The same path is used for all cases, and each reads back just its own two lines, so opening
    // it this way must start the file over.
    ASSERT_TRUE(run.m_log.Open(m_dir / "log.txt", true, false, m_clock));
    EXPECT_EQ(ReportError(run, kLogText, kPromptText), c.answer) << "policy " << c.policy;
    run.m_log.Close();
    EXPECT_EQ(ReadFileBytes(m_dir / "log.txt"),
              "※ コピーに失敗:/src/a.txt\r\nアクセスが拒否されました\r\n")
        << "policy " << c.policy;
    ASSERT_EQ(m_host.m_errors.size(), c.asked ? 1u : 0u) << "policy " << c.policy;
    if (c.asked) {
      EXPECT_EQ(m_host.m_errors[0], kPromptText);
    }
  }
}

// Every failure is told to the host under every policy, also without a log; the run
// counts the failures passed over and keeps the first that stopped it, with why.
TEST_F(ReportErrorTest, TheHostHearsEveryFailureAndTheRunKeepsWhatTheAnswersMean) {
  const struct {
    int32_t policy;
    EErrorAnswer asked;  // the user's answer when asked
    int32_t passed;
    EStopReason reason;
  } cases[] = {{2, EErrorAnswer::kStop, 1, EStopReason::kNone},
               {3, EErrorAnswer::kContinue, 0, EStopReason::kErrorPolicy},
               {1, EErrorAnswer::kStop, 0, EStopReason::kErrorAnswer},
               {1, EErrorAnswer::kContinue, 1, EStopReason::kNone},
               {1, EErrorAnswer::kRetry, 0, EStopReason::kNone}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "policy " << c.policy << ", answer " << static_cast<int>(c.asked));
    // The context is shared by all cases and keeps its first stop, so without this reset a later
    // case would see the reason of an earlier one.
    m_ctx.m_stop = CRunStop();
    m_ctx.m_nFailuresPassed = 0;
    m_host.m_failureNotes.clear();
    m_host.m_errorAnswers = {c.asked};
    CItemRun& run = NewItem(0, 0, c.policy);
    run.m_nIndex = 2;
    ReportError(run, kLogText, kPromptText);
    EXPECT_EQ(m_host.m_failureNotes, std::vector<std::string>{kLogText});
    // Only a continue counts as passed over, whether it comes from mode 2 or from the user; a stop
    // sets the reason instead, and a retry changes neither.
    EXPECT_EQ(m_ctx.m_nFailuresPassed, c.passed);
    EXPECT_EQ(m_ctx.m_stop.m_reason, c.reason);
    if (c.reason == EStopReason::kNone) continue;
    EXPECT_EQ(m_ctx.m_stop.m_nItem, 2);
    EXPECT_EQ(m_ctx.m_stop.m_strFailure, kLogText);
    // Only the first stop is kept.
    ReportError(run, "※ later", std::string());
    EXPECT_EQ(m_ctx.m_stop.m_strFailure, kLogText);
  }
}

TEST_F(ReportErrorTest, TheAnswerIsPassedBackAndTheLogIsFlushedBeforeAsking) {
  CItemRun& run = NewItem();
  ASSERT_TRUE(run.m_log.Open(m_host.m_logPath, true, false, m_clock));
  run.m_log.WriteLine("前の行");
  for (EErrorAnswer answer : {EErrorAnswer::kContinue, EErrorAnswer::kStop, EErrorAnswer::kRetry}) {
    // The log stays open all through the loop. At the third question the file must already hold
    // all three failures, which works only if each is flushed before the host is asked.
    m_host.m_errorAnswers = {answer};
    EXPECT_EQ(ReportError(run, kLogText, kPromptText), answer);
  }
  // The user sees the failure's line in the log while the question is open.
  EXPECT_EQ(m_host.m_logAtQuestion,
            "前の行\r\n"
            "※ コピーに失敗:/src/a.txt\r\nアクセスが拒否されました\r\n"
            "※ コピーに失敗:/src/a.txt\r\nアクセスが拒否されました\r\n"
            "※ コピーに失敗:/src/a.txt\r\nアクセスが拒否されました\r\n");
  // A host answering outside 2, 3 and 4 must not make the caller retry or go on blindly.
  m_host.m_errorAnswers = {static_cast<EErrorAnswer>(1)};
  EXPECT_EQ(ReportError(run, kLogText, kPromptText), EErrorAnswer::kStop);
}

TEST_F(ReportErrorTest, WithoutAPromptTheLogTextIsShownAndWithoutALogNothingIsWritten) {
  CItemRun& run = NewItem();
  m_host.m_errorAnswers = {EErrorAnswer::kContinue};
  EXPECT_EQ(ReportError(run, kLogText, ""), EErrorAnswer::kContinue);
  ASSERT_EQ(m_host.m_errors.size(), 1u);
  EXPECT_EQ(m_host.m_errors[0], kLogText);
  // The log was never opened, so reporting must not create its file.
  EXPECT_FALSE(std::filesystem::exists(m_host.m_logPath));
}

TEST_F(ReportErrorTest, TraceWritesTheLogTextToTheDebugTraceOnlyWhenAsked) {
  CxLogFile trace(m_clock);
  trace.Setup(CxLogFile::MakeBase(m_dir.Path(), "trace"));
  m_ctx.m_pTrace = &trace;
  // Mode 2 continues without a question, so the two reports differ only in their text and trace
  // argument.
  CItemRun& run = NewItem(0, 0, 2);
  ReportError(run, "※ 一つ目", "", EErrorTrace::kLogOnly);
  ReportError(run, "※ 二つ目", "", EErrorTrace::kAlsoTrace);
  std::string all;
  for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path())) {
    if (entry.path().extension() == ".LOG") all += ReadFileBytes(entry.path());
  }
  EXPECT_EQ(all.find("一つ目"), std::string::npos);
  const size_t line = all.find("※ 二つ目\r\n");
  ASSERT_NE(line, std::string::npos) << all;
  EXPECT_GT(line, 0u) << "the line carries the trace's stamp";
}

TEST_F(ConfirmTest, RememberedAnswersDecideWithoutAskingInOppositeOrders) {
  // For overwriting a yes anywhere wins; for deleting a no anywhere wins.
  const struct {
    // Example: a run-wide no (2) with an item yes (1) overwrites but does not delete, and the same
    // holds for run 1 with item 2. The host is asked only when both are 0.
    int32_t run, item;
    int overwrite, del;  // 1 yes, 0 no, -1 asked
  } cases[] = {{0, 0, -1, -1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {2, 0, 0, 0},
               {0, 2, 0, 0},   {2, 1, 1, 0}, {1, 2, 1, 0}, {1, 1, 1, 1}, {2, 2, 0, 0}};
  const std::string path = m_dir / "x.txt";
  for (const auto& c : cases) {
    m_ctx.m_nOverwriteDecision = c.run;
    m_ctx.m_nDeleteDecision = c.run;
    CItemRun& run = NewItem(c.item, c.item);
    m_host.m_overwrites.clear();
    m_host.m_deletes.clear();
    // The host says no without remembering it, so an asked case returns false and leaves nothing
    // behind that would decide the deletion after it.
    m_host.m_overwriteAnswers = {{false, ERemember::kNot}};
    m_host.m_deleteAnswers = {{false, ERemember::kNot}};
    const bool overwrite = Overwrite(run, path);
    const bool del = Delete(run, path);
    const std::string where = "run " + std::to_string(c.run) + " item " + std::to_string(c.item);
    EXPECT_EQ(m_host.m_overwrites.size(), c.overwrite < 0 ? 1u : 0u) << where;
    EXPECT_EQ(m_host.m_deletes.size(), c.del < 0 ? 1u : 0u) << where;
    EXPECT_EQ(overwrite, c.overwrite == 1) << where;
    EXPECT_EQ(del, c.del == 1) << where;
  }
}

TEST_F(ConfirmTest, AnswersAreRememberedForTheItemOrTheRunAsChosen) {
  // An answer for the run is stored in the item as well, so a yes gives 1 and 1; an answer for the
  // item leaves the run at 0.
  const struct {
    CConfirmAnswer answer;
    int32_t item, run;
  } cases[] = {{{true, ERemember::kNot}, 0, 0},  {{false, ERemember::kNot}, 0, 0},
               {{true, ERemember::kItem}, 1, 0}, {{false, ERemember::kItem}, 2, 0},
               {{true, ERemember::kRun}, 1, 1},  {{false, ERemember::kRun}, 2, 2}};
  const std::string path = m_dir / "x.txt";
  for (const auto& c : cases) {
    // An answer kept for the run by one case would otherwise answer the next one without a
    // question.
    m_ctx.m_nOverwriteDecision = m_ctx.m_nDeleteDecision = 0;
    CItemRun& run = NewItem();
    m_host.m_overwriteAnswers = {c.answer};
    m_host.m_deleteAnswers = {c.answer};
    EXPECT_EQ(Overwrite(run, path), c.answer.yes);
    EXPECT_EQ(Delete(run, path), c.answer.yes);
    EXPECT_EQ(run.m_nOverwriteDecision, c.item);
    EXPECT_EQ(run.m_nDeleteDecision, c.item);
    EXPECT_EQ(m_ctx.m_nOverwriteDecision, c.run);
    EXPECT_EQ(m_ctx.m_nDeleteDecision, c.run);
  }
}

TEST_F(ConfirmTest, DoNotOverwriteForTheWholeRunIsNeverAskedAgainInAnyItem) {
  CItemRun& first = NewItem();
  m_host.m_overwriteAnswers = {{false, ERemember::kRun}};
  EXPECT_FALSE(Overwrite(first, m_dir / "a"));
  EXPECT_FALSE(Overwrite(first, m_dir / "b"));
  CItemRun& second = NewItem();
  EXPECT_FALSE(Overwrite(second, m_dir / "c"));
  // Three calls, one question: the second call and the new item both find the no of the first
  // answer.
  EXPECT_EQ(m_host.m_overwrites.size(), 1u);
}

TEST_F(ConfirmTest, DoNotOverwriteForThisItemAsksAgainInTheNextItem) {
  CItemRun& first = NewItem();
  // The answers are used in order. The no covers a and b of the first item, so the yes is still
  // waiting when the second item asks about c.
  m_host.m_overwriteAnswers = {{false, ERemember::kItem}, {true, ERemember::kNot}};
  EXPECT_FALSE(Overwrite(first, m_dir / "a"));
  EXPECT_FALSE(Overwrite(first, m_dir / "b"));
  EXPECT_EQ(m_host.m_overwrites.size(), 1u);
  CItemRun& second = NewItem();
  EXPECT_TRUE(Overwrite(second, m_dir / "c"));
  EXPECT_EQ(m_host.m_overwrites.size(), 2u);
}

TEST_F(ConfirmTest, RunNoThenAnItemWithoutConfirmationOverwritesButDoesNotDelete) {
  CItemRun& first = NewItem();
  m_host.m_overwriteAnswers = {{false, ERemember::kRun}};
  m_host.m_deleteAnswers = {{false, ERemember::kRun}};
  EXPECT_FALSE(Overwrite(first, m_dir / "a"));
  EXPECT_FALSE(Delete(first, m_dir / "a"));
  // A later item with both confirmations off starts with yes remembered.
  CItemRun& later = NewItem(1, 1);
  // The run holds 2 and this item 1: the item's yes wins for overwriting, the run's no for
  // deleting. The question counts below stay at 1 because neither call asks.
  EXPECT_TRUE(Overwrite(later, m_dir / "b"));
  EXPECT_FALSE(Delete(later, m_dir / "b"));
  EXPECT_EQ(m_host.m_overwrites.size(), 1u);
  EXPECT_EQ(m_host.m_deletes.size(), 1u);
}

TEST_F(ConfirmTest, TheOpenSettingsDocumentIsNeverOverwrittenOrDeletedByAnyName) {
  const std::string doc = m_dir / "list.qvn";
  const std::string link = m_dir / "other-name.qvn";
  const std::string copy = m_dir / "copy.qvn";
  WriteFileBytes(doc, "document");
  WriteFileBytes(copy, "document");
  // A hard link is a second name for the same file, so comparing path strings would miss it; the
  // check has to use the file's identity.
  ASSERT_EQ(::link(doc.c_str(), link.c_str()), 0);
  ASSERT_TRUE(IdentityOfPath(doc, m_ctx.m_document));
  m_ctx.m_bHasDocument = true;
  // Even with yes remembered for the run and the item.
  m_ctx.m_nOverwriteDecision = m_ctx.m_nDeleteDecision = 1;
  CItemRun& run = NewItem(1, 1);
  for (const std::string& path : {doc, link, m_dir.Path() + "/./list.qvn"}) {
    // Starts as false, so a true afterwards can only come from the deletion check.
    bool wasProtected = false;
    EXPECT_FALSE(Overwrite(run, path)) << path;
    EXPECT_FALSE(Delete(run, path, &wasProtected)) << path;
    EXPECT_TRUE(wasProtected) << path;
  }
  // A file with the same contents is another file.
  bool wasProtected = true;
  EXPECT_TRUE(Overwrite(run, copy));
  EXPECT_TRUE(Delete(run, copy, &wasProtected));
  EXPECT_FALSE(wasProtected);
  // Protected paths are refused without a question, and the copy is allowed by the remembered yes.
  EXPECT_TRUE(m_host.m_overwrites.empty());
  EXPECT_TRUE(m_host.m_deletes.empty());
}

TEST_F(ConfirmTest, TheItemsResultLogIsProtectedOnlyWhileLoggingIsOn) {
  const std::string log = m_dir / "osv@log.txt";
  const std::string link = m_dir / "log-link.txt";
  CItemRun& logging = NewItem(1, 1);
  ASSERT_TRUE(logging.m_log.Open(log, true, false, m_clock));
  // The link can be made only after Open has created the log file.
  ASSERT_EQ(::link(log.c_str(), link.c_str()), 0);
  for (const std::string& path : {log, link}) {
    bool wasProtected = false;
    EXPECT_FALSE(Delete(logging, path, &wasProtected)) << path;
    EXPECT_TRUE(wasProtected) << path;
    EXPECT_FALSE(Overwrite(logging, path)) << path;
  }
  // Another item's log is not this item's own.
  CItemRun& other = NewItem(1, 1);
  // Protection of a log belongs to the item that writes it, so this item's remembered yes decides
  // here, even though the log is still open.
  EXPECT_TRUE(Delete(other, log));
  logging.m_log.Close();

  // With logging off, a file of that name is an ordinary file.
  CItemRun& silent = NewItem(1, 1);
  // Open also succeeds with logging off, but the path is then not protected.
  ASSERT_TRUE(silent.m_log.Open(log, false, false, m_clock));
  bool wasProtected = true;
  EXPECT_TRUE(Delete(silent, log, &wasProtected));
  EXPECT_FALSE(wasProtected);
  EXPECT_TRUE(Overwrite(silent, log));
}

TEST_F(ConfirmTest, TheLogIsFlushedBeforeTheOverwriteQuestion) {
  CItemRun& run = NewItem();
  ASSERT_TRUE(run.m_log.Open(m_host.m_logPath, true, false, m_clock));
  run.m_log.WriteLine("上書き前");
  Overwrite(run, m_dir / "a");
  // The log has not been closed, so the line is visible here only because it was flushed before
  // the question.
  EXPECT_EQ(m_host.m_logAtQuestion, "上書き前\r\n");
}

}  // namespace
}  // namespace ostrivane
