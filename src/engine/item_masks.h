#pragma once
// The three selection texts of a copy item, parsed for a run, and the questions the
// scan and the copy pass ask them.
#include <cstdint>
#include <string_view>

#include "engine/mask_list.h"

namespace ostrivane {

struct CCopyDirInfo;
class CTokenExpander;
class CxLogFile;

// The labels that name each selection text in messages.
inline constexpr char kLabelCopyMask[] = "ｺﾋﾟｰするﾌｧｲﾙ：";
inline constexpr char kLabelNoCopyMask[] = "ｺﾋﾟｰしないﾌｧｲﾙ：";
inline constexpr char kLabelIgnoreMask[] = "無視するﾌｧｲﾙ：";

struct CItemMasks {
  CMskList m_mskCopy, m_mskNoCopy, m_mskIgnore;
  int32_t m_bOthersIgnore = 0;  // from the item's options: leave out what is not to be copied

  // The files-to-copy list (list: kFileMasks or kFolderMasks).
  int MatchCopy(std::string_view rel, std::string_view name, int list, int def, EMatchSpan span) const {
    return m_mskCopy.Match(rel, name, list, def, span);
  }
  // Named by the files-not-to-copy list.
  int MatchNoCopy(std::string_view rel, std::string_view name, int list) const {
    return m_mskNoCopy.Match(rel, name, list, 0, kMatchWhole);
  }
  // 1 when the entry is left out of the scan altogether: named by the files-to-ignore
  // list, or, with m_bOthersIgnore, not named by the files-to-copy list.
  int IsExcluded(std::string_view rel, std::string_view name, int list) const;
};

// One selection text of an item as entered, with what it is called in messages.
struct CSelectionText {
  std::string_view text;
  const char* label;
  // The files-to-copy text, where "*" or "*.*" alone means every file, names without a
  // dot too.
  bool copyList = false;
};

// Expands one selection text against the item's resolved source and destination
// (m_strSrc, m_strDst) and parses it into list. A text that cannot be parsed throws with
// a message naming its label and quoting it as entered. With trace given, the parsed
// list is dumped to it.
void ParseSelection(CMskList& list, const CSelectionText& selection, const CCopyDirInfo& item,
                    CTokenExpander& tokens, CxLogFile* trace);  // throw CTryErr

// Parses the item's three selection texts in the order files to copy, not to copy, to
// ignore, and takes m_bOthersIgnore from its options. trace: the debug trace when the
// mask dump (debOut_Mask) is switched on, else null.
void ParseItemMasks(const CCopyDirInfo& item, CTokenExpander& tokens, CxLogFile* trace,
                    CItemMasks& masks);  // throw CTryErr

// Writes the folder and file masks of list to the trace, one stamped line each.
void DumpMaskList(const CMskList& list, CxLogFile& trace);

}  // namespace ostrivane
