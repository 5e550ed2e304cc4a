#include "platform/document_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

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

int CDocumentLock::Take(const std::string& path) {
  Release();
  constexpr int kTries = 3;  // a document saved again and again is not waited for
  for (int attempt = 0; attempt < kTries; ++attempt) {
    CFileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file.IsOpen()) return errno;
    if (::flock(file.Fd(), LOCK_EX | LOCK_NB) != 0) return errno;  // EWOULDBLOCK: held
    if (StillNamedBy(file.Fd(), path)) {
      m_file = std::move(file);
      return 0;
    }
  }
  return ESTALE;
}

}  // namespace ostrivane
