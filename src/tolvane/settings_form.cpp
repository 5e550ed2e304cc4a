/*
 * Does the settings dialog's work on a single settings object, with the exclusion list kept inside
 * m_values. That list has to stay sorted and without duplicates: the constructor and the reset
 * bring this about with SortUnique, and AddExclusion relies on it for its binary search and
 * inserts in place. Changes of the list end in Refill, which moves the selection to a line that
 * exists.
 */
#include "tolvane/settings_form.h"

#include <algorithm>

#include "core/str_format.h"
#include "core/text.h"
#include "tolvane/texts.h"

namespace ostrivane::tolvane {
namespace {

// std::unique drops equal neighbours only, hence the sort before it: b, a, b becomes a, b, b and
// then a, b.
void SortUnique(std::vector<std::string>& list) {
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
}

}  // namespace

CSettingsForm::CSettingsForm(const CTolvaneSettings& settings, const CExpansion& expansion, IClock& clock)
    : m_values(settings), m_expansion(expansion), m_clock(clock) {
  SortUnique(m_values.exclusions);
  Refill(-1);
}

void CSettingsForm::Select(int index) {
  m_nSelection = index >= 0 && index < static_cast<int>(Exclusions().size()) ? index : -1;
}

// After every change of the list the selection stays at its line, moves to the last
// line when that is past the end, or to the first when there was none.
void CSettingsForm::Refill(int wanted) {
  const int count = static_cast<int>(Exclusions().size());
  if (count == 0) {
    m_nSelection = -1;
  } else if (wanted < 0) {
    m_nSelection = 0;
  } else {
    // With wanted 3 and one line left, this gives min(3, 0) = 0.
    m_nSelection = std::min(wanted, count - 1);
  }
}

void CSettingsForm::AddExclusion() {
  const std::string text = Trim(m_strNewExclusion);
  if (text.empty()) return;
  std::vector<std::string>& list = m_values.exclusions;
  auto place = std::lower_bound(list.begin(), list.end(), text);
  // An insertion may move the list's storage, so place is taken anew from insert. In the list a, c
  // the text b goes in at 1, while c is found at 1 and just selected.
  if (place == list.end() || *place != text) place = list.insert(place, text);
  Refill(static_cast<int>(place - list.begin()));
}

void CSettingsForm::RemoveSelected() {
  if (m_nSelection < 0) return;
  m_values.exclusions.erase(m_values.exclusions.begin() + m_nSelection);
  // The line number is kept, so the string that followed the removed one becomes the selected one.
  Refill(m_nSelection);
}

bool CSettingsForm::ResetDocumentPart(ITolvaneFront& front, void* owner) {
  if (front.ShowMessage(owner, std::string(), kResetQuestion, EMsgIcon::kQuestion, EMsgButtons::kYesNo) !=
      EMsgAnswer::kYes) {
    return false;
  }
  m_values.ResetDocumentPart();
  // The defaults arrive in the order of their table, which the search in AddExclusion cannot rely
  // on.
  SortUnique(m_values.exclusions);
  m_strNewExclusion.clear();
  Refill(m_nSelection);
  return true;
}

std::string CSettingsForm::Preview(const std::string& text, bool dated) const {
  std::string missing;
  const std::string expanded = m_expansion.Expand(text, missing);
  return dated ? Dated(expanded, m_clock) : expanded;
}

std::string CSettingsForm::ArchiveFolderPreview() const { return Preview(m_values.archiveFolder, false); }
std::string CSettingsForm::ArchiveNamePreview() const { return Preview(m_values.archiveName, true); }
std::string CSettingsForm::DocumentFolderPreview() const { return Preview(m_values.documentFolder, true); }
std::string CSettingsForm::DocumentNamePreview() const { return Preview(m_values.documentName, true); }

// Just an empty expansion refuses; missing is filled but not examined. The name comes first, so
// its message wins when both are empty.
std::string CSettingsForm::OkRefusal() const {
  std::string missing;
  const std::string name = m_expansion.Expand(m_values.archiveName, missing);
  if (name.empty()) return StrPrintf(kArchiveNameEmpty, name.c_str());
  const std::string folder = m_expansion.Expand(m_values.archiveFolder, missing);
  if (folder.empty()) return StrPrintf(kArchiveFolderEmpty, folder.c_str());
  return std::string();
}

bool CSettingsForm::ConfirmOk(ITolvaneFront& front, void* owner) const {
  const std::string refusal = OkRefusal();
  if (refusal.empty()) return true;
  front.ShowMessage(owner, std::string(), refusal, EMsgIcon::kError, EMsgButtons::kOk);
  return false;
}

}  // namespace ostrivane::tolvane
