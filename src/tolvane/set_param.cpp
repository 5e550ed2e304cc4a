/*
 * Holds the dialog's working copy of the settings in two parts: the plain entries in m_values and
 * the exclusion strings in the sorted m_exclusions, which Result joins again. Changes of the list
 * are followed by Refill, which keeps m_nSelection on an existing line, or at -1 when the list is
 * empty. The previews and the OK check expand the entries into temporary strings and leave the
 * typed text alone.
 */
#include "tolvane/set_param.h"

#include <algorithm>

#include "core/str_format.h"
#include "core/text.h"
#include "tolvane/texts.h"

namespace ostrivane::tolvane {
CSetParam::CSetParam(const CTolvaneSettings& settings, const CExpansion& expansion, IClock& clock)
    : m_values(settings), m_expansion(expansion), m_clock(clock) {
  FillExclusions(settings.exclusions);
  Refill(-1);
}

// Leaves the selection as it was, so the caller has to follow with Refill.
void CSetParam::FillExclusions(const std::vector<std::string>& strings) {
  m_values.exclusions.clear();
  m_exclusions.m_arKey.RemoveAll();
  for (const std::string& text : strings) m_exclusions.Add(text);
}

std::vector<std::string> CSetParam::Exclusions() const {
  return std::vector<std::string>(m_exclusions.m_arKey.begin(), m_exclusions.m_arKey.end());
}

CTolvaneSettings CSetParam::Result() const {
  CTolvaneSettings result = m_values;
  result.exclusions = Exclusions();
  return result;
}

// With three lines, index 2 is kept and 3 becomes -1, which RemoveSelected takes as nothing to do.
void CSetParam::Select(int index) { m_nSelection = index >= 0 && index < m_exclusions.GetCount() ? index : -1; }

// After every change of the list the selection stays at its line, moves to the last
// line when that is past the end, or to the first when there was none.
void CSetParam::Refill(int wanted) {
  const int count = m_exclusions.GetCount();
  if (count == 0) {
    m_nSelection = -1;
  } else if (wanted < 0) {
    m_nSelection = 0;
  } else {
    m_nSelection = std::min(wanted, count - 1);
  }
}

void CSetParam::AddExclusion() {
  const std::string text = Trim(m_strNewExclusion);
  if (text.empty()) return;
  Refill(m_exclusions.Add(text));
}

void CSetParam::RemoveSelected() {
  if (m_nSelection < 0) return;
  m_exclusions.m_arKey.RemoveAt(m_nSelection);
  Refill(m_nSelection);
}

bool CSetParam::ResetDocumentPart(ITolvaneFront& front, void* owner) {
  if (front.ShowMessage(owner, std::string(), kResetQuestion, EMsgIcon::kQuestion, EMsgButtons::kYesNo) !=
      EMsgAnswer::kYes) {
    return false;
  }
  m_values.ResetDocumentPart();
  // The copy is needed: FillExclusions clears m_values.exclusions before it reads its argument, so
  // passing that member itself would leave the list empty.
  const std::vector<std::string> defaults = m_values.exclusions;
  FillExclusions(defaults);
  m_strNewExclusion.clear();
  Refill(m_nSelection);
  return true;
}

// A key reported in missing is dropped, and the preview shows whatever Expand returned. Dating
// comes second, so it works on the expanded text.
std::string CSetParam::Preview(const std::string& text, bool dated) const {
  std::string missing;
  const std::string expanded = m_expansion.Expand(text, missing);
  return dated ? Dated(expanded, m_clock) : expanded;
}

std::string CSetParam::ArchiveFolderPreview() const { return Preview(m_values.archiveFolder, false); }
std::string CSetParam::ArchiveNamePreview() const { return Preview(m_values.archiveName, true); }
std::string CSetParam::DocumentFolderPreview() const { return Preview(m_values.documentFolder, true); }
std::string CSetParam::DocumentNamePreview() const { return Preview(m_values.documentName, true); }

// The name is tested before the folder, so when both are empty the message is about the name. An
// unresolved key is not looked at here; CTolvaneRun::CheckedSettings refuses it when a run starts.
std::string CSetParam::OkRefusal() const {
  std::string missing;
  const std::string name = m_expansion.Expand(m_values.archiveName, missing);
  if (name.empty()) return StrPrintf(kArchiveNameEmpty, name.c_str());
  const std::string folder = m_expansion.Expand(m_values.archiveFolder, missing);
  if (folder.empty()) return StrPrintf(kArchiveFolderEmpty, folder.c_str());
  return std::string();
}

bool CSetParam::ConfirmOk(ITolvaneFront& front, void* owner) const {
  const std::string refusal = OkRefusal();
  if (refusal.empty()) return true;
  front.ShowMessage(owner, std::string(), refusal, EMsgIcon::kError, EMsgButtons::kOk);
  return false;
}

}  // namespace ostrivane::tolvane
