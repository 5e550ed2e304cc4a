#include "engine/report_error.h"

#include "diag/trace_log.h"
#include "engine/run_context.h"

namespace ostrivane {
namespace {

constexpr int32_t kDecisionAsk = 0;
constexpr int32_t kDecisionYes = 1;
constexpr int32_t kDecisionNo = 2;

// Keeps a confirmation answer for the rest of the item, and with ERemember::kRun for the
// rest of the run.
void Remember(const CConfirmAnswer& answer, int32_t& itemDecision, int32_t& runDecision) {
  if (answer.remember == ERemember::kNot) return;
  const int32_t decision = answer.yes ? kDecisionYes : kDecisionNo;
  itemDecision = decision;
  if (answer.remember == ERemember::kRun) runDecision = decision;
}

// True when path is the entry of the open settings document, or — while the item logs —
// of the item's own result log. Both are told apart by device and inode, so another
// name for the same file (a hard link, a folder reached twice) is caught too.
bool IsOwnFile(const CItemRun& run, const std::string& path) {
  const CRunContext* ctx = run.m_pRun;
  if (ctx != nullptr && ctx->m_bHasDocument && SameFile(path, ctx->m_document)) return true;
  if (!run.m_log.LoggingOn()) return false;
  CFileIdentity log;
  return run.m_log.Identity(log) && SameFile(path, log);
}

// The answer of the item's error policy, or the user's.
EErrorAnswer DecideOnFailure(CItemRun& run, const std::string& question) {
  switch (EffectiveErrorMode(run.Prm().m_nErrorMode)) {
    case kErrorModeSkip:
      return EErrorAnswer::kContinue;
    case kErrorModeStop:
      return EErrorAnswer::kStop;
    default:
      break;
  }
  // Without anyone to ask, going on could hide the failure: stop.
  CRunContext* ctx = run.m_pRun;
  if (ctx == nullptr) return EErrorAnswer::kStop;
  // The user reads the log while deciding: the failure's line is there already.
  run.m_log.Flush();
  const EErrorAnswer answer = ctx->m_host.AskError(question);
  switch (answer) {
    case EErrorAnswer::kContinue:
    case EErrorAnswer::kStop:
    case EErrorAnswer::kRetry:
      return answer;
  }
  return EErrorAnswer::kStop;
}

// What the run keeps of an answer: the failures passed over, and the first stop.
void RecordAnswer(CItemRun& run, const std::string& logText, EErrorAnswer answer) {
  CRunContext* ctx = run.m_pRun;
  if (ctx == nullptr) return;
  if (answer == EErrorAnswer::kContinue) ++ctx->m_nFailuresPassed;
  if (answer != EErrorAnswer::kStop || ctx->m_stop.m_reason != EStopReason::kNone) return;
  const bool byPolicy = EffectiveErrorMode(run.Prm().m_nErrorMode) == kErrorModeStop;
  ctx->m_stop = CRunStop{.m_reason = byPolicy ? EStopReason::kErrorPolicy : EStopReason::kErrorAnswer,
                         .m_nItem = run.m_nIndex,
                         .m_strFailure = logText};
}

}  // namespace

int32_t EffectiveErrorMode(int32_t stored) {
  return stored == kErrorModeSkip || stored == kErrorModeStop ? stored : kErrorModeAsk;
}

EErrorAnswer ReportError(CItemRun& run, const std::string& logText, const std::string& promptText,
                          EErrorTrace trace) {
  run.m_log.WriteLine(logText);
  CRunContext* ctx = run.m_pRun;
  if (ctx != nullptr) {
    if (trace == EErrorTrace::kAlsoTrace && ctx->m_pTrace != nullptr) ctx->m_pTrace->WriteStampedLine(logText);
    ctx->m_host.Note(ERunNote::kFailure, logText);
  }
  const EErrorAnswer answer = DecideOnFailure(run, promptText.empty() ? logText : promptText);
  RecordAnswer(run, logText, answer);
  return answer;
}

bool ConfirmOverwrite(CItemRun& run, const COverwriteQuestion& question, const std::string& dstPath) {
  // The settings document in use and the log being written are never replaced by a copy.
  if (IsOwnFile(run, dstPath)) return false;
  CRunContext* ctx = run.m_pRun;
  const int32_t runDecision = ctx != nullptr ? ctx->m_nOverwriteDecision : kDecisionAsk;
  // A yes remembered anywhere wins over a no remembered elsewhere: an item whose
  // confirmation is off overwrites even after the run's "do not overwrite".
  if (runDecision == kDecisionYes || run.m_nOverwriteDecision == kDecisionYes) return true;
  if (runDecision == kDecisionNo || run.m_nOverwriteDecision == kDecisionNo) return false;
  if (ctx == nullptr) return false;
  run.m_log.Flush();
  const CConfirmAnswer answer = ctx->m_host.AskOverwrite(question);
  Remember(answer, run.m_nOverwriteDecision, ctx->m_nOverwriteDecision);
  return answer.yes;
}

bool ConfirmDelete(CItemRun& run, const CDeleteQuestion& question, const std::string& path,
                   bool& protectedEntry) {
  protectedEntry = false;
  CRunContext* ctx = run.m_pRun;
  const int32_t runDecision = ctx != nullptr ? ctx->m_nDeleteDecision : kDecisionAsk;
  // For deleting, a no remembered anywhere wins: nothing is deleted that the user once
  // said to keep for the whole run.
  if (runDecision == kDecisionNo || run.m_nDeleteDecision == kDecisionNo) return false;
  if (IsOwnFile(run, path)) {
    protectedEntry = true;
    return false;
  }
  if (runDecision != kDecisionAsk || run.m_nDeleteDecision != kDecisionAsk) return true;
  if (ctx == nullptr) return false;
  run.m_log.Flush();
  const CConfirmAnswer answer = ctx->m_host.AskDelete(question);
  Remember(answer, run.m_nDeleteDecision, ctx->m_nDeleteDecision);
  return answer.yes;
}

}  // namespace ostrivane
