#pragma once
// Deletion and mirroring: files and folders that exist on one side only are deleted
// from that side, before or after a level's files are copied, and the folders after
// the whole tree.
//
// Nothing is ever deleted on the strength of a listing that cannot be trusted. When the
// folder an entry is paired against (the other side's record) could not be listed, or
// one of the folders above it could not (the scan marks them m_bUnreadable), nothing of
// this side is deleted there or below, the folder loses m_bComplete so it never goes
// as a whole, and the failure is reported once through the item's error policy. At the
// roots the same holds for a from side that is not there at all (an unmounted disk),
// and for an empty other side when the deletion would be in the item's real source (a
// reverse run mirroring into the source, or deletion of source-only files): an empty
// backup never empties what it backs up.
//
// The flat copy with destination deletion (m_bFlat and m_bDelDst) pairs the destination
// root with every source level, so its destination side runs once, after the tree. The
// copy pass sets run.m_nFlatDstDeletion to kFlatDstDeferred at the root; while it is,
// DeleteOneSideFiles leaves the destination side out of every call that names a source
// level (it still checks each one: an unreadable one withholds the destination's
// deletions for the pass); the files of destination-only folders still go as they are
// found. After the tree the pass sets kFlatDstFinal and calls
//   DeleteOneSideFiles(run, kDeleteInAnyPhase, &run.m_fldFlatNames, &run.m_fldDstTop)
// which deletes the root's files that no source file is stored as, and nothing on the
// source side.
#include <string>

#include "engine/folder.h"
#include "engine/item_run.h"

namespace ostrivane {

// Reasons, written into the log and shown in the delete confirmation.
inline constexpr const char kReasonDstFile[] = "コピー先にのみ存在するファイルです";
inline constexpr const char kReasonDstFolder[] = "コピー先にのみ存在するフォルダです";
inline constexpr const char kReasonSrcFile[] = "コピー元にのみ存在するファイルです";
inline constexpr const char kReasonSrcFolder[] = "コピー元にのみ存在するフォルダです";
// The status text while deleting.
inline constexpr const char kDeletingStatus[] = "【 ファイル削除中 】";

// Reported (once per folder and pass) when deletions are withheld: the other side's
// folder could not be read, or the other side's root holds nothing at all.
inline constexpr const char kWithheldUnreadableLog[] = "※ フォルダを読み込めないため削除を中止:%s";
inline constexpr const char kWithheldUnreadablePrompt[] = "フォルダを読み込めないため削除を中止しました\n%s";
inline constexpr const char kWithheldEmptyLog[] = "※ 対になるフォルダが空のため削除を中止:%s";
inline constexpr const char kWithheldEmptyPrompt[] = "対になるフォルダが空のため削除を中止しました\n%s";

// When DeleteOneSideFiles is called: before or after a level's files are copied (each
// side deletes only in the phase its option chooses), or in any phase: the flat copy's
// deletion after the whole tree, the destination's only chance.
enum EDeletePhase { kDeleteBeforeCopy = 0, kDeleteAfterCopy = 1, kDeleteInAnyPhase = 2 };

enum EDeleteKind { kDeleteFile = 0, kDeleteFolder = 1 };

// The side a deletion works on: the to side loses its entries that the from side lacks
// (destination-only entries), the from side those that the to side lacks.
enum class ESide { kFrom, kTo };

// One entry to delete: its side's base folder, its relative folder ("" at the root) and
// name, what the scan read about it, and whether a deletion is recorded for the
// generation store.
struct CDeleteEntry {
  const char* reason = kReasonDstFile;
  std::string base;
  std::string rel;
  std::string name;
  CFileInfo info;
  EDeleteKind kind = kDeleteFile;
  bool record = false;
  bool toSide = true;  // the entry lies in the to side (else the from side)
};

// One deletion with everything around it: the remembered decisions and the protected
// files, the confirmation, the log header (once per folder and side: firstInFolder is
// cleared by it) and line, the counters, the deletion itself with the error policy, and
// the generation store's record. deleted: the entry is gone, or counts as gone in a
// test run. A deletion that failed and was answered "continue" leaves the entry (not
// deleted) and counts as a failure. Nothing is deleted while the other side's root
// holds no entry at all (an unmounted disk, a folder just made, a missing side): that
// is reported once per pass and side. 1 to go on, 0 to end the item.
int DeleteOneEntry(CItemRun& run, const CDeleteEntry& entry, bool& firstInFolder, bool& deleted);

// The file deletions of one folder level: the destination side's files that src does
// not list (with m_bDelDst) and the source side's files that dst does not list (with
// m_bDelSrc), each when phase is the one its option chooses. Either record may be null.
// 1 to go on, 0 to end the item.
int DeleteOneSideFiles(CItemRun& run, EDeletePhase phase, CFolder* src, CFolder* dst);

// Reads a destination folder that has no source counterpart (path: the folder, rel: its
// relative path, name: its name) and deletes its files at every depth under the item's
// rules. Below a folder whose source side could not be read nothing is read or deleted.
// 1 or 0.
int DeleteDstOnlyTree(CItemRun& run, CFolder& folder, const std::string& path, const std::string& rel,
                      const std::string& name);  // throw std::bad_alloc

// The folder deletions after an item's copy pass: destination-only folders (with
// m_bDelDst), then source-only folders (with m_bDelSrc). 1 or 0.
int DeleteFolders(CItemRun& run);

// The folder deletions of one side's tree below folder (rel its relative path: "" for
// the side's root, which is never deleted itself), after its sub-folders, post-order. A
// folder goes as a whole only when it, and everything below it, was read in full and
// exists on this side only. 1 or 0.
int DeleteFolderTree(CItemRun& run, ESide side, CFolder& folder, const std::string& rel);

}  // namespace ostrivane
