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

// A folder as a scan reads it: where it lies on disk and the names its record gets.
struct CFolderPlace {
  std::string_view path;  // the folder on disk
  std::string_view rel;   // below the item's root on its side; "" for the root
  std::string_view name;  // the record's key in its parent
  bool root = false;      // the folder is the item's root on its side
};

// Whether a scan tells the progress display what it reads.
enum class EScanReport { kQuiet, kReport };

// Reads one folder level into rec: its lists are emptied and its names and state set,
// then every admitted entry is added. kReport: the folder text and each admitted name go
// to the progress display. Returns 0 when the run flag was found cleared (rec keeps what
// was read so far), else 1. A folder that cannot be listed within kListTotalMs reads as
// empty; when it exists (anything but "no such folder") it is also marked unreadable,
// and a listing that breaks off part-way keeps what it read and is marked the same.
int ScanFolder(CItemRun& run, CFolder& rec, const CFolderPlace& place,
               EScanReport report);  // throw std::bad_alloc

// Registers the file name in other's files: a file of that name is marked present (not
// gone), else one is added with info. Returns its position. Adding may move other's
// records, so a pointer into other's list does not survive a call.
int FindOrAddFile(CFolder& other, std::string_view name, const CFileInfo& info);  // throw std::bad_alloc

// What a folder lookup does when the other side has no folder of the name.
enum class EIfAbsent {
  kLeaveUnmatched,  // nothing: the folder exists on its own side only
  kAddPlaceholder,  // add a record that stands for it, to register copied files in
};

// Pairs this side's folder record self with the sub-folder of the other side's record
// other that has its name. A sub-folder found loses its placeholder mark (and self its
// peer mark). When there is none and ifAbsent says so, a placeholder is added with
// self's name and information, the path other's path and that name, the relative path
// rel, and self gets the peer mark. The found or added record and self are then
// matched; without one self is unmatched. Returns the position in other's sub-folders,
// or -1. Adding may move other's records, so a pointer into other's list does not
// survive a call.
int FindOrAddFolder(CFolder& other, CFolder& self, std::string_view rel,
                    EIfAbsent ifAbsent);  // throw std::bad_alloc

// The counterpart of the source sub-folder sub (relative path rel) among counterpart's
// sub-folders, or null; a placeholder is added when source-only deletion is on, so that
// the copy pass has a record to register the files it copies into.
CFolder* PairSubFolder(const CItemRun& run, CFolder& counterpart, CFolder& sub,
                       std::string_view rel);  // throw std::bad_alloc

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

// The source tree a scan reads, and what it does on the way.
struct CTreeScan {
  std::string_view path;              // the item's source root on disk
  std::string_view name;              // the name the root's record goes by
  CFolder* counterpart = nullptr;     // the to side's root record (with a visitor)
  IFolderVisitor* visitor = nullptr;  // null: the reading-only first pass
};

// Reads the source tree into src, the root's record. Without a visitor (the reading-only
// first pass) it posts the reading status and reports the folders and entries it reads;
// the states are completed afterwards by PropagateStates. With a visitor, each folder's
// state is completed from its parent's right after its scan and the visitor is called
// for it, its sub-folders being paired with the counterpart's on the way down (see
// PairSubFolder). Returns 1, or 0 when the item must end.
int ScanTree(CItemRun& run, CFolder& src, const CTreeScan& scan);  // throw std::bad_alloc

}  // namespace ostrivane
