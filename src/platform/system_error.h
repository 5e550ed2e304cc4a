#pragma once
#include <string>

namespace ostrivane {

// The system's error text for an errno value: the system's own message followed by a
// line end, then "ｴﾗｰNo:hex(%X),dec(%lu)" with the code.
std::string SystemErrorText(int code);
// The same for the calling thread's current errno.
std::string LastSystemErrorText();

}  // namespace ostrivane
