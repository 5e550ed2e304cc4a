/*
 * Moves an entry by trying a rename under one candidate name after another. Only when the rename
 * reports EXDEV does it rebuild the entry on the other file system and delete the original. Both
 * ways report through the same errno variable, where EEXIST means that the next number is tried
 * and any other error ends the move.
 */
#include "platform/shell_move.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "core/lexical_path.h"
#include "platform/file_copy.h"
#include "platform/file_ops.h"
#include "platform/local_time.h"
#include "platform/split_path.h"
#include "platform/system_error.h"

namespace ostrivane {
namespace {

constexpr int kMaxNumber = 9999;
constexpr size_t kNameBytes = 255;
constexpr size_t kAcrossBufferBytes = 1048576;

// A link moves as a new link with the same text; error EEXIST when target got taken.
bool MoveLinkAcross(const std::string& from, const std::string& target, const struct stat& st, int* error) {
  // One byte more than lstat reported: for a 5-byte text, 6 bytes are offered. If readlink fills
  // them all, the link has grown since then and the text may be cut; otherwise the spare byte
  // holds the terminator.
  std::vector<char> text(static_cast<size_t>(st.st_size) + 1);
  const ssize_t length = ::readlink(from.c_str(), text.data(), text.size());
  if (length < 0) return FailWith(error, errno);
  if (static_cast<size_t>(length) >= text.size()) return FailWith(error, EAGAIN);  // changed under us
  text[static_cast<size_t>(length)] = '\0';
  // symlink fails with EEXIST rather than replacing an entry, which lets ShellMove go on to the
  // next number.
  if (::symlink(text.data(), target.c_str()) != 0) return FailWith(error, errno);
  if (::unlink(from.c_str()) == 0) return true;
  // Saved first, because removing the new link may overwrite errno, and the caller needs the
  // reason the original could not be deleted.
  const int failure = errno;
  ::unlink(target.c_str());
  return FailWith(error, failure);
}

// Copy, then delete the original; when the original cannot go, the copy goes again so
// the file is not doubled.
bool MoveFileAcross(const std::string& from, const std::string& target, const struct stat& st, IClock& clock,
                    int* error) {
  CCopyBuffers buffers;
  if (!buffers.Allocate(kAcrossBufferBytes, nullptr)) return FailWith(error, ENOMEM);
  CCopyTimes times;
  // File times count in 100 ns steps, so finer digits are dropped: 123456789 ns is carried as
  // 123456700 ns.
  times.m_ftWrite = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  times.m_ftAccess = FileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
  CSourceStatus status;
  std::string text;
  if (!CopyFileData(from, target, status, times, text, buffers, clock, error)) return false;
  if (DeleteRetry(from, clock, error)) return true;
  ::unlink(target.c_str());
  return false;
}

bool MoveAcross(const std::string& from, const std::string& target, const struct stat& st, IClock& clock,
                int* error) {
  if (S_ISLNK(st.st_mode)) return MoveLinkAcross(from, target, st, error);
  if (S_ISREG(st.st_mode)) return MoveFileAcross(from, target, st, clock, error);
  // Folders end here, and so do devices, sockets and named pipes: only links and regular files are
  // rebuilt on another file system.
  return FailWith(error, EXDEV);
}

}  // namespace

bool ShellMove(const std::string& existing, const std::string& newPath, IClock& clock, int* error,
               std::string* movedTo) {
  const std::string from = FullPathName(existing);
  struct stat st{};
  // lstat looks at a link itself, so a link is moved as a link even when what it points to does
  // not exist.
  if (from.empty() || ::lstat(from.c_str(), &st) != 0) return FailWith(error, from.empty() ? ENOENT : errno);
  CSplitPath split;
  if (split.Split(newPath).empty() || split.m_strLast.empty()) return FailWith(error, EINVAL);
  const std::string folder = split.m_strParent;
  int failure = 0;
  if (!CreateFolderPath(folder, folder, &failure)) return FailWith(error, failure);

  for (int number = 1; number <= kMaxNumber; ++number) {
    const std::string target =
        number == 1 ? split.m_strFull
                    : JoinPath(folder, NumberedName(split.m_strLast, number, " (", ")", kNameBytes));
    // Passes over names already seen to be taken. Another process can still take the name after
    // this look, which is why EEXIST from the move itself is handled below.
    if (PathKind(target) != EPathKind::kNothing) continue;
    // MoveAcross writes its own errno over the EXDEV that led to it. Its EEXIST therefore also
    // moves on to the next number, while a folder's EXDEV is returned to the caller.
    const bool moved = RenameNoReplace(from, target, &failure) ||
                       (failure == EXDEV && MoveAcross(from, target, st, clock, &failure));
    if (!moved && failure == EEXIST) continue;  // taken in the meantime
    if (!moved) return FailWith(error, failure);
    if (movedTo) *movedTo = target;
    return true;
  }
  return FailWith(error, EEXIST);
}

}  // namespace ostrivane
