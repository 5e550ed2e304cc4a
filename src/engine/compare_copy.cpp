#include "engine/compare_copy.h"

#include <algorithm>

#include "core/lexical_path.h"
#include "core/str_format.h"
#include "engine/copy_one_file.h"
#include "engine/deletion.h"
#include "engine/file_decision.h"
#include "engine/own_entries.h"
#include "engine/report_error.h"
#include "engine/run_context.h"
#include "engine/tokens.h"
#include "platform/file_ops.h"
#include "platform/system_error.h"

namespace ostrivane {
namespace {

// --- Progress and log texts ----------------------------------------------------------

// units files or folders begin; bytes: the sizes of files that are done.
void AdvanceBar(IProgress& progress, int units, uint64_t bytes = 0) {
  if (units <= 0 && bytes == 0) return;
  ReportBar(progress, EProgressKind::kAdvanceItemBar, -1, -1, std::max(units, 0), static_cast<int64_t>(bytes));
}

// Tells the display how far the copy of a file larger than one block has come; its
// end shows as the advance after it, so a file copied in one block costs nothing.
class CFileProgress final : public ICopyProgress {
 public:
  CFileProgress(IProgress& progress, uint64_t size) : m_progress(progress), m_nSize(size) {}
  void Copied(uint64_t copied) override {
    if (copied < m_nSize) ReportFileProgress(m_progress, static_cast<int64_t>(copied), static_cast<int64_t>(m_nSize));
  }

 private:
  IProgress& m_progress;
  uint64_t m_nSize;
};

// The item's header: its number, the run's start, and both sides with their work
// folders where those differ from the names the user knows.
void WriteHeader(CItemRun& run) {
  CResultLog& log = run.m_log;
  log.WriteLineF("--(%d/%d)------------------------------------------- %s", run.m_nIndex + 1,
                 run.m_pRun->m_nItemCount, run.m_pItem->m_dtRun.Format("%Y/%m/%d %H:%M:%S").c_str());
  if (run.m_strFromPath != run.m_strFromWork) {
    log.WriteLineF("%s (作業ﾌｫﾙﾀﾞ：%s)", run.m_strFromPath.c_str(), run.m_strFromWork.c_str());
  } else {
    log.WriteLineF("%s", run.m_strFromPath.c_str());
  }
  if (run.m_strToPath != run.m_strToWork) {
    log.WriteLineF("  → %s (作業ﾌｫﾙﾀﾞ：%s)", run.m_strToPath.c_str(), run.m_strToWork.c_str());
  } else {
    log.WriteLineF("  → %s", run.m_strToPath.c_str());
  }
}

// Runs op (which fills its error text and returns false on failure) until it succeeds:
// 1. A failure is reported through the item's error policy with the two formats, each
// filled with subject and the error text: retry runs op again, continue gives 2, any
// other answer 0 (end the item).
template <class Op>
int TryReported(CItemRun& run, const char* logFormat, const char* promptFormat, const std::string& subject,
                Op op) {
  for (;;) {
    std::string error;
    if (op(error)) return 1;
    const EErrorAnswer answer = ReportError(run, StrPrintf(logFormat, subject.c_str(), error.c_str()),
                                            StrPrintf(promptFormat, subject.c_str(), error.c_str()));
    if (answer != EErrorAnswer::kRetry) return answer == EErrorAnswer::kContinue ? 2 : 0;
  }
}

// --- One level -------------------------------------------------------------------------

// What one call works with.
struct CLevel {
  CLevel(CItemRun& r, CFolder& s, CFolder* c)
      : run(r),
        prm(r.Prm()),
        src(s),
        counterpart(c),
        test(r.m_pRun->m_bTest),
        rel(s.m_strRel),
        fromFolder(JoinPath(r.m_strFromWork, rel)),
        dstFolder(JoinPath(r.m_strToWork, rel)),
        toFolder(dstFolder),
        dstRel(rel) {}

  CItemRun& run;
  const CCopyPrm& prm;
  CFolder& src;
  CFolder* counterpart;        // the destination folder paired with src, or null
  CFolder* pairRec = nullptr;  // the destination record the deletions pair src with
  CFolder* nameRec = nullptr;  // where destination names are looked up and registered
  CFolder stand;               // stands in for a missing counterpart
  bool test;
  std::string rel;
  std::string fromFolder;
  std::string dstFolder;  // the destination folder of src
  std::string toFolder;   // where src's files go: dstFolder, or the to work folder (flat)
  std::string dstRel;     // toFolder below the to work folder
  bool copiedHeader = false;
  bool failed = false;  // a file of the level could not be copied
};

// Reads the counterpart level from the destination. In a test run whose destination is
// not there yet, the destination counts as empty (a real run would have created it).
int ReadCounterpart(CLevel& lv, bool root) {
  CItemRun& run = lv.run;
  CFolder* other = lv.counterpart;
  if (other != nullptr && !other->m_bPlaceholder) {
    const std::string name = root ? LastComponent(run.m_strToWork) : lv.src.m_strName;
    // "/." follows a root that is a link, as the scan and the real run do.
    if (root && lv.test && PathKind(run.m_strToPath + "/.") != EPathKind::kFolder) {
      other->ResetLists();
      other->SetNames(lv.dstFolder, lv.rel, name);
    } else if (!ScanFolder(run, *other, {.path = lv.dstFolder, .rel = lv.rel, .name = name, .root = root},
                           EScanReport::kQuiet)) {
      return 0;
    }
  }
  if (root) {
    if (other != nullptr && !other->m_bPlaceholder) {
      run.m_fldDstTop = *other;
    } else {
      run.m_fldDstTop.ResetAll();
    }
  }
  return 1;
}

// Makes sure the destination folder of the level is a real folder, creating it when the
// other side lacks it (logged and counted also in a test run). A folder in place that
// is not one (a link put there, a file) is refused as a folder that cannot be made:
// nothing is ever written through a link below the root. 1 ready, 2 failed and the
// error policy went on, 0 to end the item.
int EnsureDestinationFolder(CLevel& lv, bool create) {
  CItemRun& run = lv.run;
  if (create) {
    run.m_log.WriteLine("");
    run.m_log.WriteLine("    ★ ﾌｫﾙﾀﾞの作成");
    run.m_log.WriteLineF("        %s/", lv.toFolder.c_str());
  }
  if (lv.test) {
    if (create) ++run.m_count.m_nCreatedFolders;
    return 1;
  }
  const int result =
      TryReported(run, "※ フォルダの作成に失敗:%s\n%s", "フォルダの作成に失敗\n%s\n%s", lv.toFolder, [&](std::string& error) {
        int code = 0;
        if (create && CreateFolderPath(lv.toFolder, run.m_strToWork, &code)) return true;
        if (!create && PathKind(lv.toFolder) == EPathKind::kFolder) return true;
        error = SystemErrorText(code != 0 ? code : ENOTDIR);
        return false;
      });
  if (result == 1 && create) ++run.m_count.m_nCreatedFolders;
  // The generation store keeps a folder the pass made even when no file goes into it.
  if (result == 1 && create && lv.prm.m_bDiff && !lv.dstRel.empty()) run.m_changedPaths.push_back(lv.dstRel);
  return result;
}

// The destination folder of the level could not be made: nothing at or below it is
// copied, and nothing on either side is deleted against it.
void GiveUpLevel(CLevel& lv) {
  CItemRun& run = lv.run;
  ++run.m_count.m_nFailed;
  CDeletionNotes& notes = run.m_deletion;
  notes.m_failedFolders.push_back(lv.rel);
  notes.m_blindSrc.push_back(lv.rel);
  notes.m_blindDst.push_back(lv.rel);
  lv.src.m_bComplete = 0;
}

// The folder that takes the previous file in overwrite mode 3: the move-aside folder
// with the item's tokens expanded, the run's dated folder, the destination's relative
// folder, and the stored name.
std::string MoveAsidePath(const CLevel& lv, const std::string& stored) {
  const CCopyDirInfo& item = *lv.run.m_pItem;
  std::string path = MoveAsideRoot(lv.run);
  if (lv.prm.m_bMoveDated) {
    const CCopyPrm& p = lv.prm;
    const std::string pattern = DatePattern({.year = p.m_bMoveY,
                                             .month = p.m_bMoveM,
                                             .day = p.m_bMoveD,
                                             .hour = p.m_bMoveH,
                                             .minute = p.m_bMoveMin,
                                             .second = p.m_bMoveS});
    path = JoinPath(path, item.m_dtRun.Format(pattern.c_str()));
  }
  return JoinPath(path, lv.dstRel, stored);
}

COverwriteQuestion OverwriteQuestion(const CLevel& lv, const COneFile& file, const std::string& name,
                                     const std::string& stored, const CFileInfo& dst) {
  COverwriteQuestion question;
  question.srcFolder = lv.fromFolder;
  question.srcName = name;
  question.srcTime = file.m_info.WriteDateTime();
  question.srcSize = file.m_info.m_nSize;
  question.dstFolder = lv.toFolder;
  question.dstName = stored;
  question.dstTime = dst.WriteDateTime();
  question.dstSize = dst.m_nSize;
  const int32_t mode = lv.prm.m_nOverwriteMode;
  question.mode = mode == kOverwriteToTrash ? 1 : mode == kOverwriteMoveAside ? 2 : 0;
  return question;
}

CCopyRequest CopyRequest(const CLevel& lv, const COneFile& file, const std::string& stored, bool exists,
                         const std::string& moveAside) {
  const CCopyPrm& prm = lv.prm;
  CCopyRequest req;
  req.src = JoinPath(lv.fromFolder, file.m_strName);
  req.srcFolder = lv.fromFolder;
  req.srcName = file.m_strName;
  req.dst = JoinPath(lv.toFolder, stored);
  req.dstFolder = lv.toFolder;
  req.dstName = stored;
  req.exists = exists;
  req.info = file.m_info;
  req.setAttr = prm.m_bSetAttr ? prm.m_nSetAttr : 0;
  req.safe = prm.m_bSafeOverwrite != 0;
  req.move = prm.m_bMove != 0;
  req.verify = prm.m_bVerify != 0;
  req.mode = prm.m_nOverwriteMode;
  req.moveAside = moveAside;
  return req;
}

// The folder of a copied file as the plug-ins are told it: the work folder, "/" and the
// relative folder, so at the root the work folder and "/". That is the text plug-ins
// have always been given, which is why it is not a JoinPath.
std::string PlugInFolderText(const std::string& work, const std::string& rel) {
  return StrPrintf("%s/%s", work.c_str(), rel.c_str());
}

// What a copy that is done (or, in a test run, would be) leaves behind: the counters,
// the generation store's record and the plug-ins' news. 0 when a plug-in ends the item.
int RecordCopy(CLevel& lv, const CCopyRequest& req, const COneFile& file) {
  CItemRun& run = lv.run;
  ++run.m_count.m_nCopiedFiles;
  if (req.exists) ++run.m_count.m_nOverwrittenFiles;
  if (lv.test) return 1;
  // The store saves what lies in the destination, so the path is the one written.
  if (lv.prm.m_bDiff) run.m_changedPaths.push_back(JoinPath(lv.dstRel, req.dstName));
  if (run.m_pCopyListener == nullptr) return 1;
  const int answer = run.m_pCopyListener->OnCopy(req.src, req.dst, PlugInFolderText(run.m_strFromWork, lv.rel),
                                                 PlugInFolderText(run.m_strToWork, lv.dstRel), lv.rel,
                                                 file.m_strName);
  return answer != 0 ? 1 : 0;
}

// Registers the stored name in the level's destination record, so that a later source
// file reaching the same name (a flat copy, upper-case names) finds it as an existing
// file with the times it now has, and the deletions take it for a file of the source.
void RegisterName(CLevel& lv, const CCopyRequest& req, bool copied) {
  const int pos = FindOrAddFile(*lv.nameRec, req.dstName, req.info);
  if (copied) lv.nameRec->m_subFiles.GetAt(pos).m_info = req.info;
}

// Copies file as a new file or over the existing one (also the test run's account of
// it). 1 to go on, 0 to end the item.
int CopyFile(CLevel& lv, COneFile& file, const std::string& name, CCopyRequest req) {
  CItemRun& run = lv.run;
  if (!lv.copiedHeader) {
    lv.copiedHeader = true;
    run.m_log.WriteLine("");
    run.m_log.WriteLine("    ｺﾋﾟｰしたﾌｧｲﾙ");
    run.m_log.WriteLineF("        %s/", lv.toFolder.c_str());
  }
  ReportTexts(run.m_progress, nullptr, nullptr, file.m_strName.c_str());
  run.m_log.WriteLineF("             %s", name.c_str());

  int result = 1;
  if (!lv.test) {
    CFileProgress progress(run.m_progress, req.info.m_nSize);
    req.progress = &progress;
    result = TryReported(
        run, "※ コピーに失敗:%s\n%s", "コピーに失敗\n%s\n%s", req.src,
        [&](std::string& error) { return CopyOneFile(req, error, run.m_pRun->m_buffers, run.m_clock) != 0; });
    req.progress = nullptr;
    if (result == 0) return 0;
  }
  const bool copied = result == 1;
  if (!copied) {
    // Not in the destination for certain: it must not count as a file of the source only.
    file.m_bKeep = 1;
    ++run.m_count.m_nFailed;
    lv.failed = true;
  }
  if (copied && !RecordCopy(lv, req, file)) return 0;
  // A copy that failed may still have left a file under the name (the new copy, when
  // only a later step failed): the next file of that name must not take it for free.
  if (copied || PathKind(req.dst) != EPathKind::kNothing) RegisterName(lv, req, copied);
  if (copied && !lv.test && lv.prm.m_bMove) file.m_bGone = 1;
  return 1;
}

// One file of the level: the decision table, the overwrite confirmation, the copy.
int HandleFile(CLevel& lv, COneFile& file) {
  CItemRun& run = lv.run;
  const std::string name = DestinationName(run, file.m_strName);
  const std::string stored = StoredName(lv.prm, name);
  CFileInfo dstInfo;
  const CFileInfo* dst = nullptr;
  const int pos = lv.nameRec->m_subFiles.Find(stored);
  if (pos >= 0 && !lv.nameRec->m_subFiles.GetAt(pos).m_bGone) {
    dstInfo = lv.nameRec->m_subFiles.GetAt(pos).m_info;
    dst = &dstInfo;
  }
  const CDecisionRules rules{.prm = lv.prm, .masks = run.m_masks, .coarseTimes = run.m_bCoarseTimes};
  const CFileDecision decision = DecideFile(rules, lv.rel, file, dst);
  if (decision.verdict == kVerdictSkip) return 1;
  std::string moveAside;
  if (decision.verdict == kVerdictOverwrite) {
    const std::string dstPath = JoinPath(lv.toFolder, stored);
    if (!ConfirmOverwrite(run, OverwriteQuestion(lv, file, name, stored, dstInfo), dstPath)) return 1;
    if (lv.prm.m_nOverwriteMode == kOverwriteMoveAside) moveAside = MoveAsidePath(lv, stored);
  }
  return CopyFile(lv, file, name, CopyRequest(lv, file, stored, dst != nullptr, moveAside));
}

int HandleFiles(CLevel& lv) {
  TTStrKeyArray<COneFile>& files = lv.src.m_subFiles;
  for (int i = 0; i < files.GetCount(); ++i) {
    if (lv.run.StopRequested()) return 0;
    AdvanceBar(lv.run.m_progress, 1);
    if (!HandleFile(lv, files.GetAt(i))) return 0;
    AdvanceBar(lv.run.m_progress, 0, files.GetAt(i).m_info.m_nSize);
  }
  return 1;
}

// The destination folder takes the source folder's times once the pass is done (not
// when a file of it failed: the folder is not up to date).
void NoteFolderTime(CLevel& lv, bool root) {
  if (lv.test || root || lv.src.m_info.m_ftWrite == 0) return;
  lv.run.m_folderTimes.emplace_back(lv.toFolder, lv.src.m_info);
}

// The destination folder and the files of the level. 1 to go on, 0 to end the item.
int CopyLevel(CLevel& lv, bool root) {
  const CCopyPrm& prm = lv.prm;
  CFolder& src = lv.src;
  // With the source deleted first, a folder missing in the destination has lost its
  // files already; and only selected folders have their files copied.
  const bool paired =
      (lv.pairRec != nullptr && !lv.pairRec->m_bPlaceholder) || !(prm.m_bDelSrc && prm.m_bDelSrcFirst);
  const bool selected = src.m_nState == CFolder::kStateCopyMask || src.m_nState == CFolder::kStateAll;
  if (!paired || !selected) {
    AdvanceBar(lv.run.m_progress, src.m_subFiles.GetCount(), src.LevelFileBytes());
    return 1;
  }
  if (!root && prm.m_bFlat) {
    // Every file goes into the destination root, which exists; the source folder is
    // therefore not one that exists on its side only.
    lv.toFolder = lv.run.m_strToWork;
    lv.dstRel.clear();
    src.m_bUnmatched = 0;
    src.m_bPeerPlaceholder = 0;
    return HandleFiles(lv);
  }
  if (!root && !prm.m_bEmptyFolders && src.m_subFiles.GetCount() == 0 && src.m_bComplete) return 1;

  ReportTexts(lv.run.m_progress, kCompareStatus, nullptr, nullptr);
  CFolder* other = lv.counterpart;
  const bool there = other != nullptr && !other->m_bPlaceholder;
  const bool create = !prm.m_bOnlyExist && !there;
  // A counterpart that was just listed (never through a link below the root) is a real
  // folder; one whose listing was refused may be a link put in its place.
  const bool doubtful = there && !root && other->m_bUnreadable;
  const int ready = create || doubtful ? EnsureDestinationFolder(lv, create) : 1;
  if (ready == 0) return 0;
  if (ready == 2) {
    GiveUpLevel(lv);
    AdvanceBar(lv.run.m_progress, src.m_subFiles.GetCount(), src.LevelFileBytes());
    return 1;
  }

  src.m_bUnmatched = 0;
  src.m_bPeerPlaceholder = 0;
  if (other != nullptr) {
    other->m_bUnmatched = 0;
    other->m_bPlaceholder = 0;
    other->m_bPeerPlaceholder = 0;
    if (src.m_subFiles.GetCount() > 0) other->m_bComplete = 0;
  }
  if (!HandleFiles(lv)) return 0;
  if (!lv.failed) NoteFolderTime(lv, root);
  return 1;
}

// The flat copy pairs the destination root with every source file of the tree: each
// level's files join the record of their destination names before they are released.
void CollectFlatNames(CItemRun& run, const CFolder& src) {
  if (run.m_nFlatDstDeletion != kFlatDstDeferred) return;
  CFolder& names = run.m_fldFlatNames;
  if (src.m_bUnreadable) names.m_bUnreadable = 1;
  for (int i = 0; i < src.m_subFiles.GetCount(); ++i) {
    const COneFile& file = src.m_subFiles.GetAt(i);
    names.AddFile(StoredDestinationName(run, file.m_strName), file.m_info);
  }
}

// The level is done: only the folder skeleton is kept.
void ReleaseLevel(CItemRun& run, CFolder& src, CFolder* counterpart) {
  CollectFlatNames(run, src);
  src.m_subFiles.RemoveAll();
  if (counterpart != nullptr) counterpart->m_subFiles.RemoveAll();
}

void StartItem(CItemRun& run) {
  WriteHeader(run);
  if (!run.m_pRun->m_bTest && PathKind(run.m_strToPath + "/.") != EPathKind::kFolder) {
    static_cast<void>(CreateFolderPath(run.m_strToPath, run.m_strToPath));  // a failure shows in what follows
  }
  const CCopyPrm& prm = run.Prm();
  run.m_nFlatDstDeletion = prm.m_bFlat && prm.m_bDelDst ? kFlatDstDeferred : kFlatDstNone;
  run.m_fldFlatNames.ResetAll();
}

// Steps into the sub-folders of src (the two-pass form).
int CompareSubFolders(CItemRun& run, CFolder& src, CFolder* counterpart) {
  for (int i = 0; i < src.m_subFolders.GetCount(); ++i) {
    if (run.StopRequested()) return 0;
    AdvanceBar(run.m_progress, 1);
    CFolder& sub = src.m_subFolders.GetAt(i);
    CFolder* subCounterpart = counterpart ? PairSubFolder(run, *counterpart, sub, sub.m_strRel) : nullptr;
    if (!CompareAndCopy(run, sub, subCounterpart, {.recurse = true})) return 0;
  }
  return 1;
}

// The counterpart's sub-folders that no source folder claimed exist in the destination
// only; their files go at every depth.
int DeleteDstOnlyFolders(CItemRun& run, const CFolder& src, CFolder* counterpart) {
  if (counterpart == nullptr || !run.Prm().m_bDelDst) return 1;
  const std::string folder = JoinPath(run.m_strToWork, src.m_strRel);
  for (int i = 0; i < counterpart->m_subFolders.GetCount(); ++i) {
    CFolder& sub = counterpart->m_subFolders.GetAt(i);
    if (!sub.m_bUnmatched) continue;
    if (src.m_bUnreadable) {
      // A source folder that could not be listed in full leaves its counterpart's
      // sub-folders unclaimed without proving anything about them: they stay whole.
      sub.m_bComplete = 0;
      continue;
    }
    const std::string name = sub.m_strName;
    if (!DeleteDstOnlyTree(run, sub, JoinPath(folder, name), JoinPath(src.m_strRel, name), name)) return 0;
  }
  return 1;
}

// The flat copy's destination-only files, once the whole tree is known. Nothing is
// deleted when a source folder could not be read in full: its files are unknown.
int FinishFlatDeletion(CItemRun& run) {
  if (run.m_nFlatDstDeletion != kFlatDstDeferred) return 1;
  int result = 1;
  if (!run.m_fldFlatNames.m_bUnreadable) {
    run.m_nFlatDstDeletion = kFlatDstFinal;
    result = DeleteOneSideFiles(run, kDeleteInAnyPhase, &run.m_fldFlatNames, &run.m_fldDstTop);
  }
  run.m_nFlatDstDeletion = kFlatDstNone;
  run.m_fldFlatNames.ResetAll();
  return result;
}

}  // namespace

std::string DestinationName(const CItemRun& run, const std::string& name) {
  if (!run.Prm().m_bNameDate) return name;
  if (!run.m_namePrefix) run.m_namePrefix = DatedName(run.Prm(), run.m_pItem->m_dtRun, "");
  return *run.m_namePrefix + name;
}

std::string StoredDestinationName(const CItemRun& run, const std::string& name) {
  return StoredName(run.Prm(), DestinationName(run, name));
}

int CompareAndCopy(CItemRun& run, CFolder& src, CFolder* counterpart, CLevelForm form) {
  const bool root = form.root;
  if (root) StartItem(run);
  if (!root && AnyCovers(run.m_deletion.m_failedFolders, src.m_strRel)) {
    // Below a destination folder that could not be made: nothing is tried or counted.
    src.m_bComplete = 0;
    ReleaseLevel(run, src, counterpart);
    return 1;
  }
  CLevel lv(run, src, counterpart);
  if (!ReadCounterpart(lv, root)) return 0;
  // The flat copy compares every level with the destination root as scanned, in which
  // every name written is registered.
  if (lv.prm.m_bFlat) {
    lv.pairRec = lv.nameRec = &run.m_fldDstTop;
  } else {
    lv.pairRec = counterpart;
    lv.nameRec = counterpart != nullptr ? counterpart : &lv.stand;
  }
  ReportTexts(run.m_progress, nullptr, lv.rel.empty() ? "./" : lv.rel.c_str(), nullptr);
  if (!DeleteOneSideFiles(run, kDeleteBeforeCopy, &src, lv.pairRec)) return 0;
  if (!CopyLevel(lv, root)) return 0;
  if (!DeleteOneSideFiles(run, kDeleteAfterCopy, &src, lv.pairRec)) return 0;
  ReleaseLevel(run, src, counterpart);
  if (!form.recurse) return 1;
  if (!CompareSubFolders(run, src, counterpart)) return 0;
  if (!DeleteDstOnlyFolders(run, src, counterpart)) return 0;
  return root ? FinishFlatDeletion(run) : 1;
}

int CCompareVisitor::OnFolder(CFolder& src, CFolder* counterpart, bool root) {
  // The two-pass form advances the bar when it steps into a sub-folder; so does this.
  if (!root) AdvanceBar(m_run.m_progress, 1);
  return CompareAndCopy(m_run, src, counterpart, {.root = root});
}

int CCompareVisitor::OnSubFoldersDone(CFolder& src, CFolder* counterpart, bool root) {
  if (!DeleteDstOnlyFolders(m_run, src, counterpart)) return 0;
  return root ? FinishFlatDeletion(m_run) : 1;
}

}  // namespace ostrivane
