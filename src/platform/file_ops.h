#pragma once
// The file operations that can fail for a moment on a busy machine (a scanner or an
// indexer holding a file, a network file system that answers late, EBUSY and EACCES
// that clear by themselves), with the retry loops around them, the opens, the numbered
// names and the folder helpers. The single-file copy built on them is in file_copy.h.
//
// Nothing here follows a symbolic link in the last component of a path: entries are
// examined with lstat, a link is deleted as a link, a permission change never goes
// through one, and an open never goes through one. Retry loops sleep and measure
// through the clock seam. Results follow platform/system_error.h: true for success,
// the errno value through an out value, an error text where the caller shows one;
// nothing here raises.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/dir_reader.h"
#include "platform/system_error.h"

namespace ostrivane {

// Retry timings.
inline constexpr uint32_t kRetryStepMs = 500;    // delete, remove folder, rename
inline constexpr uint32_t kRetryLimitMs = 5000;
inline constexpr uint32_t kOpenStepMs = 200;
inline constexpr uint32_t kCopyOpenTimeoutMs = 5000;  // copying and verifying
inline constexpr uint32_t kListTotalMs = 6000;        // folder listings
inline constexpr uint32_t kListStepMs = 1000;

// "ファイルをオープンすることができません\n%s" (cannot open the file).
inline constexpr const char* kOpenFailedFormat = "ファイルをオープンすることができません\n%s";

// The description of a failed file call: the system's message for the code, cut to at
// most 100 characters.
std::string FileFailureDescription(int error);

// What a path names. The entry itself is examined: a symbolic link (to anything, or
// dangling) is kNotFolder, so a deletion unlinks the link and a free-name search never
// takes a name a link holds. FIFOs, sockets and devices are kNotFolder too.
enum class EPathKind {
  kNothing,    // nothing there, or not accessible
  kNotFolder,  // a file or any other entry that is not a folder
  kFolder,
};
EPathKind PathKind(const std::string& path);

// Creates every missing folder of path from the left; true also when it exists
// already. Each existing component must be a real folder: a link or a file where a
// folder is expected fails (error ENOTDIR), so nothing is ever created through a link.
// The components of trustedRoot (a folder the user chose, such as a copy item's root,
// and its ancestors) are resolved as the system resolves them, links included.
[[nodiscard]] bool CreateFolderPath(const std::string& path, std::string_view trustedRoot = {},
                                    int* error = nullptr);

// True for an errno that waiting cannot mend (the entry is gone or in the way, a name
// too long, another file system): the retry loops give up at once.
bool IsLastingError(int error);

// Runs op (bool op(int& error): true done, else false with the errno in error) until
// it succeeds, fails lastingly, or more than limitMs have passed since the first try,
// sleeping stepMs between tries. True done; false with the last errno in error.
template <class Op>
[[nodiscard]] bool RetryFor(IClock& clock, uint32_t stepMs, uint32_t limitMs, Op op, int* error = nullptr) {
  const uint64_t start = clock.TickCount();
  for (;;) {
    int failure = 0;
    if (op(failure)) return true;
    if (IsLastingError(failure) || TimeIsUp(clock, start, limitMs)) return FailWith(error, failure);
    clock.Sleep(stepMs);
  }
}

// True when the folder that holds path exists (the folders leading to it are resolved
// as the system resolves them).
bool ParentIsFolder(const std::string& path);

// One rename that never replaces an existing entry; false with the errno in error
// (EEXIST when newPath is taken).
[[nodiscard]] bool RenameNoReplace(const std::string& existing, const std::string& newPath, int* error = nullptr);

// unlink / rmdir, tried again every 500 ms until more than 5000 ms have passed since the
// first try; false when given up, with the last errno in error. A failure that waiting
// cannot mend (the entry is gone, a name too long) gives up at once.
[[nodiscard]] bool DeleteRetry(const std::string& path, IClock& clock, int* error = nullptr);
[[nodiscard]] bool RemoveFolderRetry(const std::string& path, IClock& clock, int* error = nullptr);

// Deletes one entry: a file, a link (the link itself), another non-folder entry, or an
// empty folder. The owner is first given write permission (a folder also read and
// search permission, so its entries can go) without touching its times; a link's
// target is never changed. When the deletion fails the old permission bits are put
// back. False with error set when not deleted: the failure's description when the entry
// does not exist, else the system's error text.
[[nodiscard]] bool DeletePathEntry(const std::string& path, std::string& error, IClock& clock);

// Swaps the entries that a and b name in one step (renameat2 with RENAME_EXCHANGE), so
// neither name is ever without an entry; false with the errno in error.
[[nodiscard]] bool ExchangePaths(const std::string& a, const std::string& b, int* error = nullptr);
// True for the errno of a file system that cannot exchange two names (vfat, NFS, CIFS,
// many FUSE file systems): the caller takes the way of single renames instead.
bool ExchangeUnsupported(int error);

// Renames existing to newPath, never replacing an entry that newPath already names
// (renameat2 with RENAME_NOREPLACE; where the file system refuses the flag, an lstat
// check first). Retried like DeleteRetry. False when not moved, with the system's error
// text in error.
[[nodiscard]] bool MoveRetry(const std::string& existing, const std::string& newPath, std::string& error,
                             IClock& clock);

// Deletes path with everything below it without following any link and without
// crossing into another file system; every folder is given owner rwx before it is
// read. No retry. True done (also when path is gone); false with the errno in error.
[[nodiscard]] bool RemoveTreeSilently(const std::string& path, int* error = nullptr);

// An open file descriptor, closed by the destructor.
class CFileHandle {
 public:
  CFileHandle() = default;
  explicit CFileHandle(int fd) : m_fd(fd) {}
  ~CFileHandle() { Close(); }
  CFileHandle(const CFileHandle&) = delete;
  CFileHandle& operator=(const CFileHandle&) = delete;
  CFileHandle(CFileHandle&& other) noexcept : m_fd(other.Release()) {}
  CFileHandle& operator=(CFileHandle&& other) noexcept;

  int Fd() const { return m_fd; }
  bool IsOpen() const { return m_fd >= 0; }
  int Release();
  // Writes every byte; false with the errno of the failed write in error.
  [[nodiscard]] bool Write(std::string_view bytes, int* error = nullptr) const;
  // Closes a file that was written: a network file system may report a failed write
  // only here. False with the errno in error.
  [[nodiscard]] bool CloseWritten(int* error = nullptr);
  // Closes the descriptor, whatever the close says: for a file given up or only read.
  void Close() { static_cast<void>(CloseWritten()); }

 private:
  int m_fd = -1;
};

enum class EOpenMode {
  kRead,    // an existing file
  kWrite,   // created, or cut to length when it exists
  kAppend,  // created when missing; writes go to the end
};

// How an open ended.
enum class EOpenResult {
  kOpened,
  kNoFolder,  // the folder that should hold the path does not exist
  kNoFile,    // the folder is there, the file is not (and the open does not create it)
  kFailed,    // every try failed until the time was up, or waiting could not mend it
};

// Opens path in the given mode, never through a link in its last component. kNoFile
// only when reading; kFailed when every try failed until more than timeoutMs had passed
// (tries every 200 ms), or the failure was one that waiting cannot mend: failure then
// receives the errno.
[[nodiscard]] EOpenResult OpenRetry(CFileHandle& file, const std::string& path, EOpenMode mode, uint32_t timeoutMs,
                                    IClock& clock, int* failure = nullptr);

// OpenRetry for reading, which also gives the status of what it opened in st.
[[nodiscard]] EOpenResult OpenForReading(CFileHandle& file, const std::string& path, uint32_t timeoutMs,
                                         IClock& clock, int* failure, struct stat& st);

// The open under OpenRetry, for an open it has no mode for: path opened with flags (and
// mode for a file it creates), never through a link in its last component, tried again
// every 200 ms until more than timeoutMs have passed. The open itself does not wait (a
// FIFO cannot hang it); reads and writes on the file then do, and O_APPEND stays.
// kOpened, kNoFolder, kNoFile (the last try found the folder but not the entry), or
// kFailed with the errno of the last try in failure.
[[nodiscard]] EOpenResult OpenRetryWithFlags(CFileHandle& file, const std::string& path, int flags, mode_t mode,
                                             uint32_t timeoutMs, IClock& clock, int* failure = nullptr);

// The device and inode of an open source file.
struct CFileIdentity {
  dev_t m_dev = 0;
  ino_t m_ino = 0;
};
// The identity of the entry path names (a link itself, not its target); false when
// there is nothing there.
[[nodiscard]] bool IdentityOfPath(const std::string& path, CFileIdentity& identity);
// The identity of an open file.
[[nodiscard]] bool IdentityOfFile(const CFileHandle& file, CFileIdentity& identity);
inline bool SameIdentity(const CFileIdentity& a, const CFileIdentity& b) {
  return a.m_dev == b.m_dev && a.m_ino == b.m_ino;
}
// The kind and identity of the entry path names (a link itself), from one look; false
// with the errno in error when there is nothing there or it cannot be examined.
[[nodiscard]] bool ExamineEntry(const std::string& path, EEntryKind& kind, CFileIdentity& identity,
                                int* error = nullptr);

// True for an errno with which a file system refuses a change of permission bits, owner
// or times (not the owner, vfat, CIFS, NFS with root squash): such a change is best
// effort, and the file stands without it.
bool IsRefusal(int error);

// Sets the permission bits of a file that is not a link. A file system that refuses
// them (vfat, CIFS, a file of another owner) leaves them as they are: true then as
// well; else false with the errno in error.
[[nodiscard]] bool SetPermissionBits(const std::string& path, uint32_t mode, int* error = nullptr);

// Gives the owner of a folder read, write and search permission (never through a
// link), so that its entries can be listed and deleted; false with the errno in error.
[[nodiscard]] bool GrantOwnerAccess(const std::string& folder, int* error = nullptr);

// The entry path names as a folder listing gives it (a link as a link); false with the
// errno in error when there is nothing there or it cannot be examined.
[[nodiscard]] bool StatEntry(const std::string& path, CDirEntry& entry, int* error = nullptr);

// The first folder/pattern(n) that names nothing, for n = 0, 1, 2, ... below 9999999;
// the pattern holds one "%d". False when every candidate is taken.
[[nodiscard]] bool UniqueNumberedPath(const std::string& folder, std::string_view pattern, std::string& result);

// before + the base of name + inserted + its extension, the base cut (never inside a
// character) so that the whole stays within maxBytes. The extension is taken as
// NumberedName takes it.
std::string NameWithin(std::string_view before, std::string_view name, std::string_view inserted,
                       size_t maxBytes);

// name with before + number + after put in front of its extension, the base name cut
// (never inside a character) so that the result stays within maxBytes: with " (" and
// ")", "a.txt" and 2 give "a (2).txt". The extension is what follows the last "." that
// is not the first character, when it is at most 32 bytes long.
std::string NumberedName(std::string_view name, int number, const char* before, const char* after,
                         size_t maxBytes);

// A file time (100 ns since 1601-01-01 UTC) as the system sets it; 0, a time that is not
// known, leaves the time as it is (UTIME_OMIT).
timespec TimespecToSet(uint64_t fileTime);

// Sets the last-write and last-access times (file times) of the entry path names,
// never through a link; false with the errno in error when the file system refuses.
[[nodiscard]] bool SetEntryTimes(const std::string& path, uint64_t writeTime, uint64_t accessTime,
                                 int* error = nullptr);

// The folder path names with every link on the way followed (the system's own
// resolution); false when it cannot be resolved.
[[nodiscard]] bool ResolvedPath(const std::string& path, std::string& resolved);

// True when the folder holds nothing, or cannot be listed (tried for 6000 ms).
// followLink looks through a folder that is a link (a folder the user chose); entries
// that ignored accepts do not count.
[[nodiscard]] bool IsFolderEmpty(const std::string& folder, IClock& clock, bool followLink = false,
                  const std::function<bool(const CDirEntry&)>& ignored = nullptr);

}  // namespace ostrivane
