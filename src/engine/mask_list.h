#pragma once
// File masks: the parsed form of a selection text and the matching of a path below an
// item's root against it.
//
// A selection text is a list of masks separated by blanks or ";"; a mask holding either
// is written between double quotes. In a mask, "/" separates the folders of a relative
// path, a leading "/" anchors the mask at the item's root and a trailing "/" makes it a
// folder mask. "*" stands for any run of bytes, "#" for one ASCII digit, every other
// byte for itself with the ASCII letters compared without regard to case.
//
// Matching runs for every file of a scan, so it works on the bytes in place: the path
// asked about is split into views of the caller's texts, without copying them.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/tt_array.h"

namespace ostrivane {

// Takes the next token off the front of text: 0 with the token (possibly empty), -1 when
// text holds nothing more, -2 when a double quote is not closed. A token that begins
// with a double quote runs to the next one, separators included; whatever follows the
// closing quote up to the next separator is kept with the quote, which a lone closing
// quote at the end of the token drops again.
int NextToken(std::string& text, std::string& token, std::string_view separators);

// The matcher of one path segment.
class CWildCard {
 public:
  // caseFlag 0 compares ASCII letters without regard to case. An empty pattern matches
  // only the empty name.
  void SetPattern(std::string_view pattern, int caseFlag);
  // 1 when name matches the whole pattern, else 0.
  int Match(std::string_view name) const;

  int PieceCount() const { return m_nPieces; }
  const std::string& Pattern() const { return m_strPattern; }

 private:
  bool PieceMatches(std::string_view piece, std::string_view bytes) const;
  bool FindMiddlePiece(std::string_view piece, std::string_view name, size_t& pos) const;

  std::string m_strPattern;
  int m_nPieces = 0;  // "*" count plus one; 0 for an empty pattern
  int m_nCase = 0;
};

// One segment of a mask: matched by its wildcard (flag 1), or compared as plain text
// without regard to case (flag 0).
struct CMskFile {
  int m_bWild = 0;
  std::string m_strText;
  CWildCard m_wild;

  int Match(std::string_view segment) const;
};

// The segments of a path asked about, as views into the caller's texts. Paths rarely
// go deep, so the views of the usual ones live inside the object.
class CPathSegments {
 public:
  // Splits rel + "/" + name the way CMskFilePath::Set splits a mask.
  void Split(std::string_view rel, std::string_view name);
  int GetSize() const { return m_nSize; }
  std::string_view operator[](int index) const {
    return index < kInline ? m_inline[index] : m_more[index - kInline];
  }

 private:
  void Add(std::string_view segment);

  static constexpr int kInline = 24;
  std::array<std::string_view, kInline> m_inline;
  std::vector<std::string_view> m_more;
  int m_nSize = 0;
};

// One mask.
class CMskFilePath {
 public:
  // A leading "/" of mask sets the rooted flag; name, when given, is appended as one
  // more path step. Every part before a "/" becomes a segment (an empty one too), the
  // part after the last "/" only when it is not empty.
  void Set(std::string_view mask, std::string_view name, int wild);

  // rel + "/" + name matches the whole mask: a rooted mask from the root, an unrooted
  // one against the last segments. def when the mask or the path has no segments.
  int MatchFull(std::string_view rel, std::string_view name, int def) const;
  // The leading segments that both have match, whatever the rooted flag: a folder on
  // the way down to the mask, or below it. def as above.
  int MatchPrefix(std::string_view rel, std::string_view name, int def) const;
  int MatchFull(const CPathSegments& path, int def) const;
  int MatchPrefix(const CPathSegments& path, int def) const;

  int m_bWild = 0;
  TTArray<CMskFile> m_segments;
  int m_bRooted = 0;
};

enum EMaskList { kFolderMasks = 0, kFileMasks = 1 };

// How a path is held against a mask: the whole mask (MatchFull), or only the leading
// segments both have (MatchPrefix).
enum EMatchSpan { kMatchWhole = 0, kMatchPrefix = 1 };

// One parsed selection text: its file masks and its folder masks, in text order.
class CMskList {
 public:
  // 0; -1 when a mask holds a forbidden character; -2 when a quote is not closed.
  int Parse(std::string_view text);
  // 1 when a mask of the list (kFileMasks or kFolderMasks) matches rel + "/" + name over
  // the span; def when the list is empty.
  int Match(std::string_view rel, std::string_view name, int list, int def, EMatchSpan span) const;
  int Match(const CPathSegments& path, int list, int def, EMatchSpan span) const;
  // 1 when there are folder masks and every one of them is rooted.
  int AllRooted() const;
  bool IsEmpty() const { return m_files.IsEmpty() && m_folders.IsEmpty(); }
  const TTArray<CMskFilePath>& List(int list) const {
    return list == kFileMasks ? m_files : m_folders;
  }

  TTArray<CMskFilePath> m_files, m_folders;
};

}  // namespace ostrivane
