/*
 * Sorts each argument into switch or document name and sets the matching members; nothing is
 * reset, so later arguments add to what earlier ones set.
 */
#include "settings/command_line.h"

namespace ostrivane {

void CUserCommandLineInfo::ParseCommandLine(const std::vector<std::string>& args) {
  for (const std::string& arg : args) ParseParam(arg);
}

void CUserCommandLineInfo::ParseParam(const std::string& param) {
  if (param.empty()) return;  // names nothing
  if (param[0] == '-') {
    // A lone "-" or "--" leaves an empty text, which ParseSwitch ignores.
    ParseSwitch(param.substr(param.compare(0, 2, "--") == 0 ? 2 : 1));
    return;
  }
  if (m_strFileName.empty()) {
    m_strFileName = param;
    m_nShellCommand = kFileOpen;
  }
}

void CUserCommandLineInfo::ParseSwitch(const std::string& text) {
  if (text.empty()) return;
  switch (text[0]) {
    case 'R':
    case 'r':
      m_bRunAtStart = true;
      break;
    case 'I':
    case 'i':
      m_bStartIconic = true;
      break;
    case 'M':
    case 'm':
      m_bQuiet = true;
      break;
    default:
      break;  // not ours
  }
}

}  // namespace ostrivane
