#include "platform/shared_library.h"

#include <dlfcn.h>

namespace ostrivane {

bool CSharedLibrary::Open(const std::string& path, std::string& error) {
  Close();
  // RTLD_LOCAL: the library's own symbols never stand in for the program's.
  m_handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (m_handle) return true;
  const char* reason = ::dlerror();
  error = reason ? reason : path;
  return false;
}

void* CSharedLibrary::Symbol(const char* name) {
  if (!m_handle) return nullptr;
  return ::dlsym(m_handle, name);
}

void CSharedLibrary::Close() {
  if (!m_handle) return;
  ::dlclose(m_handle);
  m_handle = nullptr;
}

}  // namespace ostrivane
