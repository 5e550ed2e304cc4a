#include "platform/date_time_clock.h"

#include <limits>

#include "platform/local_time.h"

namespace ostrivane {

CDateTime DateTimeNow(IClock& clock) { return DateTimeFromUnix(clock.Now()); }

CDateTime DateTimeFromUnix(std::time_t when) {
  CLocalTime local;
  if (!UnixToLocal(when, local)) return CDateTime(0.0, CDateTime::kInvalid);
  return CDateTime::FromParts(local.year, local.month, local.day, local.hour, local.minute,
                              local.second);
}

CDateTime DateTimeFromFileTime(uint64_t fileTime) {
  // A file time with the top bit set is no time at all (the platform's conversion
  // refuses it too).
  if (fileTime > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
    return CDateTime(0.0, CDateTime::kInvalid);
  }
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
  UnixFromFileTime(fileTime, seconds, nanoseconds);
  return DateTimeFromUnix(static_cast<std::time_t>(seconds));
}

}  // namespace ostrivane
