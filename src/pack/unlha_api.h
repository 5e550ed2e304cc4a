#pragma once
// The binding to the LZH archiver library: loaded by name at the first use and kept
// until the binding goes (the program makes one, for the whole process), driven
// through its two entry points with command lines.
#include <string>

#include "platform/shared_library.h"
#include "unlha/unlha32.h"

namespace ostrivane {

class CUnlhaAPI {
 public:
  // library: what loads the file; path: the library's full path (the program's
  // library folder and UNLHA32_LIBRARY_NAME, see LibraryPathOfProgram).
  CUnlhaAPI(ISharedLibrary& library, std::string path) : m_library(library), m_strPath(std::move(path)) {}
  ~CUnlhaAPI() { Unload(); }
  CUnlhaAPI(const CUnlhaAPI&) = delete;
  CUnlhaAPI& operator=(const CUnlhaAPI&) = delete;

  // Loads the library and looks up both entry points; true when both are there. A
  // library without one of them is closed again and counts as missing (the next call
  // tries again). Once loaded, later calls return true at once.
  bool Load();
  bool IsLoaded() const { return m_pUnlha != nullptr; }
  // The loader's message of the last failed Load.
  const std::string& LoadFailure() const { return m_strLoadFailure; }

  // UnlhaGetRunning: non-zero while the library is busy. The library must be loaded.
  int GetRunning() const { return m_pGetRunning(); }
  // Unlha with the command line, its text (a failure's reason) into output; the
  // library's result (0 done).
  int Run(const std::string& commandLine, std::string& output) const;

 private:
  void Unload();

  ISharedLibrary& m_library;
  std::string m_strPath;
  std::string m_strLoadFailure;
  PFN_Unlha m_pUnlha = nullptr;
  PFN_UnlhaGetRunning m_pGetRunning = nullptr;
};

// The archiver library's path in the program's library folder (ProgramLibraryFolder).
std::string LibraryPathOfProgram();

}  // namespace ostrivane
