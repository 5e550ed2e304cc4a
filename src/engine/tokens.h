#pragma once
// Substitution tokens in folder and selection texts: "<" and one letter that stands for
// a part of the source or destination folder, of the settings document's location or
// of the current date and time, and "<{key}" for a text the user keeps in the
// [UserDefine] section of OSTRIVANE.INI.
//
// The token characters are the ones documents have always stored, shared with the
// Windows program: "<\\" (a backslash) is the settings document's folder and "</" the
// destination's last folder, whatever the separator of the paths they produce.
#include <string>
#include <string_view>
#include <vector>

namespace ostrivane {

class CAppSettings;
class IClock;

// One entry of a token picker: the text shown and the text inserted.
struct CTokenPick {
  const char* m_szText;
  const char* m_szToken;
};

// The pickers of the editing fields, in the order they are shown: the source folder
// box, the destination folder box, and the selection boxes and move-aside folder.
const std::vector<CTokenPick>& SourceFolderPicks();
const std::vector<CTokenPick>& DestFolderPicks();
const std::vector<CTokenPick>& FullPicks();

// What ExpandTokens expands a text against, and how.
struct CTokenContext {
  std::string_view src;   // the source folder text the source tokens are taken from
  std::string_view dst;   // the destination folder text the destination tokens are taken from
  bool fullPath = false;  // the result (and the expanded contexts) are made full paths
  // src's and dst's own tokens are first expanded against each other, one level deep.
  bool expandSrc = true;
  bool expandDst = true;
};

class CTokenExpander {
 public:
  // settings gives the [UserDefine] section, clock the date-time tokens, docPath the
  // settings document's path (empty for a document never saved).
  CTokenExpander(const CAppSettings& settings, IClock& clock, std::string docPath = {});

  void SetDocumentPath(std::string_view docPath) { m_strDocPath = docPath; }
  const std::string& DocumentPath() const { return m_strDocPath; }

  // Replaces the tokens of text in place against context and returns it. An inserted
  // value is never scanned again.
  const std::string& ExpandTokens(std::string& text, const CTokenContext& context);

  // The key token: afterOpen is the text after "<{". -1 when it holds no "}"; else the
  // number of bytes before the first "}", with result set to the key's value. A key
  // missing from [UserDefine] gives the empty value and is remembered.
  int LookupUserDefine(std::string_view afterOpen, std::string& result);

  // The key of the last key token whose key was missing, empty when none since the
  // last clearing. Whoever runs a set of expansions clears it first and reads it after.
  const std::string& MissingKey() const { return m_strMissingKey; }
  void ClearMissingKey() { m_strMissingKey.clear(); }

 private:
  // Expands text against contexts that are already expanded.
  void ExpandOnce(std::string& text, const std::string& src, const std::string& dst, bool full);

  const CAppSettings& m_settings;
  IClock& m_clock;
  std::string m_strDocPath;
  std::string m_strMissingKey;
};

}  // namespace ostrivane
