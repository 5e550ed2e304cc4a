/*
 * Stores and reads back the option block, the copy item and the copy list by walking field tables,
 * so the order of a table is the order of the bytes. List, item and block nest: each level handles
 * its own fields, then hands on to the next, and the plug-in list closes the block. Reading takes
 * the same steps in the same order, less the fields that the data's version lacks, because nothing
 * in the bytes names a field.
 */
#include "settings/copy_list_io.h"

#include <limits>
#include <vector>

#include "core/try_err.h"
#include "settings/field_table.h"
#include "settings/prm_fields.h"

namespace ostrivane {
namespace {

// The stored plug-in list starts with its count (2 bytes at least).
constexpr uint64_t kMinPluginListBytes = 2;

// The field's accessor picks the member and its type picks the encoding. A switch takes a full
// Int32 like an integer, and a folder is stored as plain text.
template <class RECORD>
void WriteField(CArchiveWriter& out, const TField<RECORD>& field, const RECORD& record) {
  switch (field.type) {
    case EFieldType::kInteger:
    case EFieldType::kSwitch:
      out.WriteInt32(field.Int(record));
      break;
    case EFieldType::kText:
    case EFieldType::kFolder:
      out.WriteString(field.Text(record));
      break;
    case EFieldType::kDateTime:
      out.WriteDateTime(field.Date(record));
      break;
  }
}

// Must consume exactly the bytes that WriteField puts out for the same type; otherwise every later
// field is read from the wrong place.
template <class RECORD>
void ReadField(CArchiveReader& in, const TField<RECORD>& field, RECORD& record) {
  switch (field.type) {
    case EFieldType::kInteger:
      // Only integers pass through the field's range; a switch keeps whatever number was stored.
      field.Int(record) = field.range.Mend(in.ReadInt32());
      break;
    case EFieldType::kSwitch:
      field.Int(record) = in.ReadInt32();
      break;
    case EFieldType::kText:
    case EFieldType::kFolder:
      field.Text(record) = in.ReadString();
      break;
    case EFieldType::kDateTime:
      field.Date(record) = in.ReadDateTime();
      break;
  }
}

template <class RECORD>
void WriteFields(CArchiveWriter& out, const std::vector<TField<RECORD>>& fields, const RECORD& record) {
  for (const TField<RECORD>& field : fields) WriteField(out, field, record);
}

// Fields newer than the data's version were not stored and keep their values.
template <class RECORD>
void ReadFields(CArchiveReader& in, const std::vector<TField<RECORD>>& fields, RECORD& record,
                int version) {
  for (const TField<RECORD>& field : fields) {
    if (version < field.sinceVersion) continue;
    ReadField(in, field, record);
  }
}

// The version test has to match the one in ReadFields, and each size must stay a lower bound, or
// ReadCopyList would refuse good data. One integer, one text and one date-time give 4 + 1 + 12 =
// 17.
template <class RECORD>
uint64_t MinFieldBytes(const std::vector<TField<RECORD>>& fields, int version) {
  uint64_t bytes = 0;
  for (const TField<RECORD>& field : fields) {
    if (version < field.sinceVersion) continue;
    switch (field.type) {
      case EFieldType::kInteger:
      case EFieldType::kSwitch:
        bytes += 4;
        break;
      case EFieldType::kText:
      case EFieldType::kFolder:
        bytes += 1;  // the length of an empty text
        break;
      case EFieldType::kDateTime:
        bytes += 12;
        break;
    }
  }
  return bytes;
}

}  // namespace

void WriteCopyPrm(CArchiveWriter& out, const CCopyPrm& prm) {
  WriteFields(out, CopyPrmFields(), prm);
  WritePluginList(out, prm.m_pgin);
}

void WriteCopyItem(CArchiveWriter& out, const CCopyDirInfo& item) {
  WriteFields(out, CopyItemTextFields(), item);
  WriteCopyPrm(out, item.m_prm);
}

void WriteCopyList(CArchiveWriter& out, const CCopyDirList& list) {
  WriteFields(out, CopyListFields(), list);
  out.WriteCount(static_cast<uint32_t>(list.m_items.GetSize()));
  for (const CCopyDirInfo& item : list.m_items) WriteCopyItem(out, item);
}

void ReadCopyPrm(CArchiveReader& in, CCopyPrm& prm, int version, IPluginTable* plugins) {
  ReadFields(in, CopyPrmFields(), prm, version);
  ReadPluginList(in, prm.m_pgin, plugins);
}

void ReadCopyItem(CArchiveReader& in, CCopyDirInfo& item, int version, IPluginTable* plugins) {
  ReadFields(in, CopyItemTextFields(), item, version);
  ReadCopyPrm(in, item.m_prm, version, plugins);
}

void ReadCopyList(CArchiveReader& in, CCopyDirList& list, int version, IPluginTable* plugins) {
  ReadFields(in, CopyListFields(), list, version);
  const uint32_t count = in.ReadCount();
  // A damaged count must not make room for items the data cannot hold.
  in.Require(static_cast<uint64_t>(count) * MinCopyItemBytes(version));
  // SetSize takes an int, so a count above its maximum could not survive the cast below.
  if (count > static_cast<uint32_t>(std::numeric_limits<int>::max())) {
    throw CArchiveFailure("too many copy items");
  }
  list.m_items.SetSize(static_cast<int>(count));
  // A failure midway leaves a partly read list; CQuorvelinDoc::ReadFrom answers it by resetting
  // the document.
  for (CCopyDirInfo& item : list.m_items) ReadCopyItem(in, item, version, plugins);
}

// Adds up the parts that ReadCopyItem reads, so a part added there needs its minimum added here.
uint64_t MinCopyItemBytes(int version) {
  return MinFieldBytes(CopyItemTextFields(), version) + MinFieldBytes(CopyPrmFields(), version) +
         kMinPluginListBytes;
}

}  // namespace ostrivane
