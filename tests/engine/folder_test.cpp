/*
 * Checks the folder tree records and the file details they hold, using in-memory data only. Each
 * folder record owns a list of files and a list of subfolders, so the tests build nested trees by
 * adding entries and fetching them back by index. They pin down how directory entries become
 * attribute codes and times, how additions are ordered and merged by name, and what the two levels
 * of reset preserve. Counting and copying are then checked across nested levels.
 */
#include "engine/folder.h"

#include <gtest/gtest.h>

#include "platform/dir_reader.h"
#include "platform/local_time.h"
#include "support/temp_dir.h"

namespace ostrivane {
namespace {

// Returns names in stored order, so comparing the result checks the sort order as well as the
// contents.
std::vector<std::string> FileNames(const CFolder& folder) {
  std::vector<std::string> names;
  for (int i = 0; i < folder.m_subFiles.GetCount(); ++i) names.push_back(folder.m_subFiles.GetAt(i).m_strName);
  return names;
}

CFileInfo InfoOfSize(uint64_t size) {
  CFileInfo info;
  info.m_nSize = size;
  return info;
}

// The expected codes are sums of bits: 0x01 is present in each row, 0x02 is added when the owner
// write bit 0200 is clear, and 0x04 when the name starts with a dot. So ".profile" with 0400 gives
// 1 + 2 + 4 = 0x07, while an empty name gets no hidden bit.
TEST(AttributeCode, ReadOnlyFromTheOwnerWriteBitHiddenFromTheLeadingDot) {
  struct {
    const char* name;
    uint32_t mode;
    int32_t code;
  } cases[] = {
      {"a.txt", 0644, 0x01},
      {"a.txt", 0444, 0x03},
      {"a.txt", 0466, 0x03},  // group and others may write: still read-only for its owner
      {".profile", 0600, 0x05},
      {".profile", 0400, 0x07},
      {"a.", 0200, 0x01},
      {"", 0644, 0x01},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AttributeCode(c.name, c.mode), c.code) << c.name << " " << std::oct << c.mode;
  }
}

TEST(FileInfo, FromEntryKeepsTimesSize64BitAndTheLinkMark) {
  CDirEntry entry;
  entry.name = ".big";
  entry.kind = EEntryKind::kLink;
  // 5 * 2^30 + 7 = 5368709127 does not fit in 32 bits; a truncated copy would read 1073741831 and
  // fail the check below.
  entry.size = (uint64_t{5} << 30) + 7;
  entry.createTime = 11;
  entry.writeTime = 22;
  entry.accessTime = 33;
  entry.mode = 0555;
  const CFileInfo info = CFileInfo::FromEntry(entry);
  EXPECT_EQ(info.m_nSize, (uint64_t{5} << 30) + 7);
  EXPECT_EQ(info.m_ftCreate, 11u);
  EXPECT_EQ(info.m_ftWrite, 22u);
  EXPECT_EQ(info.m_ftAccess, 33u);
  EXPECT_EQ(info.m_nAttr, 0x07);
  EXPECT_EQ(info.m_nMode, 0555u);
  EXPECT_EQ(info.m_bLink, 1);
  entry.kind = EEntryKind::kFile;
  EXPECT_EQ(CFileInfo::FromEntry(entry).m_bLink, 0);
}

TEST(FileInfo, LocalDateTimesAreComputedFromTheFileTimesAndAbsentForZero) {
  test::CScopedEnv tz("TZ", "Asia/Tokyo");
  CFileInfo info;
  // 2004-05-06 01:02:03 UTC, 10:02:03 in Tokyo; the fraction of the second is dropped.
  info.m_ftWrite = FileTimeFromUnix(1083805323, 999999999);
  EXPECT_EQ(info.WriteDateTime().DisplayText(), "2004/05/06 10:02:03");
  EXPECT_EQ(info.CreateDateTime().DisplayText(), "----/--/-- --:--:--");
  EXPECT_EQ(info.AccessDateTime().GetStatus(), CDateTime::kNull);
  {
    // The same record now yields a different text, so the zone must be applied at each call and
    // not stored with the file time.
    test::CScopedEnv utc("TZ", "UTC");
    EXPECT_EQ(info.WriteDateTime().DisplayText(), "2004/05/06 01:02:03");
  }
}

TEST(Folder, NewRecordIsInTheResetAllState) {
  const CFolder folder;
  EXPECT_EQ(folder.m_bComplete, 1);
  EXPECT_EQ(folder.m_bUnmatched, 1);
  EXPECT_EQ(folder.m_bPlaceholder, 0);
  EXPECT_EQ(folder.m_bPeerPlaceholder, 0);
  EXPECT_EQ(folder.m_bUnreadable, 0);
  EXPECT_EQ(folder.m_nState, 0);
  EXPECT_EQ(folder.m_subFiles.GetGrowBy(), 100);
  EXPECT_EQ(folder.m_subFolders.GetGrowBy(), 100);
}

TEST(Folder, ResetListsKeepsPairingFlagsAndStateResetAllClearsThem) {
  CFolder folder;
  folder.SetNames("/p/q", "q", "q");
  folder.AddFile("a", InfoOfSize(1));
  folder.AddFolder("sub", InfoOfSize(0));
  // Each flag gets the opposite of its fresh value, and the state a nonzero one, so a field that
  // was reset can be told from one that was kept.
  folder.m_bComplete = 0;
  folder.m_bUnreadable = 1;
  folder.m_bUnmatched = 0;
  folder.m_bPlaceholder = 1;
  folder.m_bPeerPlaceholder = 1;
  folder.m_nState = 2;

  folder.ResetLists();
  EXPECT_EQ(folder.m_subFiles.GetCount(), 0);
  EXPECT_EQ(folder.m_subFolders.GetCount(), 0);
  EXPECT_EQ(folder.m_subFiles.GetGrowBy(), 100);
  EXPECT_EQ(folder.m_bComplete, 1);
  EXPECT_EQ(folder.m_bUnreadable, 0);
  EXPECT_EQ(folder.m_bUnmatched, 0);
  EXPECT_EQ(folder.m_bPlaceholder, 1);
  EXPECT_EQ(folder.m_bPeerPlaceholder, 1);
  EXPECT_EQ(folder.m_nState, 2);
  EXPECT_EQ(folder.m_strPath, "/p/q");

  folder.ResetAll();
  EXPECT_EQ(folder.m_bUnmatched, 1);
  EXPECT_EQ(folder.m_bPlaceholder, 0);
  EXPECT_EQ(folder.m_bPeerPlaceholder, 0);
  EXPECT_EQ(folder.m_nState, 0);
  EXPECT_EQ(folder.m_strName, "");
}

TEST(Folder, AddFileKeysByExactNameAndRevivesAGoneRecord) {
  CFolder folder;
  // The result is 0 for a new record and 1 when the name was already there, unlike AddFolder,
  // which returns a position.
  EXPECT_EQ(folder.AddFile("b.txt", InfoOfSize(1)), 0);
  EXPECT_EQ(folder.AddFile("a.TXT", InfoOfSize(2)), 0);
  EXPECT_EQ(folder.AddFile("A.txt", InfoOfSize(3)), 0);  // "A" sorts before "a": byte order
  EXPECT_EQ(FileNames(folder), (std::vector<std::string>{"A.txt", "a.TXT", "b.txt"}));

  // Index 1 is "a.TXT" after sorting. Adding that name again must clear the mark and replace the
  // size in place, leaving the count at 3.
  folder.m_subFiles.GetAt(1).m_bGone = 1;
  EXPECT_EQ(folder.AddFile("a.TXT", InfoOfSize(9)), 1);
  EXPECT_EQ(folder.m_subFiles.GetCount(), 3);
  EXPECT_EQ(folder.m_subFiles.GetAt(1).m_bGone, 0);
  EXPECT_EQ(folder.m_subFiles.GetAt(1).m_info.m_nSize, 9u);
  EXPECT_EQ(folder.m_subFiles.Find("a.txt"), -1);
}

TEST(Folder, AddFolderCreatesAFreshRecordAndKeepsAnExistingOne) {
  CFolder folder;
  const int pos = folder.AddFolder("sub", InfoOfSize(4));
  CFolder& sub = folder.m_subFolders.GetAt(pos);
  EXPECT_EQ(sub.m_strName, "sub");
  EXPECT_EQ(sub.m_strPath, "");
  EXPECT_EQ(sub.m_bUnmatched, 1);
  EXPECT_EQ(sub.m_subFiles.GetGrowBy(), 100);
  sub.AddFile("inner", InfoOfSize(1));
  sub.m_bUnmatched = 0;

  // Adding an existing name returns the same position and overwrites only the details, here size 4
  // with 8; the files below it and its pairing flag must survive.
  EXPECT_EQ(folder.AddFolder("sub", InfoOfSize(8)), pos);
  const CFolder& again = folder.m_subFolders.GetAt(pos);
  EXPECT_EQ(again.m_info.m_nSize, 8u);
  EXPECT_EQ(again.m_subFiles.GetCount(), 1);
  EXPECT_EQ(again.m_bUnmatched, 0);
}

TEST(Folder, CountEntriesCountsFilesAndFoldersAtEveryLevelBelow) {
  CFolder root;
  EXPECT_EQ(root.CountEntries(), 0);
  root.AddFile("f1", {});
  root.AddFile("f2", {});
  // The reference is taken after the insertion, and root gains no further subfolder, so it stays
  // usable while the deeper levels are filled.
  CFolder& a = root.m_subFolders.GetAt(root.AddFolder("a", {}));
  a.AddFile("f3", {});
  CFolder& b = a.m_subFolders.GetAt(a.AddFolder("b", {}));
  b.AddFile("f4", {});
  b.AddFile("f5", {});
  b.AddFolder("empty", {});
  // f1 f2 a | f3 b | f4 f5 empty
  EXPECT_EQ(root.CountEntries(), 8);
  // The folder itself is not counted: f3, b, f4, f5 and empty make 5.
  EXPECT_EQ(root.m_subFolders.GetAt(0).CountEntries(), 5);
}

TEST(Folder, CopyIsDeep) {
  CFolder root;
  CFolder& a = root.m_subFolders.GetAt(root.AddFolder("a", {}));
  a.AddFile("x", InfoOfSize(1));
  CFolder copy = root;
  // The change is made two levels down, where a copy that shared its nested lists would alter root
  // too.
  copy.m_subFolders.GetAt(0).m_subFiles.GetAt(0).m_info.m_nSize = 2;
  copy.m_subFolders.GetAt(0).m_bPlaceholder = 1;
  EXPECT_EQ(root.m_subFolders.GetAt(0).m_subFiles.GetAt(0).m_info.m_nSize, 1u);
  EXPECT_EQ(root.m_subFolders.GetAt(0).m_bPlaceholder, 0);
}

}  // namespace
}  // namespace ostrivane
