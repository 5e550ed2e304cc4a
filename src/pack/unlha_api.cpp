/*
 * Binds two library functions at run time: Load must succeed before Run, which calls through the
 * stored pointer unchecked, and Unload drops both pointers with the library.
 */
#include "pack/unlha_api.h"

#include <array>

#include "core/lexical_path.h"
#include "platform/process_paths.h"

namespace ostrivane {

bool CUnlhaAPI::Load() {
  if (IsLoaded()) return true;
  if (!m_library.Open(m_strPath, m_strLoadFailure)) return false;
  // The symbols come back as data pointers; the library exports them as functions.
  auto* unlha = reinterpret_cast<PFN_Unlha>(m_library.Symbol("Unlha"));
  auto* getRunning = reinterpret_cast<PFN_UnlhaGetRunning>(m_library.Symbol("UnlhaGetRunning"));
  if (!unlha || !getRunning) {
    m_strLoadFailure = m_strPath + ": Unlha / UnlhaGetRunning not exported";
    m_library.Close();
    return false;
  }
  // Stored only once both symbols are found, since IsLoaded tests m_pUnlha alone.
  m_pUnlha = unlha;
  m_pGetRunning = getRunning;
  m_strLoadFailure.clear();
  return true;
}

int CUnlhaAPI::Run(const std::string& commandLine, std::string& output) const {
  // Zero-filled, so output comes back empty when the library writes no text.
  std::array<char, 1024> buffer{};
  const int result = m_pUnlha(nullptr, commandLine.c_str(), buffer.data(), static_cast<uint32_t>(buffer.size()));
  output = buffer.data();
  return result;
}

void CUnlhaAPI::Unload() {
  // A Load that missed a symbol has already closed the library.
  if (!IsLoaded()) return;
  m_pUnlha = nullptr;
  m_pGetRunning = nullptr;
  m_library.Close();
}

std::string LibraryPathOfProgram() { return JoinPath(ProgramLibraryFolder(), UNLHA32_LIBRARY_NAME); }

}  // namespace ostrivane
