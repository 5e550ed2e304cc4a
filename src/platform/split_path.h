#pragma once
// Taking a path apart into the pieces the substitution tokens and the job use.
#include <string>
#include <string_view>

namespace ostrivane {

// The full form of path against the process's current folder, made lexically (links
// are not resolved); empty for an empty path.
std::string FullPathName(std::string_view path);

// One split path. There are no drives or UNC names here: m_bUNC stays false and the drive
// fields stay empty, so every text derived from them is empty too.
class CSplitPath {
 public:
  bool m_bUNC = false;
  std::string m_strDriveLetter;
  std::string m_strDrive;
  std::string m_strFolder;     // folder part without leading or trailing "/": data/docs
  std::string m_strRawFolder;  // folder part with both: /data/docs/ ("/" at the root)
  std::string m_strName;       // last component up to its last ".": a
  std::string m_strExt;        // after that ".": txt
  std::string m_strDotExt;     // with the ".": .txt
  std::string m_strFull;       // the full path: /data/docs/a.txt
  std::string m_strParent;     // "/" + m_strFolder, or "/" for an entry of the root
  std::string m_strLast;       // name and dotted extension: a.txt

  // Splits the full form of path and returns m_strFull; an empty path leaves every
  // field empty and returns the empty text.
  std::string Split(std::string_view path);
  // Splits folder and name joined by JoinPath: name alone when folder is empty.
  std::string SplitJoined(std::string_view folder, std::string_view name);
  void Clear();
};

}  // namespace ostrivane
