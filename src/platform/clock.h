#pragma once
// The clock seam. Every retry loop, every "now" and every tick count of the program
// goes through an IClock, so tests can run the retry paths in milliseconds with a
// clock whose Sleep only moves time forward.
#include <cstdint>
#include <ctime>

namespace ostrivane {

class IClock {
 public:
  virtual ~IClock() = default;
  // Milliseconds on a monotonic clock (the tick count).
  virtual uint64_t TickCount() = 0;
  virtual void Sleep(uint32_t milliseconds) = 0;
  // Wall-clock time: seconds since 1970 UTC.
  virtual std::time_t Now() = 0;
};

// The real clock: CLOCK_MONOTONIC, nanosleep and time().
class CSystemClock final : public IClock {
 public:
  uint64_t TickCount() override;
  void Sleep(uint32_t milliseconds) override;
  std::time_t Now() override;
};

// True once more than limitMs milliseconds have passed since startTick.
inline bool TimeIsUp(IClock& clock, uint64_t startTick, uint64_t limitMs) {
  return clock.TickCount() - startTick > limitMs;
}

}  // namespace ostrivane
