/*
 * Matches a path against a known file; a path whose identity cannot be read never matches.
 */
#include "engine/run_context.h"

namespace ostrivane {

bool SameFile(const std::string& path, const CFileIdentity& identity) {
  CFileIdentity other;
  return IdentityOfPath(path, other) && other.m_dev == identity.m_dev && other.m_ino == identity.m_ino;
}

}  // namespace ostrivane
