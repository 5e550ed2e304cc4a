#include "platform/document_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "platform/system_error.h"

namespace ostrivane {
namespace {

// A save replaces the document by a new file under its name: a lock taken on the file
// that was there a moment before would guard nothing.
bool StillNamedBy(int fd, const std::string& path) {
  struct stat held{};
  struct stat named{};
  return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

}  // namespace

ELockResult CDocumentLock::Take(const std::string& path, int* error) {
  Release();
  constexpr int kTries = 3;  // a document saved again and again is not waited for
  for (int attempt = 0; attempt < kTries; ++attempt) {
    CFileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    int failure = file.IsOpen() ? 0 : errno;
    if (failure == 0 && ::flock(file.Fd(), LOCK_EX | LOCK_NB) != 0) failure = errno;
    if (failure == EWOULDBLOCK) return ELockResult::kHeldElsewhere;
    if (failure != 0) {
      FailWith(error, failure);
      return ELockResult::kFailed;
    }
    if (StillNamedBy(file.Fd(), path)) {
      m_file = std::move(file);
      return ELockResult::kTaken;
    }
  }
  FailWith(error, ESTALE);
  return ELockResult::kFailed;
}

}  // namespace ostrivane
