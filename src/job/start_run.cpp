#include "job/start_run.h"

#include <exception>
#include <memory>
#include <vector>

#include "core/str_format.h"
#include "core/try_err.h"
#include "engine/run_context.h"
#include "engine/tokens.h"
#include "engine/validate.h"
#include "job/log_open.h"
#include "job/run_list.h"
#include "platform/date_time_clock.h"
#include "platform/document_lock.h"
#include "settings/app_settings.h"

namespace ostrivane {
namespace {

constexpr const char kSaveFirst[] = "設定ファイルを保存してから実行させてください";
constexpr const char kNothingSet[] = "設定されていません";
constexpr const char kMissingKey[] =
    "ini ﾌｧｲﾙに設定した文字列と置き換える代替機能“<{ｷｰ}”\n"
    "指定のｷｰ名が ini ﾌｧｲﾙの [UserDefine] ｾｸｼｮﾝに存在しません\n%s";
constexpr const char kOutOfMemory[] = "メモリ不足です\nメニュ｛設定|ｼｽﾃﾑ設定｝にて作業バッファを少なくしてください";
constexpr const char kCleaningUp[] = "後始末中...";
constexpr const char kPleaseWait[] = "しばらくお待ちください";
constexpr const char kAlreadyRunning[] = "この設定ファイルは既に実行中です\n%s";

void Inform(IRunHost& host, const std::string& text) {
  host.ShowMessage(text, EMsgIcon::kInformation, EMsgButtons::kOk);
}

// The run's buffers: the work buffer, and the verify buffer when an item verifies.
bool AllocateBuffers(const CCopyDirList& list, const CStartRequest& request, CStartEnv& env) {
  IMessageHost* host = request.quiet ? nullptr : &env.host;
  const size_t size = env.settings.FileBuffSize;
  CCopyBuffers& buffers = env.workFolders.Buffers();
  bool verify = false;
  for (int i = 0; i < list.m_items.GetSize(); ++i) verify = verify || list.m_items.GetAt(i).m_prm.m_bVerify != 0;
  if (buffers.Allocate(size, host) && (!verify || buffers.AllocateVerify(size, host))) return true;
  if (!request.quiet) CTryErr(kOutOfMemory, 0).Show(env.host);
  return false;
}

// The checks after the validation: undefined user keys, items the seams cannot run.
bool RefusedAfterValidation(const CCopyDirList& list, const CTokenExpander& tokens, CStartEnv& env) {
  if (!tokens.MissingKey().empty()) {
    Inform(env.host, StrPrintf(kMissingKey, tokens.MissingKey().c_str()));
    return true;
  }
  for (int i = 0; i < list.m_items.GetSize(); ++i) {
    const std::string refusal = SeamRefusal(list.m_items.GetAt(i), env.seams);
    if (refusal.empty()) continue;
    Inform(env.host, refusal);
    return true;
  }
  return false;
}

// The run's own state beside its snapshot: the token expander and the validation's
// results.
struct CPrepared {
  CTokenExpander m_tokens;
  std::vector<CItemMasks> m_masks{};
  CWholeListPack m_pack{};
};

// Each item's folders and result log, as the validation resolved them.
std::vector<CItemResult> ResolvedItems(const CCopyDirList& list, const CAppSettings& settings) {
  std::vector<CItemResult> items;
  for (int i = 0; i < list.m_items.GetSize(); ++i) {
    const CCopyDirInfo& item = list.m_items.GetAt(i);
    items.push_back(CItemResult{.m_strSrc = item.m_strSrc,
                                .m_strDst = item.m_strDst,
                                .m_strLogPath = item.m_prm.m_bLog ? LogPath(item, settings) : std::string()});
  }
  return items;
}

// What became of each item, and how the run ended: completed (with failures passed
// over or not), or stopped, and why.
void RecordOutcome(CRunResult& result, const CRunItems& items, const CRunContext& ctx, bool completed) {
  const int stoppedOn = ctx.m_nCurrentItem;
  for (size_t j = 0; j < result.m_items.size(); ++j) {
    CItemResult& item = result.m_items[j];
    const int index = static_cast<int>(j);
    item.m_outcome = completed || index < stoppedOn ? EItemOutcome::kCompleted
                     : index == stoppedOn           ? EItemOutcome::kStopped
                                                    : EItemOutcome::kNotRun;
    if (item.m_outcome != EItemOutcome::kNotRun) item.m_count = items.items[j]->m_count;
  }
  if (completed) {
    const bool failures = ctx.m_nFailuresPassed > 0 || result.m_totals.m_nFailed > 0;
    result.m_outcome = failures ? EStartOutcome::kCompletedWithFailures : EStartOutcome::kCompleted;
    return;
  }
  result.m_outcome = EStartOutcome::kStopped;
  result.m_stop = ctx.m_stop;
  if (result.m_stop.m_reason != EStopReason::kNone) return;
  const bool userStop = ctx.m_runFlag.load(std::memory_order_relaxed) == 0;
  result.m_stop = CRunStop{.m_reason = userStop ? EStopReason::kUserStop : EStopReason::kItemFailed,
                           .m_nItem = stoppedOn};
}

// Runs the validated list; a failure of the platform that escapes the runner ends the
// run here, as it would end the desktop program's worker.
void RunValidated(CRunSnapshot& snapshot, CPrepared& prepared, const CStartRequest& request, CStartEnv& env,
                  CRunResult& result) {
  CCopyDirList& list = snapshot.m_list;
  CRunContext ctx(env.host, env.clock, env.settings, env.workFolders.Buffers(), env.runFlag);
  ctx.m_pTrace = env.trace;
  ctx.m_pTokens = &prepared.m_tokens;
  ctx.m_bTest = request.test;
  ctx.m_bReverse = request.reverse;
  ctx.m_bQuiet = request.quiet;
  ctx.m_strLastLogPath = snapshot.m_strLastLogPath;
  if (!snapshot.m_strDocPath.empty()) ctx.m_bHasDocument = IdentityOfPath(snapshot.m_strDocPath, ctx.m_document);

  CRunItems items;
  items.pack = prepared.m_pack;
  for (int i = 0; i < list.m_items.GetSize(); ++i) {
    auto run = std::make_unique<CItemRun>(list.m_items.GetAt(i), env.runFlag, env.host, env.clock);
    run->m_masks = std::move(prepared.m_masks[i]);
    items.items.push_back(std::move(run));
  }
  result.m_items = ResolvedItems(list, env.settings);
  bool completed = false;
  try {
    completed = RunList(list, items, ctx, env.seams, !request.progressBars, result.m_totals) != 0;
  } catch (...) {
    if (!request.quiet) {
      env.host.ShowMessage(PlatformFailureText(std::current_exception(), kBoundaryEnumFileDlg), EMsgIcon::kError,
                           EMsgButtons::kOk);
    }
  }
  RecordOutcome(result, items, ctx, completed);
  result.m_strLastLogPath = ctx.m_strLastLogPath;
}

void CleanUp(const CStartRequest& request, CStartEnv& env) {
  std::unique_ptr<INotice> notice;
  if (!request.quiet) notice = env.host.OpenNotice(kCleaningUp, kPleaseWait);
  env.workFolders.CleanUp(env.host);
}

// Validates, checks and runs the snapshot while its document is locked; kRefused when a
// check refused it.
EStartOutcome ValidateAndRun(CRunSnapshot& snapshot, const CStartRequest& request, CStartEnv& env,
                             CRunResult& result) {
  CPrepared prepared{.m_tokens = CTokenExpander(env.settings, env.clock, snapshot.m_strDocPath)};
  CValidateEnv validate{.host = env.host,
                        .tokens = prepared.m_tokens,
                        .settings = env.settings,
                        .workFolders = env.workFolders,
                        .clock = env.clock,
                        .trace = env.trace,
                        .archiver = env.seams.archiver,
                        .test = request.test};
  if (!ValidateList(snapshot.m_list, prepared.m_masks, validate)) return EStartOutcome::kRefused;
  prepared.m_pack.m_strPackFolder = validate.packAllFolder;
  if (RefusedAfterValidation(snapshot.m_list, prepared.m_tokens, env)) return EStartOutcome::kRefused;
  if (!AllocateBuffers(snapshot.m_list, request, env)) return EStartOutcome::kRefused;
  RunValidated(snapshot, prepared, request, env, result);
  return result.m_outcome;
}

}  // namespace

CRunSnapshot TakeRunSnapshot(const CQuorvelinDoc& doc, const std::string& lastLogPath) {
  return CRunSnapshot{.m_list = doc.m_list,
                      .m_strDocPath = doc.m_path.m_strFull,
                      .m_bModified = doc.m_bModified,
                      .m_strLastLogPath = lastLogPath};
}

CRunResult StartRun(CRunSnapshot& snapshot, const CStartRequest& request, CStartEnv& env) {
  CRunResult result{.m_strLastLogPath = snapshot.m_strLastLogPath};
  if (snapshot.m_bModified) {
    Inform(env.host, kSaveFirst);
    return result;
  }
  if (snapshot.m_list.m_items.GetSize() == 0) {
    Inform(env.host, kNothingSet);
    return result;
  }
  // Two runs of one document would copy into and delete from the same folders at once.
  // A document the lock cannot be taken on for any other reason (a file system without
  // locks, a document not saved to a file) runs unguarded, as it always did.
  CDocumentLock lock;
  if (!snapshot.m_strDocPath.empty() && lock.Take(snapshot.m_strDocPath) == ELockResult::kHeldElsewhere) {
    Inform(env.host, StrPrintf(kAlreadyRunning, snapshot.m_strDocPath.c_str()));
    return result;
  }
  result.m_outcome = ValidateAndRun(snapshot, request, env, result);
  // Work folders made by a validation that then failed go too.
  if (result.m_outcome == EStartOutcome::kRefused) {
    env.workFolders.CleanUp(env.host);
    return result;
  }
  CleanUp(request, env);
  if (env.settings.LastRunDate) result.m_dtLastRun = DateTimeNow(env.clock);
  return result;
}

bool ApplyRunResult(const CRunResult& result, CQuorvelinDoc& doc, IMessageHost& host) {
  if (!result.m_dtLastRun) return true;
  doc.m_dtLastRun = *result.m_dtLastRun;
  if (doc.m_path.m_strFull.empty()) return true;
  std::string error;
  if (doc.OnSaveDocument(doc.m_path.m_strFull, error)) return true;
  host.ShowMessage(error, EMsgIcon::kError, EMsgButtons::kOk);
  return false;
}

}  // namespace ostrivane
