#include "job/start_run.h"

#include <exception>
#include <memory>
#include <vector>

#include "core/str_format.h"
#include "core/try_err.h"
#include "engine/run_context.h"
#include "engine/tokens.h"
#include "engine/validate.h"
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

// Puts the copy list back as it was before the run, on every way out: a run fills in
// working texts and dates that must never reach the settings.
class CListRestorer {
 public:
  explicit CListRestorer(CCopyDirList& list) : m_list(list), m_kept(list) {}
  ~CListRestorer() { Restore(); }
  CListRestorer(const CListRestorer&) = delete;
  CListRestorer& operator=(const CListRestorer&) = delete;
  void Restore() { m_list = m_kept; }

 private:
  CCopyDirList& m_list;
  const CCopyDirList m_kept;
};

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
bool RefusedAfterValidation(const CCopyDirList& list, const CWholeListPack& pack, CStartEnv& env) {
  if (!env.tokens.MissingKey().empty()) {
    Inform(env.host, StrPrintf(kMissingKey, env.tokens.MissingKey().c_str()));
    return true;
  }
  for (int i = 0; i < list.m_items.GetSize(); ++i) {
    const std::string refusal = SeamRefusal(list.m_items.GetAt(i), env.seams, pack);
    if (refusal.empty()) continue;
    Inform(env.host, refusal);
    return true;
  }
  return false;
}

// Runs the validated list; a failure of the platform that escapes the runner ends the
// run here, as it would end the desktop program's worker.
EStartOutcome RunValidated(CCopyDirList& list, std::vector<CItemMasks>& masks, const CWholeListPack& pack,
                           const CQuorvelinDoc& doc, const CStartRequest& request, CStartEnv& env) {
  CRunContext ctx(env.host, env.clock, env.settings, env.workFolders.Buffers(), env.runFlag);
  ctx.m_pTrace = env.trace;
  ctx.m_pTokens = &env.tokens;
  ctx.m_bTest = request.test;
  ctx.m_bReverse = request.reverse;
  ctx.m_bQuiet = request.quiet;
  if (env.lastLogPath) ctx.m_strLastLogPath = *env.lastLogPath;
  if (!doc.m_path.m_strFull.empty()) ctx.m_bHasDocument = IdentityOfPath(doc.m_path.m_strFull, ctx.m_document);

  CRunItems items;
  items.pack = pack;
  for (int i = 0; i < list.m_items.GetSize(); ++i) {
    auto run = std::make_unique<CItemRun>(list.m_items.GetAt(i), env.runFlag, env.host, env.clock);
    run->m_masks = std::move(masks[i]);
    items.items.push_back(std::move(run));
  }
  EStartOutcome outcome = EStartOutcome::kStopped;
  try {
    CCopyCount totals;
    if (RunList(list, items, ctx, env.seams, !request.progressBars, totals)) outcome = EStartOutcome::kCompleted;
  } catch (...) {
    if (!request.quiet) {
      env.host.ShowMessage(PlatformFailureText(std::current_exception(), kBoundaryEnumFileDlg), EMsgIcon::kError,
                           EMsgButtons::kOk);
    }
  }
  if (env.lastLogPath) *env.lastLogPath = ctx.m_strLastLogPath;
  return outcome;
}

void CleanUp(const CStartRequest& request, CStartEnv& env) {
  std::unique_ptr<INotice> notice;
  if (!request.quiet) notice = env.host.OpenNotice(kCleaningUp, kPleaseWait);
  env.workFolders.CleanUp(env.host);
}

// Records when the run completed and saves the document, when the settings ask for it.
void RecordLastRun(CQuorvelinDoc& doc, CStartEnv& env) {
  if (!env.settings.LastRunDate) return;
  doc.m_dtLastRun = DateTimeNow(env.clock);
  if (doc.m_path.m_strFull.empty()) return;
  std::string error;
  if (!doc.OnSaveDocument(doc.m_path.m_strFull, error)) {
    env.host.ShowMessage(error, EMsgIcon::kError, EMsgButtons::kOk);
  }
}

}  // namespace

EStartOutcome StartRun(CQuorvelinDoc& doc, const CStartRequest& request, CStartEnv& env) {
  CListRestorer restorer(doc.m_list);
  env.tokens.ClearMissingKey();
  env.tokens.SetDocumentPath(doc.m_path.m_strFull);
  if (doc.m_bModified) {
    Inform(env.host, kSaveFirst);
    return EStartOutcome::kRefused;
  }
  if (doc.m_list.m_items.GetSize() == 0) {
    Inform(env.host, kNothingSet);
    return EStartOutcome::kRefused;
  }
  // Two runs of one document would copy into and delete from the same folders at once.
  // A document the lock cannot be taken on for any other reason (a file system without
  // locks, a document not saved to a file) runs unguarded, as it always did.
  CDocumentLock lock;
  if (!doc.m_path.m_strFull.empty() && lock.Take(doc.m_path.m_strFull) == ELockResult::kHeldElsewhere) {
    Inform(env.host, StrPrintf(kAlreadyRunning, doc.m_path.m_strFull.c_str()));
    return EStartOutcome::kRefused;
  }
  EStartOutcome outcome = EStartOutcome::kRefused;
  {
    CValidateEnv validate{env.host,  env.tokens,   env.settings, env.workFolders, env.clock,
                          env.trace, env.archiver, {},           request.test};
    std::vector<CItemMasks> masks;
    CWholeListPack pack;
    if (ValidateList(doc.m_list, masks, validate)) {
      pack.m_strPackFolder = validate.packAllFolder;
      if (!RefusedAfterValidation(doc.m_list, pack, env) && AllocateBuffers(doc.m_list, request, env)) {
        outcome = RunValidated(doc.m_list, masks, pack, doc, request, env);
      }
    }
  }
  // Work folders made by a validation that then failed go too.
  if (outcome == EStartOutcome::kRefused) {
    env.workFolders.CleanUp(env.host);
    return outcome;
  }
  CleanUp(request, env);
  restorer.Restore();
  RecordLastRun(doc, env);
  return outcome;
}

}  // namespace ostrivane
