/*
 * Formats system failures as "what: reason" and leaves Set to keep the first.
 */
#include "unlha/archiver_error.h"

#include <cstring>

namespace ostrivane::unlha {

bool CArchiverError::SetSystem(int code, const std::string& what, int errnoValue) {
  return Set(code, what + ": " + std::strerror(errnoValue));
}

}  // namespace ostrivane::unlha
