/*
 * Asks the dynamic loader which loaded file covers an address and cuts that file's name down to
 * its folder.
 */
#include "platform/module_path.h"

#include <dlfcn.h>

#include "platform/split_path.h"

namespace ostrivane {

std::string FolderOfModuleHolding(const void* address) {
  Dl_info info{};
  if (::dladdr(address, &info) == 0 || info.dli_fname == nullptr || *info.dli_fname == '\0') return std::string();
  CSplitPath split;
  split.Split(info.dli_fname);
  return split.m_strParent;
}

}  // namespace ostrivane
