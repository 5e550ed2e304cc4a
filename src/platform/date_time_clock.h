#pragma once
// Date-time values from the clock and from file times, in the local time of the TZ in
// force. Each is taken to the whole second through CDateTime::FromParts.
#include <cstdint>
#include <ctime>

#include "core/date_time.h"
#include "platform/clock.h"

namespace ostrivane {

// The local time of clock.Now(), whole seconds.
CDateTime DateTimeNow(IClock& clock);
// The local time of a POSIX time; invalid when it has no local time within the range of
// a date-time value.
CDateTime DateTimeFromUnix(std::time_t when);
// The local time of a file time (100 ns since 1601-01-01 UTC), the fraction of its second
// dropped; invalid when a conversion fails.
CDateTime DateTimeFromFileTime(uint64_t fileTime);

}  // namespace ostrivane
