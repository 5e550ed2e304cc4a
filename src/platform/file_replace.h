#pragma once
// Placing a finished file over another in one step: the copy is written beside its
// destination under an aside name, flushed to the disk, and only then renamed over the
// destination. A copy that fails (a full disk, a file system gone) leaves the old file
// exactly as it was, and no aside file behind.
#include <string>

#include "platform/clock.h"
#include "platform/file_copy.h"

namespace ostrivane {

// Copies the regular file source to destination (contents, permission bits, times),
// replacing a file that is there. False when not placed, with error set (the failure's
// description, or the open message with the path) and the errno in failure.
[[nodiscard]] bool CopyFileReplacing(const std::string& source, const std::string& destination,
                                     CCopyBuffers& buffers, IClock& clock, std::string& error,
                                     int* failure = nullptr);

}  // namespace ostrivane
