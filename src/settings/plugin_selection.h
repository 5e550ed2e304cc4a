#pragma once
// The plug-in selections of a copy item: which plug-ins it uses, in which order, with
// their saved blocks. The program's table of loaded plug-ins lives above this layer;
// it is reached through IPluginTable.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/plugin_abi.h"
#include "core/tt_array.h"

namespace ostrivane {

class CArchiveReader;
class CArchiveWriter;

// A loaded plug-in's memory functions for its saved blocks.
class IPluginBlocks {
 public:
  virtual ~IPluginBlocks() = default;
  virtual void AllocArray(BK_SaveData& header) = 0;
  virtual void AllocElement(BK_SaveData& element) = 0;
  virtual void CopySaveData(const BK_SaveData& source, BK_SaveData& target) = 0;
  virtual void FreeSaveData(BK_SaveData& header) = 0;
};

// The table of loaded plug-ins, sorted by name (compared without regard to case); a
// plug-in's position is its index in that order.
class IPluginTable {
 public:
  virtual ~IPluginTable() = default;
  virtual int GetCount() const = 0;
  virtual std::string GetNameAt(int position) const = 0;
  virtual int Find(std::string_view name) const = 0;  // -1 when not loaded
  virtual IPluginBlocks* GetBlocksAt(int position) = 0;
};

// One selection. Copying goes through the plug-in (a deep copy of its block); when the
// plug-in is not loaded the copy's block stays empty. Destroying frees the block
// through the plug-in.
class CPginUser {
 public:
  CPginUser() = default;
  CPginUser(const CPginUser& src);
  CPginUser& operator=(const CPginUser& src);
  CPginUser(CPginUser&& src) noexcept;
  CPginUser& operator=(CPginUser&& src) noexcept;
  ~CPginUser();

  // Back to the new state: position -1, no name, not enabled, an empty block.
  void Reset();

  int32_t m_nPosition = -1;
  std::string m_strName;
  int32_t m_bEnabled = 0;
  BK_SaveData m_block{};
  IPluginBlocks* m_pBlocks = nullptr;  // the loaded plug-in that owns m_block, or none
};

using CPginList = TTArray<CPginUser>;

// Makes the list hold exactly one selection per loaded plug-in: selections of plug-ins
// that are not loaded go, loaded plug-ins the list lacks are added unticked at the end
// in table order, the order of the others stays. A null table counts as empty.
void ReconcilePlugins(CPginList& list, IPluginTable* table);

// Same number of selections and, position by position, the same name (without regard
// to case) and the same enabled flag; the saved blocks are not compared.
bool PluginListsEqual(const CPginList& a, const CPginList& b);

// The stored form: the count, then per selection position, name, enabled and the
// block (the 28-byte header, then each element's 28 bytes and payload).
void WritePluginList(CArchiveWriter& out, const CPginList& list);
// Reads the stored form and reconciles the list with table.
void ReadPluginList(CArchiveReader& in, CPginList& list, IPluginTable* table);  // throw CArchiveFailure

}  // namespace ostrivane
