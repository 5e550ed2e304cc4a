#pragma once
// The working state of one copy item during a run: the item, its parsed selection
// texts, the three folder trees, and the run's flag, progress display and clock. It
// lives beside the item for the run and goes with it; nothing of it is ever stored.
#include <cstdint>
#include <vector>

#include "engine/folder.h"
#include "engine/item_masks.h"
#include "engine/progress.h"
#include "platform/clock.h"
#include "platform/dir_reader.h"
#include "settings/copy_dir_info.h"

namespace ostrivane {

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

struct CItemRun {
  CItemRun(const CCopyDirInfo& item, CRunFlag& runFlag, IProgress& progress, IClock& clock)
      : m_pItem(&item), m_runFlag(runFlag), m_progress(progress), m_clock(clock) {}
  CItemRun(const CItemRun&) = delete;
  CItemRun& operator=(const CItemRun&) = delete;

  const CCopyDirInfo* m_pItem;  // the item being run
  CItemMasks m_masks;           // its three selection texts, parsed by the validation
  CFolder m_fldSrc;     // the from side, read whole by the scan
  CFolder m_fldDst;     // the to side, read level by level by the copy pass
  CFolder m_fldDstTop;  // a copy of the to side's root level, for the flat copy
  CRunFlag& m_runFlag;
  IProgress& m_progress;
  IClock& m_clock;
  CScanBuffer m_scanBuffer;  // the scan's working room

  const CCopyPrm& Prm() const { return m_pItem->m_prm; }
  // True once the user asked the run to stop.
  bool StopRequested() const { return m_runFlag.load(std::memory_order_relaxed) == 0; }
  // Forgets the three trees.
  void ClearTrees() {
    m_fldSrc.ResetAll();
    m_fldDst.ResetAll();
    m_fldDstTop.ResetAll();
  }
};

}  // namespace ostrivane
