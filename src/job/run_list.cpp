#include "job/run_list.h"

#include <exception>
#include <functional>
#include <stdexcept>

#include "core/lexical_path.h"
#include "core/str_format.h"
#include "core/try_err.h"
#include "engine/compare_copy.h"
#include "engine/deletion.h"
#include "engine/folder_scan.h"
#include "engine/own_entries.h"
#include "platform/file_ops.h"
#include "engine/report_error.h"
#include "job/completion.h"
#include "job/log_open.h"
#include "platform/date_time_clock.h"
#include "platform/time_granularity.h"

namespace ostrivane {
namespace {

constexpr const char kCountFormat[] = "( %d / %d )";

constexpr const char kSummaryRule[] = "    -----------------------------";
constexpr const char kSummaryCreatedFolders[] = "      作成したフォルダ数 ･･････････････････ %5d";
constexpr const char kSummaryCopiedFiles[] = "      コピーしたファイル数 ････････････････ %5d";
constexpr const char kSummaryOverwritten[] = "          うち上書きしたファイル数 ････････(%5d)";
constexpr const char kSummaryDeletedFolders[] = "      削除したフォルダ数 ･･････････････････ %5d";
constexpr const char kSummaryDeletedFiles[] = "      削除したファイル数 ･･････････････････ %5d";
// Written only when there is something to say, so that a clean run's log keeps its form.
constexpr const char kSummaryFailed[] = "      失敗したファイル・フォルダ数 ････････ %5d";
constexpr const char kSummarySkipped[] = "      スキップした特殊ファイル数 ･･････････ %5d";

constexpr const char kRestoreNotice[] = "世代ファイルの復元中...";
constexpr const char kSaveNotice[] = "世代管理保存中...";
constexpr const char kPleaseWait[] = "しばらくお待ちください";

constexpr const char kExtractLog[] = "※ 解凍処理に失敗\n%s";
constexpr const char kPackLog[] = "※ 圧縮処理に失敗\n%s";
constexpr const char kPackPrompt[] = "圧縮処理に失敗\n%s";
// An archive the run went on without is neither renewed nor deleted.
constexpr const char kArchiveKeptLog[] = "※ 解凍できなかった圧縮ファイルは更新しません\n%s";

// An item that keeps generations copies into a work folder that the generation store
// takes over; without one the copy would vanish with the work folder, so such an item
// does not run at all.
constexpr const char kNoGenerations[] = "世代管理の機能がありません";

// A reset of the shown texts and the count text of item j.
void ReportItemCount(IProgress& progress, int j, int count) {
  progress.ResetTexts();
  const std::string text = StrPrintf(kCountFormat, j + 1, count);
  CProgressInfo info;
  info.count = text.c_str();
  progress.Report(info);
}

// What every pass over item j starts from: the run, its remembered answers, zeroed
// counters, and none of what an earlier pass worked out for itself (the date prefix of
// names follows m_dtRun, which a later run changes; the flat copy's deferred deletion
// belongs to the pass that set it).
void StartPass(CItemRun& run, CRunContext& ctx, int j) {
  run.m_pRun = &ctx;
  run.m_nIndex = j;
  run.m_nOverwriteDecision = run.Prm().m_bConfirmOverwrite ? 0 : 1;
  run.m_nDeleteDecision = run.Prm().m_bConfirmDelete ? 0 : 1;
  run.m_count = CCopyCount();
  run.m_namePrefix.reset();
  run.m_nFlatDstDeletion = kFlatDstNone;
  run.m_pCopyListener = nullptr;
}

// Where an item's own archive lies: the whole-list pack folder, or its destination.
const std::string& PackPlace(const CCopyDirInfo& item, const CWholeListPack& pack) {
  return item.m_prm.m_bPackAll ? pack.m_strPackFolder : item.m_strDst;
}

// The folder that is packed, and that an archive is unpacked into.
const std::string& PackSource(const CCopyDirInfo& item) {
  return item.m_prm.m_bDiff ? item.m_strDiffWork : item.m_strDstWork;
}

// Runs an archiver call until it succeeds (true), or the error policy goes on without
// it (false).
bool ArchiveWithRetry(CItemRun& run, const char* logFormat, const char* promptFormat,
                      const std::function<std::string()>& call) {  // throw CTryErr
  for (;;) {
    const std::string message = call();
    if (message.empty()) return true;
    const EErrorAnswer answer =
        ReportError(run, StrPrintf(logFormat, message.c_str()), StrPrintf(promptFormat, message.c_str()));
    if (answer == EErrorAnswer::kRetry) continue;
    if (answer == EErrorAnswer::kContinue) return false;
    throw CTryErr();
  }
}

// The notices of a pass are not shown in a quiet run.
std::unique_ptr<INotice> OpenRunNotice(CRunContext& ctx, const char* first) {
  if (ctx.m_bQuiet) return nullptr;
  return ctx.m_host.OpenNotice(first, kPleaseWait);
}

void RequireSeams(const CItemRun& run, const CRunSeams& seams) {  // throw CTryErr
  const std::string refusal = SeamRefusal(*run.m_pItem, seams);
  if (!refusal.empty()) throw CTryErr(refusal, 0);
}

// An archive that could not be unpacked is left as it is: noted in the item's log.
void KeepArchive(CItemRun& run, CWholeListPack& pack, const std::string& archive) {
  pack.m_keptItems.insert(run.m_nIndex);
  run.m_log.WriteLine(StrPrintf(kArchiveKeptLog, archive.c_str()));
}

// Unpacks the whole-list archive (first item) and the item's own archive into the work
// folders.
void Unpack(CItemRun& run, IRunArchiver& archiver, CWholeListPack& pack) {  // throw CTryErr
  const CCopyDirInfo& item = *run.m_pItem;
  const CCopyPrm& prm = item.m_prm;
  if (run.m_nIndex == 0 && prm.m_bPackAll) {
    pack.m_strArchiveFolder = item.m_strDst;
    pack.m_strArchiveName = ArchiveName(prm.m_strPacAllName, item.m_dtRun);
    pack.m_strWork = item.m_strPacWork;
    const std::string all = JoinPath(pack.m_strArchiveFolder, pack.m_strArchiveName);
    if (!ArchiveWithRetry(run, kExtractLog, kExtractPrompt,
                          [&] { return archiver.Extract(all, pack.m_strPackFolder, item.m_strPacWork); })) {
      pack.m_bKeepWholeList = true;
      run.m_log.WriteLine(StrPrintf(kArchiveKeptLog, all.c_str()));
    }
  }
  const std::string own = JoinPath(PackPlace(item, pack), ArchiveName(prm.m_strPacName, item.m_dtRun));
  // Inside a whole-list archive that is kept, the item's archive is kept with it.
  if (prm.m_bPackAll && pack.m_bKeepWholeList) {
    pack.m_keptItems.insert(run.m_nIndex);
    return;
  }
  if (!ArchiveWithRetry(run, kExtractLog, kExtractPrompt,
                        [&] { return archiver.Extract(own, PackSource(item), item.m_strPacWork); })) {
    KeepArchive(run, pack, own);
  }
}

// Packs the item's archive.
void Pack(CItemRun& run, const CRunSeams& seams, CWholeListPack& pack) {  // throw CTryErr
  const CCopyDirInfo& item = *run.m_pItem;
  IRunPlugins* plugins = seams.plugins;
  pack.m_bPacked = true;
  const std::string place = PackPlace(item, pack);
  const std::string name = ArchiveName(item.m_prm.m_strPacName, item.m_dtRun);
  if (plugins) plugins->OnPacStart(run, place, name);
  ArchiveWithRetry(run, kPackLog, kPackPrompt, [&] {
    return seams.archiver->Pack(PackSource(item), JoinPath(place, name), item.m_strPacWork);
  });
  if (plugins) plugins->OnPacFinish(run, place, name);
}

// After the last item: the whole-list archive that the first item set up, under its
// name, with the first item's error policy.
void PackWholeList(CItemRun& first, const CRunSeams& seams, const CWholeListPack& pack) {  // throw CTryErr
  if (pack.m_strArchiveFolder.empty() || !pack.m_bPacked || pack.m_bKeepWholeList) return;
  IRunPlugins* plugins = seams.plugins;
  const std::string& name = pack.m_strArchiveName;
  if (plugins) plugins->OnAllPacStart(pack.m_strArchiveFolder, name);
  ArchiveWithRetry(first, kPackLog, kPackPrompt, [&] {
    return seams.archiver->Pack(pack.m_strPackFolder, JoinPath(pack.m_strArchiveFolder, name), pack.m_strWork);
  });
  if (plugins) plugins->OnAllPacFinish(pack.m_strArchiveFolder, name);
}

// Reads the from side: in the single pass comparing and copying folder by folder, in
// the first of two passes only reading (the states completed afterwards).
int Scan(CItemRun& run, bool singlePass) {  // throw std::bad_alloc
  const std::string rootName = LastComponent(run.m_strFromWork);
  if (singlePass) {
    CCompareVisitor visitor(run);
    return ScanTree(run, run.m_fldSrc,
                    {.path = run.m_strFromWork, .name = rootName, .counterpart = &run.m_fldDst, .visitor = &visitor});
  }
  if (!ScanTree(run, run.m_fldSrc, {.path = run.m_strFromWork, .name = rootName})) return 0;
  PropagateStates(run.m_fldSrc, run.Prm().m_bSubFolders != 0);
  return 1;
}

void WriteSummaryLines(CResultLog& log, const CCopyCount& count) {
  log.WriteLine(kSummaryRule);
  log.WriteLineF(kSummaryCreatedFolders, count.m_nCreatedFolders);
  log.WriteLineF(kSummaryCopiedFiles, count.m_nCopiedFiles);
  log.WriteLineF(kSummaryOverwritten, count.m_nOverwrittenFiles);
  log.WriteLineF(kSummaryDeletedFolders, count.m_nDeletedFolders);
  log.WriteLineF(kSummaryDeletedFiles, count.m_nDeletedFiles);
  if (count.m_nFailed != 0) log.WriteLineF(kSummaryFailed, count.m_nFailed);
  if (count.m_nSkipped != 0) log.WriteLineF(kSummarySkipped, count.m_nSkipped);
}

// Gives every destination folder the pass wrote into its source folder's times, now
// that nothing more is written or deleted in it (a refusal leaves the time as it is).
void ApplyFolderTimes(CItemRun& run) {
  for (const auto& [folder, info] : run.m_folderTimes) {
    static_cast<void>(SetEntryTimes(folder, info.m_ftWrite, info.m_ftAccess));
  }
  run.m_folderTimes.clear();
}

// The steps of one pass; 0 when the item ends early. throw CTryErr, std::exception
int RunItemSteps(CItemRun& run, CRunContext& ctx, const CRunSeams& seams, CWholeListPack& pack, bool singlePass,
                 bool secondPass) {
  const bool working = singlePass || secondPass;
  const CCopyPrm& prm = run.Prm();
  if (!secondPass) RequireSeams(run, seams);
  if (working) {
    run.m_changedPaths.clear();
    run.m_deletedPaths.clear();
    if (seams.plugins) {
      if (!seams.plugins->OnStart(run)) return 0;
      run.m_pCopyListener = seams.plugins->CopyListener(run);
    }
  }
  OpenItemLog(run, secondPass);
  NoteOwnEntries(run);
  {
    CProgressInfo info;
    info.source = run.m_strFromPath.c_str();
    info.destination = run.m_strToPath.c_str();
    run.m_progress.Report(info);
  }
  if (!secondPass) {
    run.ClearTrees();
    if (prm.m_bPack) Unpack(run, *seams.archiver, pack);
    if (prm.m_bDiff) {
      const auto notice = OpenRunNotice(ctx, kRestoreNotice);
      if (!seams.generations->Restore(run, notice.get())) return 0;
    }
    if (seams.plugins && !seams.plugins->OnStandby(run)) return 0;
    if (!Scan(run, singlePass)) return 0;
    if (!working) return 1;
  } else if (!CompareAndCopy(run, run.m_fldSrc, &run.m_fldDst, {.recurse = true, .root = true})) {
    return 0;
  }
  if (!DeleteFolders(run)) return 0;
  if (!RemoveLeftovers(run)) return 0;
  ApplyFolderTimes(run);
  WriteSummaryLines(run.m_log, run.m_count);
  if (ctx.m_bTest) return 1;
  // What was copied against an archive that could not be unpacked would save a
  // store or an archive without the earlier state: neither is saved.
  if (pack.m_keptItems.count(run.m_nIndex) != 0) return 1;
  // A reverse run writes into the source folder: nothing of it belongs in the store.
  if (prm.m_bDiff && !ctx.m_bReverse) {
    const auto notice = OpenRunNotice(ctx, kSaveNotice);
    if (!seams.generations->Save(run, notice.get())) return 0;
  }
  if (prm.m_bPack) Pack(run, seams, pack);
  return 1;
}

// The result summary, then the completion actions the list asks for, through whatever
// the host plays and sends with.
void ShowSummaryAndComplete(IRunHost& host, const CCopyCount& totals, const CCopyDirList& list) {
  host.ShowSummary(totals);
  if (ICompletionOutput* output = host.CompletionOutput()) RunCompletionActions(list, *output);
}

void ShowPlatformFailure(CRunContext& ctx, const std::string& text) {
  if (!ctx.m_bQuiet) ctx.m_host.ShowMessage(text, EMsgIcon::kError, EMsgButtons::kOk);
}

}  // namespace

std::string ArchiveName(const std::string& pattern, const CDateTime& when) {
  return when.Format(pattern.c_str()) + ".LZH";
}

std::string SeamRefusal(const CCopyDirInfo& item, const CRunSeams& seams) {
  const CCopyPrm& prm = item.m_prm;
  if (prm.m_bPack && !seams.archiver) return kArchiverMissing;
  if (prm.m_bDiff && !seams.generations) return kNoGenerations;
  return std::string();
}

void SetDirection(CItemRun& run, bool reverse) {
  const CCopyDirInfo& item = *run.m_pItem;
  run.m_strFromPath = reverse ? item.m_strDst : item.m_strSrc;
  run.m_strFromWork = reverse ? item.m_strDstWork : item.m_strSrcWork;
  run.m_strToPath = reverse ? item.m_strSrc : item.m_strDst;
  run.m_strToWork = reverse ? item.m_strSrcWork : item.m_strDstWork;
  run.m_bCoarseTimes = SidesKeepCoarseTimes(run.m_strFromWork, run.m_strToWork);
}

int RunItem(CItemRun& run, CRunContext& ctx, const CRunSeams& seams, CWholeListPack& pack, bool singlePass,
            bool secondPass) {
  int result = 0;
  try {
    const int steps = RunItemSteps(run, ctx, seams, pack, singlePass, secondPass);
    // The whole-list archive ends the last item's pass, before its plug-ins hear that
    // the item is finished.
    const bool lastWorking = (singlePass || secondPass) && run.m_nIndex + 1 == ctx.m_nItemCount;
    if (steps && lastWorking && !ctx.m_bTest && pack.m_pFirstRun) PackWholeList(*pack.m_pFirstRun, seams, pack);
    result = steps;
  } catch (const CTryErr& err) {
    // An empty one was reported where it was raised; one with a message was not.
    if (!ctx.m_bQuiet) err.Show(ctx.m_host);
  } catch (const std::exception& failure) {
    ShowPlatformFailure(ctx, PlatformFailureText(failure, kBoundaryCopyInfo));
  } catch (...) {
    ShowPlatformFailure(ctx, PlatformFailureText(std::current_exception(), kBoundaryCopyInfo));
  }
  run.m_log.Close();
  if ((singlePass || secondPass) && seams.plugins) seams.plugins->OnFinish(run);
  run.m_pCopyListener = nullptr;
  return result;
}

int RunList(CCopyDirList& list, CRunItems& items, CRunContext& ctx, const CRunSeams& seams, bool singlePass,
            CCopyCount& totals) {
  const int count = list.m_items.GetSize();
  if (static_cast<int>(items.items.size()) != count) throw std::logic_error("RunList: one working state per item");
  IRunHost& host = ctx.m_host;
  totals = CCopyCount();
  ctx.m_dtStart = DateTimeNow(ctx.m_clock);
  ctx.m_nCurrentItem = 0;
  ctx.m_nItemCount = count;
  ctx.m_nOverwriteDecision = 0;
  ctx.m_nDeleteDecision = 0;
  items.pack.m_bPacked = false;
  items.pack.m_strArchiveFolder.clear();
  items.pack.m_bKeepWholeList = false;
  items.pack.m_keptItems.clear();
  items.pack.m_pFirstRun = count > 0 ? items.items[0].get() : nullptr;

  int result = 0;
  try {
    ReportBar(host, EProgressKind::kStartListBar, -1, count);
    for (int j = 0; j < count; ++j) {
      CItemRun& run = *items.items[j];
      ctx.m_nCurrentItem = j;
      list.m_items.GetAt(j).m_dtRun = ctx.m_dtStart;
      StartPass(run, ctx, j);
      SetDirection(run, ctx.m_bReverse);
      ReportItemCount(run.m_progress, j, count);
      ReportBar(run.m_progress, EProgressKind::kStepListBar);
      ReportBar(run.m_progress, EProgressKind::kStartItemBar, 1, 1);  // the item's size is not known yet
      if (!RunItem(run, ctx, seams, items.pack, singlePass, false)) throw CTryErr();
      if (!singlePass) {
        ReportBar(run.m_progress, EProgressKind::kStartItemBar, kItemBarPositions, run.m_fldSrc.CountEntries(), 0,
                  static_cast<int64_t>(run.m_fldSrc.CountFileBytes()));
        const int32_t scanSkipped = run.m_count.m_nSkipped;  // the source's, met by the reading pass
        StartPass(run, ctx, j);
        run.m_count.m_nSkipped = scanSkipped;
        ReportItemCount(run.m_progress, j, count);
        if (!RunItem(run, ctx, seams, items.pack, false, true)) throw CTryErr();
      }
      totals += run.m_count;
    }
    if (!ctx.m_bQuiet) ShowSummaryAndComplete(host, totals, list);
    result = 1;
  } catch (const CTryErr& err) {
    if (!ctx.m_bQuiet) err.Show(host);
  }

  // The log paths need the folders the validation resolved, which the clearing forgets.
  CLogsToOpen logs;
  logs.Collect(list, ctx.m_settings);
  for (int j = 0; j < count; ++j) {
    if (seams.plugins) seams.plugins->OnEnd(j + 1, count, list.m_items.GetAt(j));
  }
  for (int j = 0; j < count; ++j) {
    list.m_items.GetAt(j).ClearRunState();
    items.items[j]->ClearTrees();
  }
  logs.Open(host);
  return result;
}

}  // namespace ostrivane
