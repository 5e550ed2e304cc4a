#include "platform/module_path.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/split_path.h"

namespace ostrivane {

std::string FolderOfModuleHolding(const void* address) {
  Dl_info info{};
  if (::dladdr(address, &info) == 0 || info.dli_fname == nullptr || *info.dli_fname == '\0') return std::string();
  CSplitPath split;
  split.Split(info.dli_fname);
  return split.m_strParent;
}

bool IsRunnableFile(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace ostrivane
