#include "unlha/process_umask.h"

#include <fstream>
#include <string>

namespace ostrivane::unlha {

uint32_t ProcessUmask() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Umask:", 0) == 0) return static_cast<uint32_t>(std::stoul(line.substr(6), nullptr, 8));
  }
  return 022;  // the usual mask, where the kernel does not tell
}

}  // namespace ostrivane::unlha
