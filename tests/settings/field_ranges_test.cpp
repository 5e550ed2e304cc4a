// The values each integer option may hold, and how a document holding another value is
// read: as its options page would show it, so no run meets a mode the options do not
// define.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

#include "settings/document.h"
#include "settings/prm_fields.h"

namespace ostrivane {
namespace {

struct CRangeCase {
  const char* name;
  std::vector<int32_t> allowed;
  std::vector<int32_t> refused;
  int32_t stored;  // a value outside, as a document may hold it
  int32_t read;    // what reading makes of it
};

const CRangeCase kCases[] = {
    // Any other comparison mode shows as the last choice, no comparison.
    {"m_nDateMode", {0, 1, 2, 3}, {-1, 4, 99}, 99, 0},
    {"m_nPackWorkKind", {1, 2, 3}, {0, 4}, 0, 1},
    {"m_nSmallSize", {0, 1, 1000000}, {-5, 1000001, INT_MIN}, -5, 0},
    {"m_nLargeSize", {0, 1000000}, {-1, INT_MAX}, 2000000, 0},
    {"m_nOverwriteMode", {1, 2, 3}, {0, 5, -3}, 5, 1},
    // A skip mask keeps only hidden (4) and system (8): bit 0 is on for every file.
    {"m_nDelSkipAttr", {0, 4, 8, 12}, {1, 2, 0x40, -1}, 0x4F, 12},
    {"m_nCopySkipAttr", {0, 4, 12}, {1, 16}, 1, 0},
    {"m_nSetAttr", {0, 0x4E00, 0x4E4E, 0x0204}, {1, 0x10, 0x8000, -1}, 0x10004E01, 0x4E00},
    {"m_nDiffCount", {1, 3, 999}, {0, 1000}, 0, 3},
    {"m_nDiffWorkKind", {1, 2, 3}, {0, 4}, 7, 1},
    {"m_nErrorMode", {1, 2, 3}, {0, 7}, 7, 1},
    // Any other log place shows as the first choice, the source folder.
    {"m_nLogPlace", {1, 2, 3, 4}, {0, 5, 9}, 9, 2},
    {"m_nLogMode", {1, 2}, {0, 3}, 0, 1},
};

const TField<CCopyPrm>& Field(const char* name) {
  for (const TField<CCopyPrm>& field : CopyPrmFields()) {
    if (std::string(field.name) == name) return field;
  }
  ADD_FAILURE() << "no field " << name;
  return CopyPrmFields().front();
}

TEST(FieldRanges, EveryIntegerOptionHasARangeHoldingItsDefault) {
  const CCopyPrm defaults;
  std::set<std::string> inTable;
  for (const CRangeCase& c : kCases) inTable.insert(c.name);
  for (const TField<CCopyPrm>& field : CopyPrmFields()) {
    if (field.type != EFieldType::kInteger) continue;
    EXPECT_NE(field.range.kind, CIntRange::EKind::kAny) << field.name;
    EXPECT_TRUE(field.range.Allows(field.Int(defaults))) << field.name;
    EXPECT_EQ(inTable.count(field.name), 1u) << field.name << " is missing from the cases";
  }
}

TEST(FieldRanges, AllowedAndRefusedValues) {
  for (const CRangeCase& c : kCases) {
    const CIntRange& range = Field(c.name).range;
    for (const int32_t value : c.allowed) {
      EXPECT_TRUE(range.Allows(value)) << c.name << "=" << value;
      EXPECT_EQ(range.Mend(value), value) << c.name << "=" << value;
    }
    for (const int32_t value : c.refused) EXPECT_FALSE(range.Allows(value)) << c.name << "=" << value;
  }
}

TEST(FieldRanges, ADocumentHoldingValuesOutsideReadsThemAsTheOptionsShowThem) {
  CQuorvelinDoc written;
  CCopyDirInfo item;
  for (const CRangeCase& c : kCases) Field(c.name).Int(item.m_prm) = c.stored;
  written.m_list.m_items.Add(item);
  written.m_list.m_items.Add(CCopyDirInfo());

  CQuorvelinDoc read;
  std::string message;
  ASSERT_TRUE(read.ReadFrom(written.Serialize(), message)) << message;
  ASSERT_EQ(read.m_list.m_items.GetSize(), 2);
  for (const CRangeCase& c : kCases) {
    EXPECT_EQ(Field(c.name).Int(read.m_list.m_items[0].m_prm), c.read) << c.name;
  }
  // Values inside are read as they are, and the fields after the mended ones are in step.
  EXPECT_TRUE(read.m_list.m_items[1].m_prm.Equals(CCopyPrm()));
  EXPECT_EQ(read.m_list.m_items[0].m_prm.m_strLogName, CCopyPrm().m_strLogName);
}

}  // namespace
}  // namespace ostrivane
