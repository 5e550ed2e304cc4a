#pragma once
// The working state of one copy item during a run: the item, its parsed selection
// texts, the three folder trees, and the run's flag, progress display and clock. It
// lives beside the item for the run and goes with it; nothing of it is ever stored.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/copy_count.h"
#include "engine/deletion_notes.h"
#include "engine/folder.h"
#include "engine/item_masks.h"
#include "engine/progress.h"
#include "engine/result_log.h"
#include "platform/clock.h"
#include "platform/dir_reader.h"
#include "platform/file_ops.h"
#include "settings/copy_dir_info.h"

namespace ostrivane {

// Told about every file a pass copied (the plug-ins are called through it).
class ICopyListener {
 public:
  virtual ~ICopyListener() = default;
  // Source and destination paths, the two folders of the file, its relative folder and
  // its name as found in the source; 0 ends the item.
  virtual int OnCopy(const std::string& src, const std::string& dst, const std::string& srcFolder,
                     const std::string& dstFolder, const std::string& rel, const std::string& name) = 0;
};

// Where the scan collects the admitted entries of one folder before it files them in
// key order: a folder's lists are then allocated once at their final size and every
// record is appended, rather than each entry moving the ones after it (which made a
// folder of 100,000 files take seconds). Kept for the run, so its names' memory is
// reused from folder to folder.
struct CScanBuffer {
  std::vector<CDirEntry> m_entries;  // the first m_nUsed are in use
  size_t m_nUsed = 0;
  std::vector<uint32_t> m_order;
};

// The flat copy with deletion of destination-only files (m_bFlat and m_bDelDst) compares
// every source level with the one destination root record, so which of the root's files
// exist only in the destination is known only once the whole tree has been compared.
enum EFlatDstDeletion : int32_t {
  kFlatDstNone = 0,      // not such a copy: DeleteOneSideFiles works level by level
  kFlatDstDeferred = 1,  // the tree is being compared: DeleteOneSideFiles leaves the
                         // destination side out of every call, forced or not
  kFlatDstFinal = 2,     // the one deletion after the tree, which the copy pass makes as
                         // DeleteOneSideFiles(run, kDeleteAfterCopy, true,
                         //                    &run.m_fldFlatNames, &run.m_fldDstTop):
                         // the destination side only, never the source side
};

struct CItemRun {
  CItemRun(const CCopyDirInfo& item, CRunFlag& runFlag, IProgress& progress, IClock& clock)
      : m_pItem(&item), m_runFlag(runFlag), m_progress(progress), m_clock(clock) {}
  CItemRun(const CItemRun&) = delete;
  CItemRun& operator=(const CItemRun&) = delete;

  const CCopyDirInfo* m_pItem;  // the item being run
  CItemMasks m_masks;           // its three selection texts, parsed by the validation
  CFolder m_fldSrc;     // the from side, read whole by the scan
  CFolder m_fldDst;     // the to side, read level by level by the copy pass
  CFolder m_fldDstTop;  // a copy of the to side's root level, for the flat copy; every
                        // name the flat copy writes is registered in it
  CRunFlag& m_runFlag;
  IProgress& m_progress;
  IClock& m_clock;
  CScanBuffer m_scanBuffer;  // the scan's working room
  // The date-time prefix of destination names ("20040506_"), made once for the item's
  // run rather than for every file: m_dtRun and the options do not change meanwhile.
  mutable std::optional<std::string> m_namePrefix;

  // The pass over the item (set by the job runner before each pass).
  struct CRunContext* m_pRun = nullptr;  // what the whole run shares
  int m_nIndex = 0;                      // 0-based position in the copy list
  // The direction pairs: the folders actually read and written, and the names that logs,
  // progress texts and plug-ins are told. A reverse run swaps source and destination.
  std::string m_strFromPath, m_strFromWork, m_strToPath, m_strToWork;
  bool m_bCoarseTimes = false;  // a side keeps last-write times in steps of seconds (FAT)
  // Remembered answers for this item: 0 ask, 1 yes, 2 no.
  int32_t m_nOverwriteDecision = 0;
  int32_t m_nDeleteDecision = 0;
  CCopyCount m_count;
  CResultLog m_log;
  // Paths below the to side's root that this pass copied and deleted, for the
  // generation store (kept only when the item keeps generations).
  std::vector<std::string> m_changedPaths;
  std::vector<std::string> m_deletedPaths;
  // Told about every copied file; 0 from it ends the item (the plug-ins' seam).
  class ICopyListener* m_pCopyListener = nullptr;
  // What the deletions of the pass carry from folder to folder.
  CDeletionNotes m_deletion;
  // The flat copy's deferred destination deletion (set by the copy pass at the root) and
  // the destination names of every source file of the tree, the record the destination
  // root is paired with in the end (marked unreadable when a source folder was).
  int32_t m_nFlatDstDeletion = kFlatDstNone;
  CFolder m_fldFlatNames;
  // The program's own folders and files inside the trees (trash folders, the move-aside
  // folder, the result log, work folders), which the scan passes over, and the aside
  // files of killed runs it found in the to side (removed at the end of the pass).
  std::vector<CFileIdentity> m_ownEntries;
  std::vector<std::string> m_leftovers;
  // Destination folders and the source folder times they take once everything in them
  // is written (set after the pass, so that later writes and deletions in them do not
  // change them again).
  std::vector<std::pair<std::string, CFileInfo>> m_folderTimes;

  const CCopyPrm& Prm() const { return m_pItem->m_prm; }
  // True once the user asked the run to stop.
  bool StopRequested() const { return m_runFlag.load(std::memory_order_relaxed) == 0; }
  // Forgets the three trees (and what the deletions noted about them).
  void ClearTrees() {
    m_fldSrc.ResetAll();
    m_fldDst.ResetAll();
    m_fldDstTop.ResetAll();
    m_fldFlatNames.ResetAll();
    m_deletion.Reset();
    m_folderTimes.clear();
  }
};

}  // namespace ostrivane
