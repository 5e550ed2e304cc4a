#include "platform/split_path.h"

#include "core/lexical_path.h"
#include "core/text.h"
#include "platform/process_paths.h"

namespace ostrivane {

std::string FullPathName(std::string_view path) {
  if (path.empty()) return std::string();
  // An absolute path needs no current folder, and asking the system for it costs a call.
  if (path.front() == '/') return LexicalFullPath(path, std::string_view());
  return LexicalFullPath(path, CurrentFolder());
}

std::string CSplitPath::Split(std::string_view path) {
  Clear();
  // The full form never ends in "/" except the root, which is kept as it is.
  const std::string full = FullPathName(path);
  if (full.empty()) return std::string();
  m_strFull = full;

  // "/" and "." are ASCII and never part of a multibyte character, so the last of each
  // found byte-wise is a separator of its own and a multibyte name stays whole.
  const size_t nameStart = full.rfind('/') + 1;
  const std::string_view last = std::string_view(full).substr(nameStart);
  const size_t dot = last.rfind('.');
  m_strRawFolder = full.substr(0, nameStart);
  m_strName = std::string(last.substr(0, dot));
  if (dot != std::string_view::npos) m_strDotExt = std::string(last.substr(dot));

  m_strFolder = m_strRawFolder.substr(1);
  StripTrailingBackslash(m_strFolder);
  if (!m_strDotExt.empty()) m_strExt = m_strDotExt.substr(1);
  m_strParent = m_strDrive + "/" + m_strFolder;
  m_strLast = m_strName + m_strDotExt;
  return m_strFull;
}

std::string CSplitPath::SplitJoined(std::string_view folder, std::string_view name) {
  return Split(JoinPath(folder, name));
}

void CSplitPath::Clear() {
  m_bUNC = false;
  for (std::string* text : {&m_strDriveLetter, &m_strDrive, &m_strFolder, &m_strRawFolder,
                            &m_strName, &m_strExt, &m_strDotExt, &m_strFull, &m_strParent,
                            &m_strLast}) {
    text->clear();
  }
}

}  // namespace ostrivane
