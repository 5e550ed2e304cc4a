#include "engine/deletion.h"

#include <algorithm>
#include <unordered_set>

#include "core/lexical_path.h"
#include "core/str_format.h"
#include "engine/compare_copy.h"
#include "engine/folder_scan.h"
#include "engine/own_entries.h"
#include "engine/report_error.h"
#include "engine/run_context.h"
#include "engine/tree_ops.h"
#include "platform/dir_reader.h"
#include "platform/file_ops.h"

namespace ostrivane {
namespace {

constexpr char kHeaderLine[] = "    ※ 削除したﾌｧｲﾙ";
constexpr char kFolderLine[] = "        %s";
constexpr char kEntryLine[] = "             %s%s（%s）";
constexpr char kFailedLog[] = "※ 削除できません:%s\n%s";
constexpr char kFailedPrompt[] = "削除できません\n%s\n%s";
constexpr uint32_t kOwnerWrite = 0200;

// --- Sides ---------------------------------------------------------------------------

// One side of an item's deletions: the to side (destination-only entries) or the from
// side (source-only entries).
struct CSide {
  bool destination;
  const char* fileReason;
  const char* folderReason;
  const std::string& base;  // the work folder the side's entries lie below
  bool record;              // deletions go to the generation store
  std::vector<std::string>& blind;
};

CSide SideOf(CItemRun& run, ESide which) {
  CDeletionNotes& notes = run.m_deletion;
  if (which == ESide::kTo) return {true, kReasonDstFile, kReasonDstFolder, run.m_strToWork, true, notes.m_blindDst};
  return {false, kReasonSrcFile, kReasonSrcFolder, run.m_strFromWork, false, notes.m_blindSrc};
}

bool IsTestRun(const CItemRun& run) { return run.m_pRun != nullptr && run.m_pRun->m_bTest; }
bool IsReverseRun(const CItemRun& run) { return run.m_pRun != nullptr && run.m_pRun->m_bReverse; }

// The folder text of the log and the confirmation: base/rel/, or base/./ at the root.
std::string FolderText(const std::string& base, const std::string& rel) {
  return rel.empty() ? StrPrintf("%s/./", base.c_str()) : StrPrintf("%s/%s/", base.c_str(), rel.c_str());
}

void Post(IProgress& progress, const char* status, const char* file) {
  CProgressInfo info;
  info.status = status;
  info.file = file;
  progress.Report(info);
}

// Deletes a file or link, or a folder with everything in it. A read-only folder does not
// keep its entries from going (the folder deletion opens the folders it empties too):
// the owner is given write permission on the folder that holds the entry, and its bits
// are put back afterwards.
int RemoveEntry(const std::string& path, bool folder, std::string& error, IClock& clock) {
  const std::string parent = ParentPath(path);
  CDirEntry holder;
  const bool readOnly = !parent.empty() && StatEntry(parent, holder) &&
                        holder.kind == EEntryKind::kFolder && (holder.mode & kOwnerWrite) == 0;
  const bool opened = readOnly && SetPermissionBits(parent, holder.mode | kOwnerWrite);
  const int done = folder ? DeleteTree(nullptr, path, error, clock) : DeletePathEntry(path, error, clock);
  // Putting the bits back is best effort: the deletion's own result is what counts.
  if (opened) static_cast<void>(SetPermissionBits(parent, holder.mode));
  return done;
}

// The remembered decisions, the protected files and the delete confirmation of one
// entry; false when it stays (without a log line).
bool ConfirmEntry(CItemRun& run, const CDeleteEntry& entry, const std::string& path,
                  const std::string& folderText) {
  const bool folder = entry.kind == kDeleteFolder;
  CDeleteQuestion question;
  question.reason = entry.reason;
  question.folder = folderText;
  question.name = folder ? entry.name + "/" : entry.name;
  question.time = entry.info.WriteDateTime();
  question.isFile = !folder;
  bool protectedEntry = false;
  return ConfirmDelete(run, question, path, protectedEntry);
}

// The progress texts, log lines and counter of one deletion (the folder's header before
// its first).
void AccountEntry(CItemRun& run, const CDeleteEntry& entry, const std::string& folderText, bool& firstInFolder) {
  const bool folder = entry.kind == kDeleteFolder;
  if (firstInFolder) {
    firstInFolder = false;
    Post(run.m_progress, kDeletingStatus, nullptr);
    run.m_log.WriteLine("");
    run.m_log.WriteLine(kHeaderLine);
    run.m_log.WriteLineF(kFolderLine, folderText.c_str());
  }
  Post(run.m_progress, nullptr, entry.name.c_str());
  run.m_log.WriteLineF(kEntryLine, entry.name.c_str(), folder ? "/" : "", entry.reason);
}

void CountDeleted(CItemRun& run, const CDeleteEntry& entry) {
  ++(entry.kind == kDeleteFolder ? run.m_count.m_nDeletedFolders : run.m_count.m_nDeletedFiles);
}

// --- Places that cannot be trusted ---------------------------------------------------

struct CWithheld {
  const char* log = nullptr;
  const char* prompt = nullptr;
  std::string folder;
};

// A folder record x of one side and the other side's record at the same place (null
// when the other side has none); root: the two are the item's roots.
struct CPairedLevel {
  const CFolder& x;
  const CFolder* other;
  bool root;
};

// Why nothing of x may be deleted against other: other could not be listed; or, at the
// roots, the from side is not there at all. False when x may be paired against other.
bool FindWithheld(const CItemRun& run, const CSide& side, const CPairedLevel& level, CWithheld& why) {
  const std::string& otherBase = side.destination ? run.m_strFromWork : run.m_strToWork;
  const CFolder* other = level.other;
  if (other != nullptr && other->m_bUnreadable) {
    why = {kWithheldUnreadableLog, kWithheldUnreadablePrompt,
           other->m_strPath.empty() ? JoinPath(otherBase, level.x.m_strRel) : other->m_strPath};
    return true;
  }
  if (!level.root) return false;
  // "/." makes the check follow a root that is a link, as the scan does.
  if (side.destination && PathKind(otherBase + "/.") != EPathKind::kFolder) {
    why = {kWithheldUnreadableLog, kWithheldUnreadablePrompt, otherBase};
    return true;
  }
  return false;
}

// Reports a withheld deletion, once per folder and pass. 0 when the answer ends the
// item; a retry is no use (the listing is what it is) and goes on like continue.
int ReportWithheld(CItemRun& run, const CWithheld& why) {
  std::vector<std::string>& reported = run.m_deletion.m_reported;
  if (std::find(reported.begin(), reported.end(), why.folder) != reported.end()) return 1;
  reported.push_back(why.folder);
  const EErrorAnswer answer =
      ReportError(run, StrPrintf(why.log, why.folder.c_str()), StrPrintf(why.prompt, why.folder.c_str()));
  return answer == EErrorAnswer::kStop ? 0 : 1;
}

// Decides whether the level's x may be paired against its other; when it may not,
// blindRel (x's place) is noted for the rest of the pass and the failure reported. 0
// ends the item.
int CheckSight(CItemRun& run, const CSide& side, const CPairedLevel& level, const std::string& blindRel,
               bool& blind) {
  blind = AnyCovers(side.blind, blindRel);
  if (blind) return 1;
  CWithheld why;
  if (!FindWithheld(run, side, level, why)) return 1;
  blind = true;
  side.blind.push_back(blindRel);
  return ReportWithheld(run, why);
}

// --- Pairing names -------------------------------------------------------------------

// Whether the other side lists a file that stands for a file of this side. A source file
// is stored at the destination under its destination name (dated, upper-cased), so the
// destination side pairs its names with those; the source side keeps a file that the
// destination holds under either name.
class CPairing {
 public:
  CPairing(const CItemRun& run, bool destination, const CFolder* other)
      : m_run(run), m_destination(destination), m_other(other) {
    const CCopyPrm& prm = run.Prm();
    // The flat copy's names record holds the stored names already.
    m_bMapped = (prm.m_bUpper || prm.m_bNameDate) && run.m_nFlatDstDeletion != kFlatDstFinal;
    if (m_bMapped && m_destination && m_other != nullptr) {
      for (int i = 0; i < m_other->m_subFiles.GetCount(); ++i) {
        m_stored.insert(StoredDestinationName(run, m_other->m_subFiles.GetAt(i).m_strName));
      }
    }
  }

  bool Lists(const std::string& name) const {
    if (m_other == nullptr) return false;
    if (m_destination) return m_bMapped ? m_stored.count(name) != 0 : m_other->m_subFiles.Find(name) >= 0;
    if (m_other->m_subFiles.Find(name) >= 0) return true;
    return m_bMapped && m_other->m_subFiles.Find(StoredDestinationName(m_run, name)) >= 0;
  }

 private:
  const CItemRun& m_run;
  bool m_destination;
  const CFolder* m_other;
  bool m_bMapped = false;
  std::unordered_set<std::string> m_stored;
};

// The pairing marks of x and other, by which the folder deletion knows one-sided
// folders.
void PairFlags(CFolder* x, CFolder* other) {
  if (x != nullptr && other != nullptr) {
    x->m_bUnmatched = 0;
    other->m_bUnmatched = 0;
    x->m_bPeerPlaceholder = other->m_bPlaceholder;
    other->m_bPeerPlaceholder = x->m_bPlaceholder;
  } else if (x != nullptr || other != nullptr) {
    CFolder* alone = x != nullptr ? x : other;
    alone->m_bUnmatched = 1;
    alone->m_bPeerPlaceholder = 0;
  }
}

// --- Files ---------------------------------------------------------------------------

// Deletes the files of x that the other side does not list, in key order; a file kept
// (listed, protected by its attributes, not confirmed, refused) clears x's complete
// mark. 1 or 0.
int DeleteUnlisted(CItemRun& run, const CSide& side, CFolder& x, const CPairing& pairing) {
  const int32_t skipAttr = run.Prm().m_nDelSkipAttr;
  bool first = true;
  bool kept = false;
  CDeleteEntry entry;
  entry.reason = side.fileReason;
  entry.base = side.base;
  entry.rel = x.m_strRel;
  entry.record = side.record;
  entry.toSide = side.destination;
  for (int i = 0; i < x.m_subFiles.GetCount(); ++i) {
    if (run.StopRequested()) return 0;
    COneFile& file = x.m_subFiles.GetAt(i);
    if (file.m_bGone) continue;
    if (file.m_bKeep || pairing.Lists(file.m_strName) || (file.m_info.m_nAttr & skipAttr) != 0) {
      kept = true;
      continue;
    }
    entry.name = file.m_strName;
    entry.info = file.m_info;
    bool deleted = false;
    if (!DeleteOneEntry(run, entry, first, deleted)) return 0;
    if (deleted) {
      file.m_bGone = 1;
    } else {
      kept = true;
    }
  }
  if (kept) x.m_bComplete = 0;
  return 1;
}

// One side of a level: x's files that other does not list. 1 or 0.
int DeleteSideFiles(CItemRun& run, ESide which, CFolder* x, CFolder* other, bool root) {
  PairFlags(x, other);
  if (x == nullptr) return 1;
  const CSide side = SideOf(run, which);
  bool blind = false;
  if (!CheckSight(run, side, {.x = *x, .other = other, .root = root}, x->m_strRel, blind)) return 0;
  if (blind) {
    x->m_bComplete = 0;
    return 1;
  }
  return DeleteUnlisted(run, side, *x, CPairing(run, side.destination, other));
}

bool ChosenPhase(int32_t first, EDeletePhase phase) {
  return phase == kDeleteInAnyPhase || phase == (first ? kDeleteBeforeCopy : kDeleteAfterCopy);
}

// --- Folders -------------------------------------------------------------------------

bool OneSided(const CFolder& folder) { return folder.m_bUnmatched || folder.m_bPeerPlaceholder; }

// A folder record that was never read itself (only named in its parent's listing) says
// nothing about what lies in it.
bool WasRead(const CFolder& folder) { return !folder.m_strPath.empty(); }

// Whether the root that the deletions of one side pair against holds anything the user
// put there. A missing root, a folder that cannot be listed, one this run's validation
// has just made, and one that holds only the program's own entries all hold nothing.
bool PairedRootHolds(const CItemRun& run, bool toSide) {
  const std::string& base = toSide ? run.m_strFromWork : run.m_strToWork;
  const bool againstSource = toSide != IsReverseRun(run);
  if (againstSource && run.m_pItem->m_bSrcCreated) return false;
  return !IsFolderEmpty(base, run.m_clock, /*followLink=*/true,
                        [&run](const CDirEntry& entry) { return IsProgramEntry(run, entry); });
}

// held: whether deletions of the side may go on. The first deletion of a side in a pass
// looks at the root it pairs against; when that holds no entry at all, every deletion
// of the side is withheld for the pass and the user told once: an empty or missing side
// (an unmounted disk, a source folder just made) never empties the other. 0 when the
// answer ends the item.
int CheckPairedRoot(CItemRun& run, bool toSide, bool& held) {
  int32_t& state = run.m_deletion.m_nPairHolds[toSide ? 1 : 0];
  if (state < 0) state = PairedRootHolds(run, toSide) ? 1 : 0;
  held = state == 1;
  if (held) return 1;
  const CSide side = SideOf(run, toSide ? ESide::kTo : ESide::kFrom);
  if (!AnyCovers(side.blind, std::string())) side.blind.push_back(std::string());
  const std::string& base = toSide ? run.m_strFromWork : run.m_strToWork;
  return ReportWithheld(run, {kWithheldEmptyLog, kWithheldEmptyPrompt, base});
}

}  // namespace

int DeleteOneEntry(CItemRun& run, const CDeleteEntry& entry, bool& firstInFolder, bool& deleted) {
  deleted = false;
  const bool folder = entry.kind == kDeleteFolder;
  const std::string path = JoinPath(entry.base, entry.rel, entry.name);
  const std::string folderText = FolderText(entry.base, entry.rel);
  bool held = false;
  if (!CheckPairedRoot(run, entry.toSide, held)) return 0;
  if (!held) return 1;
  if (!ConfirmEntry(run, entry, path, folderText)) return 1;
  AccountEntry(run, entry, folderText, firstInFolder);
  // A test run touches nothing, but the entry counts as gone, so that the folders a
  // real run would remove are listed too.
  if (IsTestRun(run)) {
    CountDeleted(run, entry);
    deleted = true;
    return 1;
  }

  for (;;) {
    std::string error;
    if (RemoveEntry(path, folder, error, run.m_clock)) break;
    const EErrorAnswer answer = ReportError(run, StrPrintf(kFailedLog, path.c_str(), error.c_str()),
                                            StrPrintf(kFailedPrompt, path.c_str(), error.c_str()));
    if (answer == EErrorAnswer::kRetry) continue;
    if (answer != EErrorAnswer::kContinue) return 0;
    // The entry is still there: it is a failure, not a deletion, and what holds it
    // cannot go as a whole.
    ++run.m_count.m_nFailed;
    return 1;
  }
  deleted = true;
  CountDeleted(run, entry);
  if (entry.record && run.Prm().m_bDiff) run.m_deletedPaths.push_back(JoinPath(entry.rel, entry.name));
  return 1;
}

int DeleteOneSideFiles(CItemRun& run, EDeletePhase phase, CFolder* src, CFolder* dst) {
  const CCopyPrm& prm = run.Prm();
  const bool root = src != nullptr && src == &run.m_fldSrc;
  const int32_t flat = run.m_nFlatDstDeletion;
  if (prm.m_bDelDst && ChosenPhase(prm.m_bDelDstFirst, phase)) {
    if (flat == kFlatDstDeferred && src != nullptr) {
      // The flat copy deletes at the destination root once the tree is done; a source
      // level that cannot be trusted withholds that deletion (and every other one of
      // the destination in this pass).
      bool blind = false;
      const CSide side = SideOf(run, ESide::kTo);
      if (dst != nullptr && !CheckSight(run, side, {.x = *dst, .other = src, .root = root}, "", blind)) return 0;
    } else if (!DeleteSideFiles(run, ESide::kTo, dst, src, root)) {
      return 0;
    }
  }
  if (flat == kFlatDstFinal) return 1;
  if (prm.m_bDelSrc && ChosenPhase(prm.m_bDelSrcFirst, phase)) {
    if (!DeleteSideFiles(run, ESide::kFrom, src, dst, root)) return 0;
  }
  return 1;
}

int DeleteDstOnlyTree(CItemRun& run, CFolder& folder, const std::string& path, const std::string& rel,
                      const std::string& name) {
  // Below a source folder that could not be read the folder is not known to be one of
  // the destination only: it is neither read nor emptied, and never goes as a whole.
  if (AnyCovers(run.m_deletion.m_blindDst, rel)) {
    folder.m_bComplete = 0;
    return 1;
  }
  if (!ScanFolder(run, folder, {.path = path, .rel = rel, .name = name}, EScanReport::kQuiet)) return 0;
  if (run.Prm().m_bDelDst && !DeleteSideFiles(run, ESide::kTo, &folder, nullptr, /*root=*/false)) return 0;
  folder.m_subFiles.RemoveAll();  // only the skeleton is needed from here on
  for (int i = 0; i < folder.m_subFolders.GetCount(); ++i) {
    if (run.StopRequested()) return 0;
    CFolder& sub = folder.m_subFolders.GetAt(i);
    const std::string subName = sub.m_strName;
    if (!DeleteDstOnlyTree(run, sub, JoinPath(path, subName), JoinPath(rel, subName), subName)) return 0;
  }
  return 1;
}

int DeleteFolderTree(CItemRun& run, ESide which, CFolder& folder, const std::string& rel) {
  const CSide side = SideOf(run, which);
  const bool top = rel.empty();
  if (!WasRead(folder) || AnyCovers(side.blind, rel)) folder.m_bComplete = 0;
  bool whole = folder.m_bComplete && OneSided(folder);
  TTStrKeyArray<CFolder>& subs = folder.m_subFolders;
  for (int i = 0; i < subs.GetCount(); ++i) {
    CFolder& sub = subs.GetAt(i);
    if (sub.m_bPlaceholder) continue;
    if (run.StopRequested()) return 0;
    if (!DeleteFolderTree(run, which, sub, JoinPath(rel, sub.m_strName))) return 0;
    if (!sub.m_bComplete || !OneSided(sub)) whole = false;
  }
  if (!whole) {
    folder.m_bComplete = 0;
  } else if (!top) {
    return 1;  // the parent deletes this folder with everything in it
  }

  bool first = true;
  CDeleteEntry entry;
  entry.reason = side.folderReason;
  entry.base = side.base;
  entry.rel = rel;
  entry.kind = kDeleteFolder;
  entry.record = side.record;
  entry.toSide = side.destination;
  for (int i = 0; i < subs.GetCount(); ++i) {
    CFolder& sub = subs.GetAt(i);
    if (sub.m_bPlaceholder || !sub.m_bComplete || !OneSided(sub)) continue;
    entry.name = sub.m_strName;
    entry.info = sub.m_info;
    bool deleted = false;
    if (!DeleteOneEntry(run, entry, first, deleted)) return 0;
    if (!deleted) folder.m_bComplete = 0;
  }
  return 1;
}

int DeleteFolders(CItemRun& run) {
  const CCopyPrm& prm = run.Prm();
  if (prm.m_bDelDst && !DeleteFolderTree(run, ESide::kTo, run.m_fldDst, std::string())) return 0;
  if (prm.m_bDelSrc && !DeleteFolderTree(run, ESide::kFrom, run.m_fldSrc, std::string())) return 0;
  return 1;
}

}  // namespace ostrivane
