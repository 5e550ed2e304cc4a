#include "settings/plugin_selection.h"

#include <algorithm>
#include <utility>

#include "core/text.h"
#include "settings/archive_stream.h"

namespace ostrivane {
namespace {

constexpr size_t kRecordBytes = 28;

void WriteRecord(CArchiveWriter& out, const BK_SaveData& record) {
  out.WriteInt32(record.size);
  out.WriteInt32(0);  // the address has no meaning in a file
  out.WriteInt32(record.param1);
  out.WriteInt32(record.param2);
  out.WriteInt32(record.param3);
  out.WriteInt32(record.param4);
  out.WriteInt32(record.param5);
}

BK_SaveData ReadRecord(CArchiveReader& in) {
  BK_SaveData record{};
  record.size = in.ReadInt32();
  in.ReadInt32();
  record.param1 = in.ReadInt32();
  record.param2 = in.ReadInt32();
  record.param3 = in.ReadInt32();
  record.param4 = in.ReadInt32();
  record.param5 = in.ReadInt32();
  return record;
}

// A record that claims data it does not have is written as empty, so that the stored
// block always reads back in step with the bytes that follow it.
BK_SaveData Stored(const BK_SaveData& record) {
  BK_SaveData stored = record;
  if (stored.data == nullptr) stored.size = std::min<int32_t>(stored.size, 0);
  return stored;
}

void WriteBlock(CArchiveWriter& out, const BK_SaveData& block) {
  const BK_SaveData header = Stored(block);
  WriteRecord(out, header);
  if (header.size <= 0) return;
  const BK_SaveData* elements = static_cast<const BK_SaveData*>(header.data);
  for (int32_t i = 0; i < header.size; ++i) {
    const BK_SaveData element = Stored(elements[i]);
    WriteRecord(out, element);
    if (element.size > 0) {
      out.WriteBytes(std::string_view(static_cast<const char*>(element.data),
                                      static_cast<size_t>(element.size)));
    }
  }
}

// Reads past a stored block whose plug-in is not loaded. Every element needs at least
// its 28 bytes, so a claimed element count larger than the data left fails at once.
void SkipBlock(CArchiveReader& in, const BK_SaveData& header) {
  if (header.size <= 0) return;
  in.Require(static_cast<uint64_t>(header.size) * kRecordBytes);
  for (int32_t i = 0; i < header.size; ++i) {
    const BK_SaveData element = ReadRecord(in);
    if (element.size > 0) in.Skip(static_cast<size_t>(element.size));
  }
}

void ReadBlockInto(CArchiveReader& in, CPginUser& selection, IPluginBlocks& blocks) {
  BK_SaveData& header = selection.m_block;
  if (header.size > 0) in.Require(static_cast<uint64_t>(header.size) * kRecordBytes);
  blocks.AllocArray(header);
  selection.m_pBlocks = &blocks;
  if (header.size <= 0) return;
  if (header.data == nullptr) {
    // The plug-in could not make room: read past the stored elements, keep an empty
    // block (emptied first, so a damaged rest of the file cannot leave it claiming
    // elements it does not have).
    const BK_SaveData stored = header;
    header.size = 0;
    SkipBlock(in, stored);
    return;
  }
  // The plug-in leaves the new array's content to us. Empty every element before the
  // first read: when the data ends halfway, freeing the block must not meet elements
  // that were never filled.
  BK_SaveData* elements = static_cast<BK_SaveData*>(header.data);
  std::fill(elements, elements + header.size, BK_SaveData{});
  for (int32_t i = 0; i < header.size; ++i) {
    BK_SaveData element = ReadRecord(in);
    // A payload longer than the rest of the file means the file ends early: nothing
    // is asked of the plug-in for it.
    if (element.size > 0) in.Require(static_cast<uint64_t>(element.size));
    blocks.AllocElement(element);
    const int32_t stored = element.size;
    if (stored > 0 && element.data == nullptr) element.size = 0;  // no room: kept empty
    // Recorded before its payload is read, so that whatever happens to the reading,
    // freeing the block reaches the memory just allocated.
    elements[i] = element;
    if (stored <= 0) continue;
    if (element.data == nullptr) {
      in.Skip(static_cast<size_t>(stored));
    } else {
      const std::string payload = in.ReadBytes(static_cast<size_t>(stored));
      std::copy(payload.begin(), payload.end(), static_cast<char*>(element.data));
    }
  }
}

}  // namespace

CPginUser::CPginUser(const CPginUser& src) { *this = src; }

CPginUser& CPginUser::operator=(const CPginUser& src) {
  if (this == &src) return *this;
  Reset();
  m_nPosition = src.m_nPosition;
  m_strName = src.m_strName;
  m_bEnabled = src.m_bEnabled;
  if (src.m_pBlocks) {
    src.m_pBlocks->CopySaveData(src.m_block, m_block);
    m_pBlocks = src.m_pBlocks;
  }
  return *this;
}

CPginUser::CPginUser(CPginUser&& src) noexcept { *this = std::move(src); }

CPginUser& CPginUser::operator=(CPginUser&& src) noexcept {
  if (this == &src) return *this;
  Reset();
  m_nPosition = src.m_nPosition;
  m_strName = std::move(src.m_strName);
  m_bEnabled = src.m_bEnabled;
  m_block = src.m_block;
  m_pBlocks = src.m_pBlocks;
  src.m_block = BK_SaveData{};
  src.m_pBlocks = nullptr;
  return *this;
}

CPginUser::~CPginUser() { Reset(); }

void CPginUser::Reset() {
  if (m_pBlocks) m_pBlocks->FreeSaveData(m_block);
  m_pBlocks = nullptr;
  m_block = BK_SaveData{};
  m_nPosition = -1;
  m_strName.clear();
  m_bEnabled = 0;
}

void ReconcilePlugins(CPginList& list, IPluginTable* table) {
  for (CPginUser& selection : list) selection.m_nPosition = -1;
  const int count = table ? table->GetCount() : 0;
  for (int position = 0; position < count; ++position) {
    const std::string name = table->GetNameAt(position);
    int found = -1;
    for (int i = 0; i < list.GetSize() && found < 0; ++i) {
      if (EqualsNoCase(list[i].m_strName, name)) found = i;
    }
    if (found < 0) {
      CPginUser added;
      added.m_strName = name;
      found = list.Add(added);
    }
    CPginUser& selection = list[found];
    selection.m_nPosition = position;
    // An empty block without an owner (a selection just added) belongs to the loaded
    // plug-in from now on, so that what its settings put there is copied and freed
    // through its own functions.
    if (!selection.m_pBlocks && selection.m_block.size <= 0 && !selection.m_block.data) {
      selection.m_pBlocks = table->GetBlocksAt(position);
    }
  }
  for (int i = 0; i < list.GetSize();) {
    if (list[i].m_nPosition < 0) {
      list.RemoveAt(i);
    } else {
      ++i;
    }
  }
}

bool PluginListsEqual(const CPginList& a, const CPginList& b) {
  if (a.GetSize() != b.GetSize()) return false;
  for (int i = 0; i < a.GetSize(); ++i) {
    if (!EqualsNoCase(a[i].m_strName, b[i].m_strName) || a[i].m_bEnabled != b[i].m_bEnabled) return false;
  }
  return true;
}

void WritePluginList(CArchiveWriter& out, const CPginList& list) {
  out.WriteCount(static_cast<uint32_t>(list.GetSize()));
  for (const CPginUser& selection : list) {
    out.WriteInt32(selection.m_nPosition);
    out.WriteString(selection.m_strName);
    out.WriteInt32(selection.m_bEnabled);
    WriteBlock(out, selection.m_block);
  }
}

void ReadPluginList(CArchiveReader& in, CPginList& list, IPluginTable* table) {
  list.RemoveAll();
  const uint32_t count = in.ReadCount();
  // Position, name length, enabled and the header: a count the data cannot hold fails
  // at once.
  in.Require(static_cast<uint64_t>(count) * (4 + 1 + 4 + kRecordBytes));
  for (uint32_t i = 0; i < count; ++i) {
    CPginUser selection;
    in.ReadInt32();  // the stored position is only a hint; the table decides
    std::string name = in.ReadString();
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    selection.m_strName = name;
    selection.m_bEnabled = in.ReadInt32();
    selection.m_nPosition = table ? table->Find(name) : -1;
    selection.m_block = ReadRecord(in);
    IPluginBlocks* blocks = selection.m_nPosition >= 0 ? table->GetBlocksAt(selection.m_nPosition) : nullptr;
    if (blocks) {
      ReadBlockInto(in, selection, *blocks);
    } else {
      SkipBlock(in, selection.m_block);
      selection.m_block = BK_SaveData{};
    }
    list.Add(std::move(selection));
  }
  ReconcilePlugins(list, table);
}

}  // namespace ostrivane
