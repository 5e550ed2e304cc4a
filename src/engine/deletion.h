#pragma once
// Deletion and mirroring: files and folders that exist on one side only are deleted
// from that side, before or after a level's files are copied, and the folders after
// the whole tree. A folder that could not be listed (marked unreadable by the scan) on
// either side never leads to a deletion against it.
#include <string>

#include "engine/folder.h"
#include "engine/item_run.h"

namespace ostrivane {

enum EDeletePhase { kDeleteBeforeCopy = 0, kDeleteAfterCopy = 1 };

// The file deletions of one folder level: the destination side's files that src does
// not list (with m_bDelDst) and the source side's files that dst does not list (with
// m_bDelSrc), in the phase each option chooses, or in any phase when forced. Either
// record may be null. 1 to go on, 0 to end the item.
int DeleteOneSideFiles(CItemRun& run, EDeletePhase phase, bool forced, CFolder* src, CFolder* dst);

// Reads a destination folder that has no source counterpart and deletes its files at
// every depth under the item's rules. 1 or 0.
int DeleteDstOnlyTree(CItemRun& run, CFolder& folder, const std::string& path, const std::string& rel,
                      const std::string& name);

// The folder deletions after an item's copy pass: destination-only folders (with
// m_bDelDst), then source-only folders (with m_bDelSrc). 1 or 0.
int DeleteFolders(CItemRun& run);

}  // namespace ostrivane
