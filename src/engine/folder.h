#pragma once
// The records a scan builds: what the file system says about one entry (CFileInfo), one
// file of a folder (COneFile) and one folder with its files and sub-folders (CFolder).
// The engine decides on these records, never on the file system directly.
//
// Names are keys compared byte for byte, as the file system compares them, so a folder
// holding both a.TXT and A.txt keeps both and a counterpart lookup pairs a name only
// with the very same name.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/date_time.h"
#include "core/tt_key_array.h"
#include "platform/file_attributes.h"

namespace ostrivane {

struct CDirEntry;


// The file system's information about one file or folder. The three file times are kept
// as read (100 ns since 1601-01-01 UTC); their local date-times are computed when asked,
// because converting three local times for every file of a large tree would cost more
// than reading the tree. A time of 0 is one the file system did not give (a creation
// time on most Linux file systems before statx birth times, an entry never read); its
// date-time is null and shows as "----/--/-- --:--:--".
struct CFileInfo {
  uint64_t m_ftCreate = 0;
  uint64_t m_ftWrite = 0;
  uint64_t m_ftAccess = 0;
  uint64_t m_nSize = 0;   // bytes, 64-bit: files of 4 GiB and more compare correctly
  int32_t m_nAttr = 0;    // attribute code
  uint32_t m_nMode = 0;   // permission bits (07777)
  int32_t m_bLink = 0;    // 1 for a symbolic link, recorded as itself and never followed

  void Reset() { *this = CFileInfo(); }
  // The entry as a directory listing gave it.
  static CFileInfo FromEntry(const CDirEntry& entry);

  CDateTime CreateDateTime() const { return LocalDateTime(m_ftCreate); }
  CDateTime WriteDateTime() const { return LocalDateTime(m_ftWrite); }
  CDateTime AccessDateTime() const { return LocalDateTime(m_ftAccess); }
  // Local date-time of a file time, to the second; null for 0, invalid when the time
  // has no local date-time.
  static CDateTime LocalDateTime(uint64_t fileTime);
};

// One file of a folder, keyed by its name.
struct COneFile {
  std::string m_strName;
  // 1 when the file was moved away or deleted during this run; such a record is passed
  // over by everything that follows.
  int32_t m_bGone = 0;
  // 1 when this run could not make the file's copy (the copy failed, was skipped after
  // an error or refused, or its destination folder could not be made): the other side
  // does not hold it for certain, so it is never deleted as a file of one side only.
  int32_t m_bKeep = 0;
  CFileInfo m_info;

  static constexpr auto KeyMember() { return &COneFile::m_strName; }
};

// One folder: its files and sub-folders as the last scan admitted them, and the flags
// by which the copy pass and the deletions pair it with the other side.
struct CFolder {
  // Lists start with room for this many records once the first one arrives, so a large
  // folder does not reallocate for every entry.
  static constexpr int kGrowStep = 100;

  // Folder selection states: in which folders files are handled.
  enum EState : int32_t {
    kStateNone = 0,      // not yet decided
    kStateCopyMask = 1,  // named by a folder mask of the files to copy
    kStateNoCopy = 2,    // named by a folder mask of the files not to copy
    kStateAll = 3,       // every folder selected, or selected from above
    kStateOther = 4,     // the files to copy name folders, and not this one
  };

  std::string m_strPath;  // full path on disk, set when the folder itself is scanned
  std::string m_strRel;   // path below the item's root without leading or trailing "/"; "" at the root
  std::string m_strName;  // the key in the parent
  // 1 when the last scan read every entry; cleared when an entry was left out, when the
  // folder could not be read in full, and by the copy pass. A folder that is not
  // complete is never deleted as a whole.
  int32_t m_bComplete = 1;
  int32_t m_bUnmatched = 1;        // no counterpart on the other side known yet
  int32_t m_bPlaceholder = 0;      // stands for a destination folder that is not on disk
  int32_t m_bPeerPlaceholder = 0;  // this folder's counterpart is such a placeholder
  // 1 when the folder exists but the last scan could not list it, or the listing broke
  // off part-way. What was read stays (nothing, when the listing never started), so the
  // folder reads as empty or partial; no deletion may rest on that reading, on either
  // side: an entry the other side lacks here proves nothing.
  int32_t m_bUnreadable = 0;
  int32_t m_nState = kStateNone;
  TTStrKeyArray<COneFile> m_subFiles;
  TTStrKeyArray<CFolder> m_subFolders;
  CFileInfo m_info;  // as read in the parent

  CFolder() { SetGrowSteps(); }

  static constexpr auto KeyMember() { return &CFolder::m_strName; }

  // Empties both lists and marks the folder complete and readable; the pairing flags,
  // the state and the texts stay.
  void ResetLists();
  // The state of a new record: lists empty, complete, unmatched, no placeholder marks,
  // state 0, texts empty, information reset.
  void ResetAll();
  void SetNames(std::string_view path, std::string_view rel, std::string_view name);

  // The file record with this name, created when absent (not gone), its name and
  // information set. Returns its position in key order.
  int AddFile(std::string_view name, const CFileInfo& info);  // throw std::bad_alloc
  // The sub-folder with this name, created in the ResetAll state when absent, its name
  // and information set. Returns its position in key order.
  int AddFolder(std::string_view name, const CFileInfo& info);  // throw std::bad_alloc

  // File and sub-folder records at every level below this folder, the folder itself
  // not counted: the total of the item's progress bar.
  int CountEntries() const;
  // The sizes of the files of this level, and of the files at every level below it too.
  uint64_t LevelFileBytes() const;
  uint64_t CountFileBytes() const;

 private:
  void SetGrowSteps();
};

}  // namespace ostrivane
