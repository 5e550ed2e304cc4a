#pragma once
// The lock a run holds on its settings document, so that a second run of the same
// document, in this process or in any other, is refused instead of racing the first
// over the same trees (both would copy into and delete from the same folders).
//
// An advisory lock (flock) on the document file itself: nothing is written anywhere, a
// document in a folder the user may not write is locked all the same, and the lock
// goes with the descriptor, so a run that is killed never leaves a stale lock behind.
#include <string>

#include "platform/file_ops.h"

namespace ostrivane {

// How taking the lock ended.
enum class ELockResult {
  kTaken,
  kHeldElsewhere,  // another holder has it
  kFailed,         // no lock to be had: the document replaced under every try, or a
                   // failed open or lock (a file system without locks)
};

class CDocumentLock {
 public:
  CDocumentLock() = default;
  CDocumentLock(const CDocumentLock&) = delete;
  CDocumentLock& operator=(const CDocumentLock&) = delete;

  // Takes the lock of the document at path without waiting. On kFailed error receives
  // ESTALE when the document was replaced under every try, else the errno of the open
  // or of the lock. Nothing is held unless it returns kTaken.
  [[nodiscard]] ELockResult Take(const std::string& path, int* error = nullptr);
  void Release() { m_file.Close(); }
  bool Held() const { return m_file.IsOpen(); }

 private:
  CFileHandle m_file;
};

}  // namespace ostrivane
