#pragma once
// A library loaded at run time by its path, and the symbols it exports. The interface
// lets a binding be tested with a library that counts its opens and closes.
#include <string>

namespace ostrivane {

class ISharedLibrary {
 public:
  virtual ~ISharedLibrary() = default;
  // Loads the library at path (resolving its symbols at once); false with the loader's
  // message in error. A library already open is closed first.
  [[nodiscard]] virtual bool Open(const std::string& path, std::string& error) = 0;
  // The address of an exported symbol, or null when the open library has none.
  virtual void* Symbol(const char* name) = 0;
  // Unloads the library; nothing when none is open.
  virtual void Close() = 0;
};

// dlopen / dlsym / dlclose. Closed by the destructor.
class CSharedLibrary final : public ISharedLibrary {
 public:
  CSharedLibrary() = default;
  ~CSharedLibrary() override { Close(); }
  CSharedLibrary(const CSharedLibrary&) = delete;
  CSharedLibrary& operator=(const CSharedLibrary&) = delete;

  [[nodiscard]] bool Open(const std::string& path, std::string& error) override;
  void* Symbol(const char* name) override;
  void Close() override;

 private:
  void* m_handle = nullptr;
};

}  // namespace ostrivane
