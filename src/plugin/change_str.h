#pragma once
// The text expansion the program lends to every plug-in (BK_ChangeStrFunc). A plug-in
// calls it with nothing but texts and buffers, so what it expands against is the one
// source installed for the whole program: the source and destination texts of the copy
// item being edited (or of the list that runs), the user keys and the clock.
#include <string>
#include <string_view>
#include <utility>

#include "core/plugin_abi.h"
#include "engine/tokens.h"

namespace ostrivane {

class CChangeStrSource {
 public:
  CChangeStrSource(const CAppSettings& settings, IClock& clock, std::string docPath = {})
      : m_expander(settings, clock, std::move(docPath)) {}

  // The texts of the source and destination boxes the tokens are taken from.
  void SetFolders(std::string_view src, std::string_view dst);

  // The settings document the tokens of its folder are taken from.
  void SetDocumentPath(std::string path);

  // Expands text as the callback does; missingKey gets the last key not found.
  std::string Expand(std::string_view text, std::string& missingKey);

 private:
  CTokenExpander m_expander;
  std::string m_strSrc;
  std::string m_strDst;
};

// Makes source the one the callback expands against (null: the callback expands
// nothing and yields empty texts). Whoever installs a source removes it before it goes.
void InstallChangeStrSource(CChangeStrSource* source);

// Installs a source for as long as it lives.
class CInstalledChangeStr {
 public:
  explicit CInstalledChangeStr(CChangeStrSource& source) { InstallChangeStrSource(&source); }
  ~CInstalledChangeStr() { InstallChangeStrSource(nullptr); }
  CInstalledChangeStr(const CInstalledChangeStr&) = delete;
  CInstalledChangeStr& operator=(const CInstalledChangeStr&) = delete;
};

// Copies text into a buffer of size bytes: at most size - 1 bytes, never a UTF-8
// character cut in half, always terminated (nothing at all when size is below 1).
void CopyToBuffer(std::string_view text, char* buffer, int size);

extern "C" {
// The callback itself, handed to every plug-in through BK_SetChangeStrFunc.
void HostChangeStr(const char* text, char* output, int outputSize, char* missingKey, int missingKeySize);
}

}  // namespace ostrivane
