#include "settings/copy_prm.h"

#include "settings/prm_fields.h"

namespace ostrivane {

void CCopyPrm::SetDefaults() { *this = CCopyPrm(); }

bool CCopyPrm::Equals(const CCopyPrm& other) const {
  for (const TField<CCopyPrm>& field : CopyPrmFields()) {
    if (field.neverCompared) continue;
    // The option a dependent field hangs on is itself compared, so when the blocks get
    // here it has the same value in both and asking one of them is enough.
    if (field.mattersWhen && !field.mattersWhen(*this)) continue;
    if (!FieldEquals(field, *this, other)) return false;
  }
  return PluginListsEqual(m_pgin, other.m_pgin);
}

}  // namespace ostrivane
