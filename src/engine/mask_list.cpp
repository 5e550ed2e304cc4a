#include "engine/mask_list.h"

#include "core/forbidden_chars.h"
#include "core/text.h"

namespace ostrivane {
namespace {

constexpr std::string_view kMaskSeparators = " ;";

// Calls add for every segment of mask + "/" + name and returns whether mask began with
// "/". "/" is ASCII and so never part of a multibyte character: a byte search finds
// exactly the separators.
template <class FAdd>
bool ForEachSegment(std::string_view mask, std::string_view name, FAdd add) {
  const bool rooted = !mask.empty() && mask.front() == '/';
  if (rooted) mask.remove_prefix(1);
  auto split = [&add](std::string_view text, bool keepLast) {
    size_t start = 0;
    for (size_t slash; (slash = text.find('/', start)) != std::string_view::npos;
         start = slash + 1) {
      add(text.substr(start, slash - start));
    }
    const std::string_view tail = text.substr(start);
    if (keepLast || !tail.empty()) add(tail);
  };
  if (name.empty()) {
    split(mask, false);
  } else if (mask.empty()) {
    split(name, false);
  } else {
    // The "/" between the two ends mask's last part, which so always counts.
    split(mask, true);
    split(name, false);
  }
  return rooted;
}

inline unsigned char FoldToUpper(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 0x20) : c;
}

}  // namespace

int NextToken(std::string& text, std::string& token, std::string_view separators) {
  token.clear();
  text = Trim(text);
  if (text.empty()) return -1;
  if (text.front() == '"') {
    const size_t close = text.find('"', 1);
    if (close == std::string::npos) return -2;
    token.assign(text, 1, close - 1);
    // From the closing quote on, up to the next separator.
    const std::string_view rest = std::string_view(text).substr(close);
    const int sep = FindOneOf(rest.substr(1), separators);
    if (sep < 0) {
      token += rest;
      text.clear();
    } else {
      const size_t at = static_cast<size_t>(sep) + 1;
      token += rest.substr(0, at);
      std::string after(rest.substr(at + CharLengthAt(rest, at)));
      text = std::move(after);
    }
    if (!token.empty() && token.back() == '"') token.pop_back();
    return 0;
  }
  const int sep = FindOneOf(text, separators);
  if (sep < 0) {
    token = std::move(text);
    text.clear();
  } else {
    const size_t at = static_cast<size_t>(sep);
    token.assign(text, 0, at);
    text.erase(0, at + CharLengthAt(text, at));
  }
  return 0;
}

void CWildCard::SetPattern(std::string_view pattern, int caseFlag) {
  m_strPattern = pattern;
  m_nCase = caseFlag;
  m_nPieces = 0;
  if (pattern.empty()) return;
  m_nPieces = 1;
  for (char c : pattern) {
    if (c == '*') ++m_nPieces;
  }
}

bool CWildCard::PieceMatches(std::string_view piece, std::string_view bytes) const {
  for (size_t i = 0; i < piece.size(); ++i) {
    const unsigned char p = static_cast<unsigned char>(piece[i]);
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (p == '#') {
      if (b < '0' || b > '9') return false;
    } else if (p == '?') {
      continue;
    } else if (m_nCase == 0 ? FoldToUpper(p) != FoldToUpper(b) : p != b) {
      return false;
    }
  }
  return true;
}

// The first place at or after pos where piece matches; pos moves past it.
bool CWildCard::FindMiddlePiece(std::string_view piece, std::string_view name,
                                size_t& pos) const {
  if (name.size() < piece.size()) return false;
  for (size_t at = pos; at + piece.size() <= name.size(); ++at) {
    if (PieceMatches(piece, name.substr(at, piece.size()))) {
      pos = at + piece.size();
      return true;
    }
  }
  return false;
}

int CWildCard::Match(std::string_view name) const {
  if (m_nPieces == 0) return name.empty() ? 1 : 0;
  const std::string_view pattern = m_strPattern;
  if (m_nPieces == 1) {
    return name.size() == pattern.size() && PieceMatches(pattern, name) ? 1 : 0;
  }
  size_t pos = 0;  // where the rest of the name begins
  size_t start = 0;
  for (int index = 1;; ++index) {
    const size_t star = pattern.find('*', start);
    const bool last = star == std::string_view::npos;
    const std::string_view piece =
        pattern.substr(start, last ? std::string_view::npos : star - start);
    if (!piece.empty()) {
      if (index == 1) {
        if (name.size() < piece.size() || !PieceMatches(piece, name.substr(0, piece.size()))) {
          return 0;
        }
        pos = piece.size();
      } else if (last) {
        // The last piece takes the end of the name, never bytes a piece before it took.
        if (name.size() - pos < piece.size() ||
            !PieceMatches(piece, name.substr(name.size() - piece.size()))) {
          return 0;
        }
      } else if (!FindMiddlePiece(piece, name, pos)) {
        return 0;
      }
    }
    if (last) return 1;
    start = star + 1;
  }
}

int CMskFile::Match(std::string_view segment) const {
  if (m_bWild) return m_wild.Match(segment);
  return EqualsNoCase(m_strText, segment) ? 1 : 0;
}

void CPathSegments::Split(std::string_view rel, std::string_view name) {
  m_nSize = 0;
  m_more.clear();
  ForEachSegment(rel, name, [this](std::string_view segment) { Add(segment); });
}

void CPathSegments::Add(std::string_view segment) {
  if (m_nSize < kInline) {
    m_inline[m_nSize] = segment;
  } else {
    m_more.push_back(segment);
  }
  ++m_nSize;
}

void CMskFilePath::Set(std::string_view mask, std::string_view name, int wild) {
  m_bWild = wild;
  m_segments.RemoveAll();
  const bool rooted = ForEachSegment(mask, name, [this, wild](std::string_view text) {
    CMskFile segment;
    segment.m_bWild = wild;
    segment.m_strText = text;
    if (wild) segment.m_wild.SetPattern(text, 0);
    m_segments.Add(segment);
  });
  m_bRooted = rooted ? 1 : 0;
}

int CMskFilePath::MatchFull(std::string_view rel, std::string_view name, int def) const {
  if (m_segments.IsEmpty()) return def;
  CPathSegments path;
  path.Split(rel, name);
  return MatchFull(path, def);
}

int CMskFilePath::MatchPrefix(std::string_view rel, std::string_view name, int def) const {
  if (m_segments.IsEmpty()) return def;
  CPathSegments path;
  path.Split(rel, name);
  return MatchPrefix(path, def);
}

int CMskFilePath::MatchFull(const CPathSegments& path, int def) const {
  const int maskCount = m_segments.GetSize();
  const int pathCount = path.GetSize();
  if (maskCount == 0 || pathCount == 0) return def;
  if (m_bRooted ? pathCount != maskCount : pathCount < maskCount) return 0;
  // An unrooted mask lines up with the end of the path.
  const int offset = pathCount - maskCount;
  for (int i = 0; i < maskCount; ++i) {
    if (!m_segments[i].Match(path[offset + i])) return 0;
  }
  return 1;
}

int CMskFilePath::MatchPrefix(const CPathSegments& path, int def) const {
  const int maskCount = m_segments.GetSize();
  const int pathCount = path.GetSize();
  if (maskCount == 0 || pathCount == 0) return def;
  const int count = maskCount < pathCount ? maskCount : pathCount;
  for (int i = 0; i < count; ++i) {
    if (!m_segments[i].Match(path[i])) return 0;
  }
  return 1;
}

int CMskList::Parse(std::string_view text) {
  m_files.RemoveAll();
  m_folders.RemoveAll();
  const std::string_view forbidden = ForbiddenChars(EForbiddenField::kMask);
  std::string rest(text);
  std::string token;
  int result;
  while ((result = NextToken(rest, token, kMaskSeparators)) == 0) {
    if (token.empty()) continue;
    if (FindOneOf(token, forbidden) >= 0) return -1;
    CMskFilePath mask;
    // "/" is ASCII, so a last byte "/" is always a character of its own.
    if (token.back() == '/') {
      token.pop_back();
      mask.Set(token, "", 1);
      m_folders.Add(mask);
    } else {
      mask.Set(token, "", 1);
      m_files.Add(mask);
    }
  }
  return result == -2 ? -2 : 0;
}

int CMskList::Match(std::string_view rel, std::string_view name, int list, int def, EMatchSpan span) const {
  if (List(list).IsEmpty()) return def;
  CPathSegments path;
  path.Split(rel, name);
  return Match(path, list, def, span);
}

int CMskList::Match(const CPathSegments& path, int list, int def, EMatchSpan span) const {
  const TTArray<CMskFilePath>& masks = List(list);
  if (masks.IsEmpty()) return def;
  const bool prefix = span == kMatchPrefix;
  for (const CMskFilePath& mask : masks) {
    if (prefix ? mask.MatchPrefix(path, def) : mask.MatchFull(path, def)) return 1;
  }
  return 0;
}

int CMskList::AllRooted() const {
  if (m_folders.IsEmpty()) return 0;
  for (const CMskFilePath& mask : m_folders) {
    if (!mask.m_bRooted) return 0;
  }
  return 1;
}

}  // namespace ostrivane
