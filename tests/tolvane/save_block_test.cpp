// The saved block: the memory functions, the settings written and read back, and blocks
// of every release, broken ones included, read without leaving the array.
#include "tolvane/save_block.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/tolvane_fixture.h"
#include "tolvane/settings.h"
#include "tolvane/texts.h"

namespace ostrivane::tolvane {
namespace {

using test::CRawBlock;

// Settings go into a BK_SaveData block through WriteSettings, or a block is laid out by hand with
// CRawBlock, and ReadSettings turns either back into settings. The header's data points to an
// array of elements, each holding one text: archive name, archive folder, document folder,
// document name, diff folder and diff options at 0 to 5, then the exclusion strings from 6 on. The
// header's param1 carries the format version, param2 the pack flag, param3 the document flag and
// param4 the number of exclusions. Blocks filled by WriteSettings, CopyBlock or AllocArray are
// released with FreeBlock.
std::vector<std::string> Defaults() { return {"Binary files", "Only in"}; }

TEST(TolvaneBlock, CopyIsDeepAndFreeEmptiesButKeepsTheParameters) {
  CTolvaneSettings settings = CTolvaneSettings::Defaults();
  settings.archiveFolder = "/backup/archives";
  BK_SaveData source{};
  source.param5 = 77;
  ASSERT_TRUE(WriteSettings(settings, source));
  BK_SaveData copy{};
  CopyBlock(source, copy);
  // Six fixed texts plus the two default exclusions make 8 elements.
  ASSERT_EQ(copy.size, 8);
  EXPECT_NE(copy.data, source.data);
  EXPECT_NE(ElementAt(copy, 1)->data, ElementAt(source, 1)->data);
  // The source is freed before the copy is read: if the two shared the array or a text, the checks
  // below would read freed memory and the second FreeBlock would free it twice.
  FreeBlock(source);
  EXPECT_EQ(source.size, 0);
  EXPECT_EQ(source.data, nullptr);
  EXPECT_EQ(source.param1, kFormatVersion);
  // The 77 was set before WriteSettings, so this also shows that writing settings leaves param5
  // alone.
  EXPECT_EQ(source.param5, 77);
  EXPECT_EQ(ElementText(copy, 1, ""), "/backup/archives");
  EXPECT_EQ(copy.param5, 77);
  FreeBlock(copy);
}

TEST(TolvaneBlock, AllocationsRefuseWhatCannotBeHeld) {
  BK_SaveData header{};
  // The limit is exclusive: a count of exactly kMaxElements is already refused and leaves data
  // null.
  header.size = kMaxElements;
  AllocArray(header);
  EXPECT_EQ(header.data, nullptr);
  header.size = -3;
  AllocArray(header);
  EXPECT_EQ(header.data, nullptr);
  header.size = 3;
  AllocArray(header);
  ASSERT_NE(header.data, nullptr);
  BK_SaveData* elements = static_cast<BK_SaveData*>(header.data);
  // New elements start with size 0 and null data. Only elements[1] gets memory below, so the final
  // FreeBlock meets filled and empty elements in one array.
  EXPECT_EQ(elements[2].size, 0);
  EXPECT_EQ(elements[2].data, nullptr);
  elements[1].size = 4;
  AllocElement(elements[1]);
  ASSERT_NE(elements[1].data, nullptr);
  FreeBlock(header);
}

// The two flags are set opposite to their defaults and the exclusions differ from the default
// pair, so a value lost on the way would come back as its default and fail.
TEST(TolvaneBlock, WrittenSettingsReadBackTheSame) {
  CTolvaneSettings settings = CTolvaneSettings::Defaults();
  settings.archiveName = "pack_<{NAME}";
  settings.archiveFolder = "/srv/アーカイブ";
  settings.packFlag = 0;
  settings.documentFlag = 1;
  settings.documentFolder = "/srv/docs";
  settings.documentName = "changes.txt";
  settings.diffFolder = "/opt/diff";
  settings.diffOptions = "-r -u";
  settings.exclusions = {"Only in", "diff -r", "Binary files"};
  BK_SaveData block{};
  ASSERT_TRUE(WriteSettings(settings, block));
  // Six fixed texts and three exclusions give 9 elements, and param4 counts only the three.
  EXPECT_EQ(block.size, 9);
  EXPECT_EQ(block.param1, 5);
  EXPECT_EQ(block.param2, 0);
  EXPECT_EQ(block.param3, 1);
  EXPECT_EQ(block.param4, 3);
  // Every element is its text with the NUL.
  EXPECT_EQ(ElementAt(block, 1)->size, static_cast<int32_t>(settings.archiveFolder.size() + 1));
  const CStoredSettings read = ReadSettings(block);
  EXPECT_EQ(read.formatVersion, 5);
  EXPECT_FALSE(read.testRelease);
  EXPECT_EQ(read.settings.archiveName, settings.archiveName);
  EXPECT_EQ(read.settings.archiveFolder, settings.archiveFolder);
  EXPECT_EQ(read.settings.packFlag, 0);
  EXPECT_EQ(read.settings.documentFlag, 1);
  EXPECT_EQ(read.settings.documentFolder, settings.documentFolder);
  EXPECT_EQ(read.settings.documentName, settings.documentName);
  EXPECT_EQ(read.settings.diffFolder, settings.diffFolder);
  EXPECT_EQ(read.settings.diffOptions, settings.diffOptions);
  EXPECT_EQ(read.settings.exclusions, settings.exclusions);
  FreeBlock(block);
}

TEST(TolvaneBlock, EmptyAndFormatOneBlocksTakeTheDefaults) {
  BK_SaveData empty{};
  const CStoredSettings none = ReadSettings(empty);
  EXPECT_EQ(none.settings.archiveName, kDefaultArchiveName);
  // The archive folder has no default text, so it stays empty until the user's settings supply
  // one.
  EXPECT_EQ(none.settings.archiveFolder, "");
  EXPECT_EQ(none.settings.packFlag, 1);
  EXPECT_EQ(none.settings.documentFlag, 0);
  EXPECT_EQ(none.settings.documentFolder, kDefaultDocumentFolder);
  EXPECT_EQ(none.settings.documentName, kDefaultDocumentName);
  EXPECT_EQ(none.settings.diffOptions, kDefaultDiffOptions);
  EXPECT_EQ(none.settings.exclusions, Defaults());

  // A param1 of 0 with two elements is read as format 1. Its param4 is also 0, yet the default
  // exclusions apply here instead of an empty list.
  CRawBlock formatOne(0, 0, 0, 0);
  formatOne.Text("old_name").Text("/old/folder");
  const CStoredSettings one = ReadSettings(formatOne.Header());
  EXPECT_EQ(one.formatVersion, 1);
  EXPECT_EQ(one.settings.archiveName, "old_name");
  EXPECT_EQ(one.settings.archiveFolder, "/old/folder");
  EXPECT_EQ(one.settings.documentFolder, kDefaultDocumentFolder);
  EXPECT_EQ(one.settings.exclusions, Defaults());
}

TEST(TolvaneBlock, TestReleaseLayoutsAreKnownAndCarryNoExclusions) {
  struct Case {
    int32_t size;
    int32_t version;
    bool testRelease;
  };
  // The version alone does not decide: 5 elements marked version 5 are a test release, and so are
  // 8 elements marked 2 or 3, while 8 elements marked 4 are not.
  for (const Case& c : {Case{5, 5, true}, Case{8, 2, true}, Case{8, 3, true}, Case{8, 4, false}}) {
    CRawBlock raw(c.version, 1, 1, 2);
    // All eight texts are added in each case; Header(c.size) sets how many the header claims, so
    // the first case claims only five of them.
    for (const char* text : {"n", "f", "df", "dn", "tool", "-r", "Only", "Binary"}) raw.Text(text);
    const CStoredSettings read = ReadSettings(raw.Header(c.size));
    EXPECT_EQ(read.testRelease, c.testRelease) << c.size << " " << c.version;
    // Only the case with size 8 and version 4 passes both conditions, and it takes elements 6 and
    // 7, "Only" and "Binary".
    const std::vector<std::string> expected =
        c.version > 3 && c.size > 6 ? std::vector<std::string>{"Only", "Binary"} : std::vector<std::string>{};
    EXPECT_EQ(read.settings.exclusions, expected) << c.size << " " << c.version;
  }
}

// A block that lies about itself: elements past the array, missing payloads, texts
// without their NUL, more exclusion strings claimed than held. Each is read within
// what is there, missing settings taking their defaults.
TEST(TolvaneBlock, BrokenBlocksAreReadWithinWhatIsThere) {
  {
    // A header claiming 8 elements with no array at all.
    CRawBlock raw(5, 0, 1, 2);
    const CStoredSettings read = ReadSettings(raw.Header(8));
    EXPECT_EQ(read.settings.archiveName, kDefaultArchiveName);
    EXPECT_EQ(read.settings.diffOptions, kDefaultDiffOptions);
    // The exclusions stay empty and do not fall back to the default pair, unlike the texts above.
    // The document flag survives because it sits in the header, not in the array.
    EXPECT_TRUE(read.settings.exclusions.empty());
    EXPECT_EQ(read.settings.documentFlag, 1);
  }
  {
    // Three elements of a layout that reads six; the first without data.
    CRawBlock raw(5, 1, 1, 0);
    // The first element claims 9 bytes but has none, so the archive name takes its default; the
    // document name and diff options, at 3 and 5, lie past the three elements and do the same.
    raw.NoData(9).Text("/archive").Text("/docs");
    const CStoredSettings read = ReadSettings(raw.Header());
    EXPECT_EQ(read.settings.archiveName, kDefaultArchiveName);
    EXPECT_EQ(read.settings.archiveFolder, "/archive");
    EXPECT_EQ(read.settings.documentFolder, "/docs");
    EXPECT_EQ(read.settings.documentName, kDefaultDocumentName);
    EXPECT_EQ(read.settings.diffOptions, kDefaultDiffOptions);
  }
  {
    // A text without its NUL ends at its size; claimed exclusions beyond the array and
    // an empty one are left out.
    CRawBlock raw(5, 1, 1, 40);
    // Only the first 4 bytes are stored, so the name must read as "name". Of the 40 claimed
    // exclusions the array holds two, elements 6 and 7, and the empty one is dropped, leaving
    // "Only in".
    raw.Bytes("name-and-more", 4).Text("/a").Text("/d").Text("doc").Text("").Text("-r").Text("Only in").Text("");
    const CStoredSettings read = ReadSettings(raw.Header());
    EXPECT_EQ(read.settings.archiveName, "name");
    EXPECT_EQ(read.settings.exclusions, std::vector<std::string>{"Only in"});
  }
  {
    // A negative exclusion count and a negative element size.
    CRawBlock raw(5, 1, 1, -5);
    // A size of -1 reads as no text, leaving the archive folder empty. The count of -5 yields no
    // exclusions even though element 6 holds "Only in".
    raw.Text("n").Bytes("x", -1).Text("/d").Text("doc").Text("").Text("-r").Text("Only in");
    const CStoredSettings read = ReadSettings(raw.Header());
    EXPECT_EQ(read.settings.archiveFolder, "");
    EXPECT_TRUE(read.settings.exclusions.empty());
  }
}

}  // namespace
}  // namespace ostrivane::tolvane
