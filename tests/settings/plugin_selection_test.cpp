/*
 * Checks how a list of plug-in selections is stored, read back against the loaded plug-ins, copied
 * and compared. Lists built with Selection are written and compared with bytes laid out by
 * AppendStored; in the other direction such bytes are read by ReadPluginList, which looks the
 * names up in a fake table. The blocks of a table come from one counting heap, whose m_nLive must
 * be back at 0 once the lists are gone. The table owns that heap, so it is declared before the
 * lists and outlives them.
 */
#include "settings/plugin_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/try_err.h"
#include "settings/archive_stream.h"
#include "settings/settings_test_support.h"

namespace ostrivane {
namespace {

using test::CFakePluginTable;
using test::CMallocBlocks;
using test::CRefBytes;

std::vector<std::string> Names(const CPginList& list) {
  std::vector<std::string> names;
  for (const CPginUser& selection : list) names.push_back(selection.m_strName);
  return names;
}

// The block comes from the table's heap and m_pBlocks points back to it, so the table must outlive
// the selection. The base makes the parameters of each record distinct. A name that is not loaded
// gets position -1.
CPginUser Selection(CFakePluginTable& table, const std::string& name, int32_t enabled,
                    const std::vector<std::string>& payloads, int32_t base) {
  CPginUser selection;
  selection.m_strName = name;
  selection.m_nPosition = table.Find(name);
  selection.m_bEnabled = enabled;
  selection.m_block = table.m_blocks.MakeBlock(payloads, base);
  selection.m_pBlocks = &table.m_blocks;
  return selection;
}

// One stored selection with its block, laid out field by field.
void AppendStored(CRefBytes& b, int32_t position, const std::string& name, int32_t enabled,
                  const std::vector<std::string>& payloads, int32_t base) {
  b.Int(position).Str(name).Int(enabled);
  // A record takes 28 bytes: the size, a 0 that is stored even when there is a payload, and five
  // parameters.
  b.Int(static_cast<int32_t>(payloads.size())).Int(0);
  for (int i = 1; i <= 5; ++i) b.Int(base + i);
  for (size_t e = 0; e < payloads.size(); ++e) {
    b.Int(static_cast<int32_t>(payloads[e].size())).Int(0);
    // Uses the same numbering as MakeBlock: with base 30 the fifth parameter of the second element
    // is 30 + 20 + 5 = 55.
    for (int i = 1; i <= 5; ++i) b.Int(base + 10 * static_cast<int32_t>(e + 1) + i);
    b.Raw(payloads[e]);
  }
}

TEST(PluginSelection, StoredFormIsHeaderThenElementsWithTheirPayloads) {
  // The table sorts its names without regard to case, so alpha is at 0 and Tolvane at 1, while the
  // list keeps the order in which it was filled.
  CFakePluginTable table{{"alpha", "Tolvane"}};
  CPginList list;
  list.Add(Selection(table, "Tolvane", 1, {"x", "", "yyy"}, 100));
  list.Add(Selection(table, "alpha", 0, {}, 200));
  CArchiveWriter out;
  WritePluginList(out, list);

  CRefBytes expected;
  expected.Count(2);
  AppendStored(expected, 1, "Tolvane", 1, {"x", "", "yyy"}, 100);
  AppendStored(expected, 0, "alpha", 0, {}, 200);
  EXPECT_EQ(out.Bytes(), expected.Bytes());
  // A header of 3 elements, the second empty: 28 + 28 + 1 + 28 + 28 + 3 bytes.
  EXPECT_EQ(expected.Bytes().size(), 2u + (4 + 8 + 4 + 28 + 28 + 1 + 28 + 28 + 3) + (4 + 6 + 4 + 28));
}

TEST(PluginSelection, ReadingReconcilesWithTheLoadedPlugins) {
  // Stored: b, a plug-in no longer loaded (with a block), then a; loaded: a, b, c.
  CFakePluginTable table{{"a", "b", "c"}};
  CRefBytes stored;
  stored.Count(3);
  // The stored positions 7, 8 and 9 match no loaded plug-in, so the positions expected below can
  // come only from looking up the names.
  AppendStored(stored, 7, "b", 1, {"bb"}, 10);
  AppendStored(stored, 8, "gone", 1, {"123", "", "45678"}, 20);
  AppendStored(stored, 9, "folder/A.osv", 0, {"", "aaa"}, 30);
  // Marks the end of the list: it reads back whole only if the block of the dropped plug-in was
  // skipped to its last byte.
  stored.Int(0x12345678);

  CArchiveReader in(stored.Bytes());
  CPginList list;
  ReadPluginList(in, list, &table);
  EXPECT_EQ(in.ReadInt32(), 0x12345678);  // the rest of the data is where it should be
  EXPECT_TRUE(in.AtEnd());

  // Stored order kept, the missing one dropped, c added unticked at the end; the stored
  // name keeps only its file title.
  EXPECT_EQ(Names(list), (std::vector<std::string>{"b", "A", "c"}));
  ASSERT_EQ(list.GetSize(), 3);
  EXPECT_EQ(list[0].m_nPosition, 1);
  EXPECT_EQ(list[1].m_nPosition, 0);
  EXPECT_EQ(list[2].m_nPosition, 2);
  EXPECT_EQ(list[0].m_bEnabled, 1);
  EXPECT_EQ(list[2].m_bEnabled, 0);
  EXPECT_EQ(CMallocBlocks::Payloads(list[0].m_block), (std::vector<std::string>{"bb"}));
  EXPECT_EQ(CMallocBlocks::Payloads(list[1].m_block), (std::vector<std::string>{"", "aaa"}));
  EXPECT_EQ(list[1].m_block.param3, 33);
  EXPECT_EQ(static_cast<const BK_SaveData*>(list[1].m_block.data)[1].param5, 55);
  EXPECT_EQ(list[2].m_block.size, 0);
  EXPECT_EQ(list[2].m_block.data, nullptr);
  list.RemoveAll();
  // The dropped selection must not have left memory behind either.
  EXPECT_EQ(table.m_blocks.m_nLive, 0);
}

TEST(PluginSelection, WithoutATableEverySelectionGoes) {
  CRefBytes stored;
  stored.Count(1);
  AppendStored(stored, 0, "tolvane", 1, {"abc"}, 0);
  CArchiveReader in(stored.Bytes());
  CPginList list;
  ReadPluginList(in, list, nullptr);
  EXPECT_EQ(list.GetSize(), 0);
  // The selection is dropped, but its bytes must still be consumed.
  EXPECT_TRUE(in.AtEnd());
}

// The data ends inside a block, after the plug-in made room for its elements: the
// half-read block must free cleanly (the plug-in's array is not cleared for us).
TEST(PluginSelection, DataEndingInsideABlockFailsWithoutLeaksOrBadFrees) {
  CFakePluginTable table{{"tolvane"}};
  CRefBytes stored;
  stored.Count(1);
  AppendStored(stored, 0, "tolvane", 1, {"abcdefghij", "klm", "nopqrstu"}, 0);
  const std::string& bytes = stored.Bytes();
  // The block's header ends at byte 46 (2 + 4 + 8 + 4 + 28), so at each cut, from 50 on, the array
  // has been allocated and the data ends in an element or its payload.
  for (size_t cut = 2 + 20 + 28; cut < bytes.size(); cut += 3) {
    SCOPED_TRACE(cut);
    CArchiveReader in(std::string_view(bytes).substr(0, cut));
    CPginList list;
    EXPECT_THROW(ReadPluginList(in, list, &table), CArchiveFailure);
  }
  // Counts the array and the payloads already read at each cut; the exception must not keep them
  // from being freed.
  EXPECT_EQ(table.m_blocks.m_nLive, 0);
}

TEST(PluginSelection, ClaimsLargerThanTheDataFailAtOnce) {
  CFakePluginTable table{{"tolvane"}};
  struct Case {
    const char* name;
    std::string bytes;
  };
  CRefBytes manySelections;
  manySelections.Count(0xFFFFFFFF).Raw(std::string(64, '\0'));
  CRefBytes hugeHeader;
  // The 24 zero bytes complete the 28-byte header, and 64 bytes are left for 0x7FFFFFFF elements.
  // The fake heap fills an array as it allocates it, so the claim has to be refused before room is
  // requested.
  hugeHeader.Count(1).Int(0).Str("tolvane").Int(1).Int(0x7FFFFFFF).Raw(std::string(24 + 64, '\0'));
  CRefBytes hugeElement;
  hugeElement.Count(1).Int(0).Str("tolvane").Int(1).Int(1).Raw(std::string(24, '\0'));
  hugeElement.Int(0x7FFFFFFF).Raw(std::string(24 + 64, '\0'));
  CRefBytes hugeSkipped;
  hugeSkipped.Count(1).Int(0).Str("gone").Int(1).Int(1).Raw(std::string(24, '\0'));
  // Skipping a payload takes another path than loading it, and needs the same check against the
  // bytes left.
  hugeSkipped.Int(0x7FFFFFFF).Raw(std::string(24 + 64, '\0'));
  const std::vector<Case> cases = {
      {"selections", manySelections.Bytes()},
      {"elements", hugeHeader.Bytes()},
      {"payload", hugeElement.Bytes()},
      {"payload of a plug-in not loaded", hugeSkipped.Bytes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CArchiveReader in(c.bytes);
    CPginList list;
    EXPECT_THROW(ReadPluginList(in, list, &table), CArchiveFailure);
  }
  EXPECT_EQ(table.m_blocks.m_nLive, 0);
}

TEST(PluginSelection, PluginThatMakesNoRoomKeepsAnEmptyBlockAndTheDataInStep) {
  for (const bool arraysToo : {true, false}) {
    SCOPED_TRACE(arraysToo ? "no room at all" : "no room for payloads");
    CFakePluginTable table{{"tolvane"}};
    table.m_blocks.m_bRefuse = arraysToo;
    table.m_blocks.m_bRefuseElements = true;
    CRefBytes stored;
    stored.Count(1);
    AppendStored(stored, 0, "tolvane", 1, {"abc", "de"}, 0);
    stored.Int(42);
    CArchiveReader in(stored.Bytes());
    CPginList list;
    ReadPluginList(in, list, &table);
    // The payloads must be read past even though there is no place to put them.
    EXPECT_EQ(in.ReadInt32(), 42);
    ASSERT_EQ(list.GetSize(), 1);

    // Written again, the block reads back in step: the elements (if any) are empty.
    CArchiveWriter out;
    WritePluginList(out, list);
    CRefBytes expected;
    expected.Count(1);
    // Without an array the header keeps its parameters but has size 0. With an array but no
    // payloads, both elements keep their parameters and get size 0.
    AppendStored(expected, 0, "tolvane", 1, arraysToo ? std::vector<std::string>{}
                                                      : std::vector<std::string>{"", ""}, 0);
    EXPECT_EQ(out.Bytes(), expected.Bytes());
  }
}

TEST(PluginSelection, CopiesShareNoMemoryWithTheirSource) {
  CFakePluginTable table{{"tolvane"}};
  {
    // The inner scope ends both lists before the live blocks are counted.
    CPginList original;
    original.Add(Selection(table, "tolvane", 1, {"abc", "xyz"}, 0));
    CPginList copy = original;
    EXPECT_NE(copy[0].m_block.data, original[0].m_block.data);
    // Frees the source first: a copy that shared its payloads would now read freed memory.
    original.RemoveAll();
    EXPECT_EQ(CMallocBlocks::Payloads(copy[0].m_block), (std::vector<std::string>{"abc", "xyz"}));
  }
  EXPECT_EQ(table.m_blocks.m_nLive, 0);
}

TEST(PluginSelection, ListsAreEqualByNameWithoutCaseAndByTheTick) {
  CFakePluginTable table{{"a", "b"}};
  CPginList one;
  one.Add(Selection(table, "a", 1, {"x"}, 0));
  one.Add(Selection(table, "b", 0, {}, 0));
  CPginList other;
  // Name case, payloads and parameters all differ here, and the lists still count as equal.
  other.Add(Selection(table, "A", 1, {"different block"}, 50));
  other.Add(Selection(table, "B", 0, {}, 0));
  EXPECT_TRUE(PluginListsEqual(one, other));
  other[1].m_bEnabled = 1;
  EXPECT_FALSE(PluginListsEqual(one, other));
  // What remains matches the first entry, so just the length tells the lists apart.
  other.RemoveAt(1);
  EXPECT_FALSE(PluginListsEqual(one, other));
  // The same two selections in another order are not equal.
  CPginList swapped;
  swapped.Add(Selection(table, "b", 0, {}, 0));
  swapped.Add(Selection(table, "a", 1, {"x"}, 0));
  EXPECT_FALSE(PluginListsEqual(one, swapped));
}

}  // namespace
}  // namespace ostrivane
