#pragma once
// What the settings dialog does, apart from drawing it: the entries as typed, the
// exclusion list kept sorted and unique, its buttons, the reset of the change-document
// part, which controls are enabled, the four previews and the check of OK. The desktop
// dialog and the tests both drive it.
#include <string>
#include <vector>

#include "core/tt_sort_array.h"
#include "platform/clock.h"
#include "tolvane/expansion.h"
#include "tolvane/front.h"
#include "tolvane/settings.h"

namespace ostrivane::tolvane {

class CSetParam {
 public:
  CSetParam(const CTolvaneSettings& settings, const CExpansion& expansion, IClock& clock);

  // The entries as typed (unexpanded), but for the exclusion strings, which are kept in
  // the list below.
  CTolvaneSettings& Values() { return m_values; }
  const CTolvaneSettings& Values() const { return m_values; }
  // The entries with the exclusion strings in list order: what OK stores.
  CTolvaneSettings Result() const;

  // The exclusion list: sorted byte for byte, each string once; the selected line or -1.
  std::vector<std::string> Exclusions() const;
  int Selection() const { return m_nSelection; }
  void Select(int index);
  // The text of the new-exclusion box.
  std::string m_strNewExclusion;
  // "← 追加": the trimmed box text joins the list (once) and is selected.
  void AddExclusion();
  // "→ 削除": the selected string leaves the list.
  void RemoveSelected();
  // "既定値に戻す": after a yes, the change-document part takes its defaults and the box
  // is emptied. True when it was reset.
  bool ResetDocumentPart(ITolvaneFront& front, void* owner);

  bool ArchiveControlsEnabled() const { return m_values.packFlag != 0; }
  bool DocumentControlsEnabled() const { return m_values.documentFlag != 0; }

  // The previews: the expanded archive folder; the archive name, document name and
  // document folder expanded and dated with the current time.
  std::string ArchiveFolderPreview() const;
  std::string ArchiveNamePreview() const;
  std::string DocumentFolderPreview() const;
  std::string DocumentNamePreview() const;

  // The check of OK: empty when the dialog may close, else the message, whether or not
  // the pack flag is set.
  std::string OkRefusal() const;
  // OK pressed: shows the refusal (error icon) and returns false, or returns true.
  bool ConfirmOk(ITolvaneFront& front, void* owner) const;

 private:
  void Refill(int wanted);
  void FillExclusions(const std::vector<std::string>& strings);
  std::string Preview(const std::string& text, bool dated) const;

  CTolvaneSettings m_values;
  TTStrSortSingleArray m_exclusions;
  const CExpansion& m_expansion;
  IClock& m_clock;
  int m_nSelection = -1;
};

}  // namespace ostrivane::tolvane
