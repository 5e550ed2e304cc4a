#pragma once
// The folder scan: reading one folder level into a CFolder with the rules that decide
// which entries are read at all, the folder selection states, the recursive scan of a
// whole source tree, and the pairing of folders and files with the other side.
//
// Every listing goes through CDirReader. Links are entries of their own (a file record
// with m_bLink set), never followed, so a link to a folder is not entered. FIFOs,
// sockets and devices are not ours to copy or delete: they are left out like any entry
// the rules leave out, which clears the folder's m_bComplete, so a folder holding one
// is never deleted as a whole. Each one the rules would admit as a file, on either
// side, is named in the item's result log (kSpecialEntryFormat) and counted with the
// skipped entries of the pass.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/folder.h"
#include "engine/item_run.h"
#include "platform/file_ops.h"  // kListTotalMs, kListStepMs: how long a listing is tried

namespace ostrivane {

// The status text of the reading-only scan.
inline constexpr const char kReadingStatus[] = "【 ファイル情報読み込み中 】";
// The result log's line for a FIFO, socket or device met by a scan, with its path.
inline constexpr const char kSpecialEntryFormat[] = "※ 特殊ファイルのため対象外:%s";

// path + "/" + name; the name alone when path is empty.
std::string JoinName(std::string_view path, std::string_view name);

// Admission of a sub-folder or a file named name found in the folder rel (root: that
// folder is the item's root on its side). A left-out entry is invisible on both sides:
// never compared, copied or deleted.
bool AdmitSubFolder(const CItemRun& run, std::string_view rel, std::string_view name, bool root);
bool AdmitFile(const CItemRun& run, std::string_view rel, std::string_view name, bool root);

// The selection state a folder gets from its own relative path: 4 when the files to copy
// name folders, else 3; 1 when a copy folder mask names it; 2 when a not-to-copy folder
// mask names it.
int32_t ScanState(const CItemMasks& masks, std::string_view rel);
// Completes a scanned folder's state from the value its parent handed down (the root
// becomes 3 whatever it was) and returns the value for its sub-folders.
int32_t CompleteState(CFolder& folder, int32_t incoming, bool root, bool subFolders);
// The same completion over a whole scanned tree, from its root down.
void PropagateStates(CFolder& root, bool subFolders);

// Reads one folder level into rec: its lists are emptied and its names and state set,
// then every admitted entry is added. Report: the folder text and each admitted name go
// to the progress display. Returns 0 when the run flag was found cleared (rec keeps what
// was read so far), else 1. A folder that cannot be listed within kListTotalMs reads as
// empty; when it exists (anything but "no such folder") it is also marked unreadable,
// and a listing that breaks off part-way keeps what it read and is marked the same.
int ScanFolder(CItemRun& run, CFolder& rec, const std::string& path, const std::string& rel,
               const std::string& name, bool report, bool root);  // throw std::bad_alloc

enum EFindKind : int32_t { kFindFile = 0, kFindFolder = 1 };

// Pairs the entry name with the other side's parent record other; self is this side's
// folder record (folder kind), or null.
// - File: a file of other with that name is marked present (not gone); when absent and
//   add is set, it is added with info and its gone flag set to value.
// - Folder: a sub-folder of other with that name loses its placeholder mark (and self
//   its peer mark); when absent and add is set, a record is added with info and the
//   names path, rel, name, its placeholder mark and self's peer mark set to value. Both
//   the found or added record and self are then matched; without one self is unmatched.
// Returns the position in other's list, or -1. Adding may move other's records, so a
// pointer into other's list does not survive a call.
int FindOrAddFolder(CFolder& other, CFolder* self, std::string_view name, std::string_view path,
                    std::string_view rel, const CFileInfo& info, EFindKind kind, int32_t value,
                    bool add);  // throw std::bad_alloc

// What the comparing scan does with each folder of the source tree. Both calls return 1
// to go on and 0 to end the item.
class IFolderVisitor {
 public:
  virtual ~IFolderVisitor() = default;
  // Right after src was read and its state completed, before any of its sub-folders:
  // compare and copy this level. counterpart is the other side's record paired with src
  // (the item's to-side root for the root), or null when there is none; the visitor
  // reads it from disk itself. It stays valid until OnSubFoldersDone for src returns.
  virtual int OnFolder(CFolder& src, CFolder* counterpart, bool root) = 0;
  // After every sub-folder of src was handled, so that counterpart's sub-folders that
  // are still unmatched exist only on the other side.
  virtual int OnSubFoldersDone(CFolder& src, CFolder* counterpart, bool root) = 0;
};

// Reads the source tree below src. Without a visitor (the reading-only first pass) it
// posts the reading status and reports the folders and entries it reads; the states are
// completed afterwards by PropagateStates. With a visitor, each folder's state is
// completed from incoming right after its scan and the visitor is called for it, its
// sub-folders being paired with counterpart's on the way down (placeholders are added
// when source-only deletion is on). Returns 1, or 0 when the item must end.
int ScanTree(CItemRun& run, CFolder& src, CFolder* counterpart, const std::string& path,
             const std::string& rel, const std::string& name, IFolderVisitor* visitor, bool root,
             int32_t incoming);  // throw std::bad_alloc

}  // namespace ostrivane
