#include "engine/item_masks.h"

#include <string>

#include "core/forbidden_chars.h"
#include "core/str_format.h"
#include "core/try_err.h"
#include "diag/trace_log.h"
#include "engine/tokens.h"
#include "settings/copy_dir_info.h"

namespace ostrivane {
namespace {

constexpr char kQuoteMessage[] = "%s の「\"」の対応が一致しません\n%s";

// heading: the line with the number of masks.
void DumpMasks(const std::string& heading, const TTArray<CMskFilePath>& masks,
               CxLogFile& trace) {
  trace.WriteStampedLine(heading);
  for (const CMskFilePath& mask : masks) {
    trace.WriteStampedLineF("    分割数[%d] ﾙｰﾄ[%d] ﾜｲﾙﾄ[%d]", mask.m_segments.GetSize(),
                            mask.m_bRooted, mask.m_bWild);
    std::string line = "        ";
    for (const CMskFile& segment : mask.m_segments) {
      line += ',';
      line += segment.m_strText;
    }
    trace.WriteStampedLine(line);
  }
}

}  // namespace

int CItemMasks::IsExcluded(std::string_view rel, std::string_view name, int list) const {
  // An empty ignore list ignores nothing and an empty copy list copies everything, so
  // most questions of a scan end here without looking at the path.
  const bool askIgnore = !m_mskIgnore.List(list).IsEmpty();
  const bool askCopy = m_bOthersIgnore != 0 && !m_mskCopy.List(list).IsEmpty();
  if (!askIgnore && !askCopy) return 0;
  CPathSegments path;
  path.Split(rel, name);
  if (askIgnore && m_mskIgnore.Match(path, list, 0, kMatchWhole)) return 1;
  return askCopy && !m_mskCopy.Match(path, list, 1, kMatchWhole) ? 1 : 0;
}

void ParseSelection(CMskList& list, const CSelectionText& selection, const CCopyDirInfo& item,
                    CTokenExpander& tokens, CxLogFile* trace) {
  const std::string_view text = selection.text;
  const char* label = selection.label;
  // "*" would still pass every name, but "*.*" only those with a dot: either alone is
  // read as "every file", as users have always meant it.
  std::string expanded;
  if (!(selection.copyList && (text == "*" || text == "*.*"))) {
    expanded = text;
    tokens.ExpandTokens(expanded, {.src = item.m_strSrc, .dst = item.m_strDst});
  }
  const int result = list.Parse(expanded);
  // The messages quote the text as entered, which the user can find and correct. A
  // forbidden character is always in it too: either nothing was replaced, or a token
  // was, and its "<" is one of the forbidden characters.
  if (result == -1) throw CTryErr(CheckForbiddenChars(EForbiddenField::kMask, text, label), 0);
  if (result == -2) {
    throw CTryErr(StrPrintf(kQuoteMessage, label, std::string(text).c_str()), 0);
  }
  if (trace != nullptr) DumpMaskList(list, *trace);
}

void ParseItemMasks(const CCopyDirInfo& item, CTokenExpander& tokens, CxLogFile* trace,
                    CItemMasks& masks) {
  masks.m_bOthersIgnore = item.m_prm.m_bOthersIgnore;
  ParseSelection(masks.m_mskCopy, {.text = item.m_strCopyMask, .label = kLabelCopyMask, .copyList = true},
                 item, tokens, trace);
  ParseSelection(masks.m_mskNoCopy, {.text = item.m_strNoCopyMask, .label = kLabelNoCopyMask},
                 item, tokens, trace);
  ParseSelection(masks.m_mskIgnore, {.text = item.m_strIgnoreMask, .label = kLabelIgnoreMask},
                 item, tokens, trace);
}

void DumpMaskList(const CMskList& list, CxLogFile& trace) {
  trace.WriteStampedLine("--------------------------");
  DumpMasks(StrPrintf("ﾌｫﾙﾀﾞ : %d", list.m_folders.GetSize()), list.m_folders, trace);
  DumpMasks(StrPrintf("ﾌｧｲﾙ : %d", list.m_files.GetSize()), list.m_files, trace);
}

}  // namespace ostrivane
