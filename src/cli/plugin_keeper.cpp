/*
 * Stands in for the table of loaded plug-ins so that saved blocks survive an edit. While
 * collecting, Find notes names and the table looks empty; FinishCollecting sorts them, and from
 * then on positions are fixed. The same object serves as the block functions for every valid
 * position, with plain C heap calls, so blocks allocated here must be released by FreeSaveData.
 */
#include "cli/plugin_keeper.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/text.h"

namespace ostrivane::cli {

void CPluginKeeper::FinishCollecting() {
  // unique drops only neighbours, so sorting comes first. The stable sort keeps the earliest noted
  // spelling in front, and that one survives: "B", "a", "b" becomes "a", "B".
  std::stable_sort(m_names.begin(), m_names.end(),
                   [](const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; });
  m_names.erase(std::unique(m_names.begin(), m_names.end(),
                            [](const std::string& a, const std::string& b) { return EqualsNoCase(a, b); }),
                m_names.end());
  m_bCollecting = false;
}

int CPluginKeeper::GetCount() const { return m_bCollecting ? 0 : static_cast<int>(m_names.size()); }

std::string CPluginKeeper::GetNameAt(int position) const {
  if (position < 0 || position >= GetCount()) return std::string();
  return m_names[static_cast<size_t>(position)];
}

int CPluginKeeper::Find(std::string_view name) const {
  if (m_bCollecting) {
    // Duplicates are accepted here and removed by FinishCollecting. The list is mutable because
    // this lookup is const.
    if (!name.empty()) m_names.emplace_back(name);
    return -1;
  }
  for (size_t i = 0; i < m_names.size(); ++i) {
    if (EqualsNoCase(m_names[i], name)) return static_cast<int>(i);
  }
  return -1;
}

IPluginBlocks* CPluginKeeper::GetBlocksAt(int position) {
  return position >= 0 && position < GetCount() ? this : nullptr;
}

void CPluginKeeper::AllocArray(BK_SaveData& header) {
  // Here size counts elements, in AllocElement bytes. The zeroed memory gives each element size 0
  // until it is filled.
  header.data = header.size > 0 ? std::calloc(static_cast<size_t>(header.size), sizeof(BK_SaveData)) : nullptr;
}

void CPluginKeeper::AllocElement(BK_SaveData& element) {
  element.data = element.size > 0 ? std::malloc(static_cast<size_t>(element.size)) : nullptr;
}

void CPluginKeeper::CopySaveData(const BK_SaveData& source, BK_SaveData& target) {
  // The target's old blocks are freed first, so it must be initialised: a stray size and pointer
  // would be passed to free.
  FreeSaveData(target);
  target = source;
  target.data = nullptr;
  if (source.size <= 0 || source.data == nullptr) return;
  AllocArray(target);
  if (target.data == nullptr) {
    target.size = 0;
    return;
  }
  const BK_SaveData* from = static_cast<const BK_SaveData*>(source.data);
  BK_SaveData* to = static_cast<BK_SaveData*>(target.data);
  for (int32_t i = 0; i < source.size; ++i) {
    to[i] = from[i];
    // Drops the pointer copied from the source before the element can be skipped; otherwise both
    // copies would own one block and free it twice.
    to[i].data = nullptr;
    if (from[i].size <= 0 || from[i].data == nullptr) continue;
    AllocElement(to[i]);
    if (to[i].data) {
      std::memcpy(to[i].data, from[i].data, static_cast<size_t>(from[i].size));
    } else {
      // A failed allocation leaves an empty element, so size never promises bytes that are not
      // there.
      to[i].size = 0;
    }
  }
}

void CPluginKeeper::FreeSaveData(BK_SaveData& header) {
  if (header.size > 0 && header.data != nullptr) {
    BK_SaveData* elements = static_cast<BK_SaveData*>(header.data);
    for (int32_t i = 0; i < header.size; ++i) {
      // Elements go before the array that holds their pointers. Clearing the header afterwards
      // makes a second call harmless.
      if (elements[i].size > 0) std::free(elements[i].data);
    }
    std::free(header.data);
  }
  header.data = nullptr;
  header.size = 0;
}

}  // namespace ostrivane::cli
