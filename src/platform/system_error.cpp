#include "platform/system_error.h"

#include <cstring>

#include "core/str_format.h"

namespace ostrivane {

std::string SystemErrorText(int code) {
  char buffer[256];
  // GNU strerror_r returns the message, which may or may not be in buffer.
  const char* message = strerror_r(code, buffer, sizeof buffer);
  std::string system = message ? std::string(message) + "\n" : std::string();
  return StrPrintf("%sｴﾗｰNo:hex(%X),dec(%lu)", system.c_str(), static_cast<unsigned>(code),
                   static_cast<unsigned long>(static_cast<unsigned>(code)));
}

}  // namespace ostrivane
