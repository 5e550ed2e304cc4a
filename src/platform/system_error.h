#pragma once
// How the platform layer reports results, one way for every call that can fail:
//
// - A call that succeeds or fails returns bool, true for success, and is marked
//   [[nodiscard]] when the caller has to decide what a failure means (a call that shows
//   its own failure, or whose result only tells, such as whether a sound played, is
//   not). The system's error code of a failure (an errno value) comes back through an
//   explicit out value, `int* error` (may be null when the caller needs no code; left
//   alone on success), and next to an error text where the caller shows one.
// - A call with more than two outcomes that callers tell apart returns an enum class
//   (EOpenResult, ELockResult), and the code through the same out value.
// - Kinds are enums (EPathKind, EEntryKind), never numbers compared by value.
// - errno is read right after the system call that set it, inside the platform layer,
//   and never hands a code on: no call leaves a code in errno for its caller.
#include <string>

namespace ostrivane {

// The system's error text for an errno value: the system's own message followed by a
// line end, then "ｴﾗｰNo:hex(%X),dec(%lu)" with the code.
std::string SystemErrorText(int code);

// A failure: code into *error when the caller asked for it; false.
inline bool FailWith(int* error, int code) {
  if (error) *error = code;
  return false;
}

// True for code 0 (no failure); else FailWith(error, code).
inline bool ResultOf(int code, int* error) { return code == 0 || FailWith(error, code); }

}  // namespace ostrivane
