/*
 * Converts between seconds and nanoseconds from 1970 and one unsigned count of 100 ns ticks from
 * 1601.
 */
#include "unlha/entry_meta.h"

namespace ostrivane::unlha {
namespace {

constexpr int64_t kSecondsFrom1601To1970 = 11644473600;
constexpr int64_t kTicksPerSecond = 10000000;

}  // namespace

uint64_t ToFileTime(const CFileTime& time) {
  const int64_t seconds = time.m_nSec + kSecondsFrom1601To1970;
  // The unsigned result cannot hold a time before 1601, so such a time becomes 0.
  if (seconds < 0) return 0;
  return static_cast<uint64_t>(seconds) * kTicksPerSecond + time.m_nNsec / 100;
}

CFileTime FromFileTime(uint64_t fileTime) {
  CFileTime time;
  time.m_nSec = static_cast<int64_t>(fileTime / kTicksPerSecond) - kSecondsFrom1601To1970;
  time.m_nNsec = static_cast<uint32_t>(fileTime % kTicksPerSecond) * 100;
  return time;
}

}  // namespace ostrivane::unlha
