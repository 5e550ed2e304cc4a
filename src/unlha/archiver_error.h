#pragma once
// The failure of an archiver command: the code the entry point returns and a text that
// says what failed and where.
#include <string>

#include "unlha/unlha32.h"

namespace ostrivane::unlha {

struct CArchiverError {
  int m_nCode = UNLHA_OK;
  std::string m_strText;

  // Records the first failure only (the cause, not its consequences); returns false so
  // that a failing step can end with "return error.Set(...)".
  bool Set(int code, std::string text) {
    if (m_nCode == UNLHA_OK) {
      m_nCode = code;
      m_strText = std::move(text);
    }
    return false;
  }
  // The same with the system's reason for errno appended.
  bool SetSystem(int code, const std::string& what, int errnoValue);
  bool Failed() const { return m_nCode != UNLHA_OK; }
};

}  // namespace ostrivane::unlha
