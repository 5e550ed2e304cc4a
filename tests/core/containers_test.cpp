/*
 * Checks the array and the sorted containers by adding, finding, copying and removing values and
 * comparing the result with lists written out by hand. The sorted sets hold bare keys; the key
 * tables hold whole records and sort them by one field, which a record names through KeyMember()
 * or, for a foreign type, through TTKeyMember. Add on a sorted container hands back a position in
 * key order that GetKeyAt takes, and the next Add may shift it. Bad positions are expected to
 * throw std::invalid_argument.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "core/tt_array.h"
#include "core/tt_key_array.h"
#include "core/tt_sort_array.h"

namespace ostrivane {
namespace {

// Takes the common base, so it serves the string sets and the record tables alike. The keys are
// copied into strings of their own and stay good when the container changes.
std::vector<std::string> KeysOf(const TTSortBase<std::string, std::string_view>& c) {
  std::vector<std::string> keys;
  for (int i = 0; i < c.GetCount(); ++i) keys.emplace_back(c.GetKeyAt(i));
  return keys;
}

// ---------------------------------------------------------------------------- TTArray

TEST(TTArray, EditsKeepOrderAndEveryBadIndexThrows) {
  TTArray<int, int> a;
  EXPECT_EQ(a.Add(1), 0);
  EXPECT_EQ(a.Add(3), 1);
  a.InsertAt(1, 2);
  a.InsertAt(4, 9, 2);  // beyond the end: extended with a default element first
  a.RemoveAt(3);
  EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{1, 2, 3, 9, 9}));  // the 0 went
  a.SetAt(0, 7);
  a[1] = 8;
  a.ElementAt(2) = 6;
  EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{7, 8, 6, 9, 9}));

  EXPECT_THROW(a.GetAt(-1), std::invalid_argument);
  EXPECT_THROW(a.GetAt(5), std::invalid_argument);
  EXPECT_THROW(a[5], std::invalid_argument);
  EXPECT_THROW(a.ElementAt(-1), std::invalid_argument);
  EXPECT_THROW(a.SetAt(5, 0), std::invalid_argument);
  EXPECT_THROW(a.InsertAt(-1, 0), std::invalid_argument);
  EXPECT_THROW(a.RemoveAt(4, 2), std::invalid_argument);
  EXPECT_THROW(a.RemoveAt(-1), std::invalid_argument);
  EXPECT_THROW(a.SetSize(-1), std::invalid_argument);
  EXPECT_EQ(a.GetSize(), 5);
}

TEST(TTArray, GrowsByTheStepOrByAnEighthBetween4And1024) {
  // With step 0 the growth is an eighth of the size within 4 and 1024: 64 / 8 = 8 gives 72, and
  // 16000 / 8 = 2000 is cut to 1024, giving 17024. A set step is added instead, 100 + 100 = 200,
  // unless the request is larger, as 350 is.
  struct Case { int nGrowBy; int nSizeBefore; int nSizeAfter; int nCapacity; } cases[] = {
      {0, 0, 1, 4},            // at least 4
      {0, 64, 65, 72},         // one eighth of 64
      {0, 16000, 16001, 17024},  // at most 1024
      {0, 64, 100, 100},       // never less than requested
      {100, 0, 1, 100},
      {100, 100, 101, 200},
      {100, 100, 350, 350},
  };
  for (const auto& c : cases) {
    TTArray<int, int> a;
    a.SetSize(c.nSizeBefore, c.nGrowBy);
    // Growth by one goes through Add and larger growth through SetSize, so both ways are held to
    // the same rule.
    if (c.nSizeAfter == c.nSizeBefore + 1) {
      a.Add(0);
    } else {
      a.SetSize(c.nSizeAfter);
    }
    EXPECT_EQ(a.GetCapacity(), c.nCapacity) << c.nGrowBy << " " << c.nSizeBefore << "->" << c.nSizeAfter;
  }
}

TEST(TTArray, AddingItsOwnElementSurvivesReallocation) {
  TTArray<std::string> a;
  // The loop below fills the spare room, so the Add after it has to reallocate.
  a.Add(std::string(40, 'x'));  // longer than the small-string buffer
  while (a.GetSize() < a.GetCapacity()) a.Add("y");
  a.Add(a[0]);  // the buffer moves while the argument still points into it
  a.InsertAt(1, a[0]);
  EXPECT_EQ(a[a.GetUpperBound()], std::string(40, 'x'));
  EXPECT_EQ(a[1], std::string(40, 'x'));
}

TEST(TTArray, AssignmentCopiesNestedValuesAndTheGrowStep) {
  TTArray<TTArray<std::string>> src;
  src.SetGrowBy(7);
  src.SetSize(2);
  src[0].Add("one");
  src[1].Add("two");
  TTArray<TTArray<std::string>> dst;
  dst.Add(TTArray<std::string>());
  dst.Add(TTArray<std::string>());
  dst.Add(TTArray<std::string>());
  dst = src;
  // Changed after the copy: dst must own its inner strings, not share them.
  src[0][0] = "changed";
  EXPECT_EQ(dst.GetSize(), 2);
  EXPECT_EQ(dst.GetGrowBy(), 7);
  EXPECT_EQ(dst[0][0], "one");
  EXPECT_EQ(dst[1][0], "two");
  dst.RemoveAll();
  EXPECT_EQ(dst.GetCapacity(), 0);  // emptying releases the buffer
  EXPECT_EQ(dst.GetGrowBy(), 7);
}

// ------------------------------------------------------------------- sorted containers

TEST(TTSortBase, FindReturnsPositionOrInsertPosition) {
  // bInsertPos only matters for a missing key: -1 without it, else the place that keeps the order,
  // as 20 goes to 2 between 10 at 1 and 30 at 2.
  struct Case { std::vector<int> keys; int nKey; bool bInsertPos; int nResult; bool bFound; } cases[] = {
      {{}, 5, false, -1, false},
      {{}, 5, true, 0, false},
      {{-20, 10, 30}, 40, false, -1, false},  // beyond the last key
      {{-20, 10, 30}, 40, true, 3, false},
      {{-20, 10, 30}, -30, false, -1, false},  // before the first key (signed order)
      {{-20, 10, 30}, -30, true, 0, false},
      {{-20, 10, 30}, 20, true, 2, false},
      {{-20, 10, 30}, -20, false, 0, true},
      {{-20, 10, 30}, 30, true, 2, true},
      {{-20, 10, 30, 40}, 10, false, 1, true},
  };
  for (const auto& c : cases) {
    TTSortSingleArray<int, int> set;
    for (int k : c.keys) set.Add(k);
    // Starts with the wrong value, so a Find that leaves the flag alone fails the test.
    bool bFound = !c.bFound;
    EXPECT_EQ(set.Find(c.nKey, c.bInsertPos, &bFound), c.nResult) << c.nKey;
    EXPECT_EQ(bFound, c.bFound) << c.nKey;
    EXPECT_EQ(set.Find(c.nKey, c.bInsertPos, nullptr), c.nResult);
  }
}

TEST(TTSortSingleArray, AddKeepsKeysUniqueAndAscending) {
  TTSortSingleArray<int, int> set;
  for (int k : {5, -1, 9, 5, 0, -1}) set.Add(k);
  EXPECT_EQ(std::vector<int>(set.m_arKey.begin(), set.m_arKey.end()), (std::vector<int>{-1, 0, 5, 9}));
  bool bFound = false;
  EXPECT_EQ(set.Add(9, &bFound), 3);
  EXPECT_TRUE(bFound);
  // 7 goes in front of 9 and takes its position 3. The set then has five keys, which makes 5 the
  // first bad position.
  EXPECT_EQ(set.Add(7, &bFound), 3);
  EXPECT_FALSE(bFound);
  EXPECT_THROW(set.GetKeyAt(5), std::invalid_argument);
  EXPECT_THROW(set.GetKeyAt(-1), std::invalid_argument);
}

TEST(TTStrSortSingleArray, OrdersByTheirComparison) {
  const std::vector<std::string> input = {"_data", "Zeta", "alpha", "abc", "abcd"};
  TTStrSortSingleArrayI noCase;
  TTStrSortSingleArray exact;
  for (const auto& s : input) {
    noCase.Add(s);
    exact.Add(s);
  }
  // The place of "_" (0x5F) shows that letters fold to lower case: "a" is 0x61 and comes after it,
  // while "A" at 0x41 would come before. In the exact order "Z", 0x5A, comes first.
  EXPECT_EQ(KeysOf(noCase), (std::vector<std::string>{"_data", "abc", "abcd", "alpha", "Zeta"}));
  EXPECT_EQ(KeysOf(exact), (std::vector<std::string>{"Zeta", "_data", "abc", "abcd", "alpha"}));
}

TEST(TTStrSortSingleArrayI, AnEqualKeyReplacesTheStoredSpelling) {
  TTStrSortSingleArrayI set;
  set.Add("b:/x");
  set.Add("C:/work");
  bool bFound = false;
  EXPECT_EQ(set.Add("c:/Work", &bFound), 1);
  EXPECT_TRUE(bFound);
  EXPECT_EQ(KeysOf(set), (std::vector<std::string>{"b:/x", "c:/Work"}));

  TTStrSortSingleArray exact;
  exact.Add("C:/work");
  exact.Add("c:/Work", &bFound);
  EXPECT_FALSE(bFound);
  EXPECT_EQ(KeysOf(exact), (std::vector<std::string>{"C:/work", "c:/Work"}));
}

// Folding looks at single bytes: a byte 0x41-0x5A after a lead byte (a Shift-JIS trail
// byte, as in names brought over from Windows) folds too, and bytes from 0x80 compare
// by value.
TEST(TTStrSortSingleArrayI, FoldsEveryByteInAToZWhereverItStands) {
  // 0x41 + 0x20 = 0x61 folds. 0x40 and 0x60, or 0x89 and 0xA9, are as far apart but are no
  // letters. "z" before 0x80 needs unsigned bytes: as a signed char 0x80 would be negative.
  struct Case { const char* a; const char* b; int nSign; } cases[] = {
      {"\x83\x41.txt", "\x83\x61.TXT", 0},  // second byte of a double-byte character
      {"x\x88\x5A", "X\x88\x7A", 0},
      {"\x83\x40", "\x83\x60", -1},  // 0x40 and 0x60 are not letters
      {"\xC3\x89", "\xC3\xA9", -1},  // UTF-8 É and é stay apart
      {"z", "\x80", -1},
  };
  for (const auto& c : cases) {
    TTStrSortSingleArrayI set;
    const int nCmp = set.Compare(c.a, c.b);
    EXPECT_EQ((nCmp > 0) - (nCmp < 0), c.nSign) << c.a << " / " << c.b;
    set.Add(c.a);
    bool bFound = false;
    set.Add(c.b, &bFound);
    EXPECT_EQ(bFound, c.nSign == 0);
    EXPECT_EQ(set.GetCount(), c.nSign == 0 ? 1 : 2);
  }
}

// ------------------------------------------------------------------------ key tables

struct CTestFile {
  std::string m_strName;
  int m_nSize = 0;
  // A pointer to the member, so that the table can both read the key and fill it in when Add
  // creates a record.
  static constexpr auto KeyMember() { return &CTestFile::m_strName; }
};

// Holds tables of its own kind, as a scanned folder does.
struct CTestFolder {
  std::string m_strName;
  int m_nState = 0;
  TTStrKeyArray<CTestFile> m_subFiles;
  // CTestFolder is not complete here, so the table must be usable as a member with a record type
  // that is only declared.
  TTStrKeyArray<CTestFolder> m_subFolders;
  static constexpr auto KeyMember() { return &CTestFolder::m_strName; }
};

// A record that cannot name its key itself.
struct CForeignRecord {
  int m_nId = 0;
  std::string m_strText;
};
}  // namespace

// A specialization cannot stand inside the unnamed namespace, which is closed for it and opened
// again after, and it must come before the first table of CForeignRecord is used.
template <>
struct TTKeyMember<CForeignRecord> {
  static constexpr auto Get() { return &CForeignRecord::m_nId; }
};

namespace {

TEST(TTStrKeyArrayI, AnExistingRecordIsLeftUntouched) {
  TTStrKeyArrayI<CTestFile> files;
  files.GetAt(files.Add("README.txt")).m_nSize = 10;
  files.GetAt(files.Add("a.c")).m_nSize = 20;
  bool bFound = false;
  // Case aside, "a.c" sorts before "README.txt", hence position 1. Unlike the string set, the
  // table keeps the first spelling.
  const int nPos = files.Add("Readme.TXT", &bFound);
  EXPECT_TRUE(bFound);
  EXPECT_EQ(nPos, 1);
  EXPECT_EQ(files.GetCount(), 2);
  EXPECT_EQ(files.GetAt(nPos).m_strName, "README.txt");
  EXPECT_EQ(files.GetKeyAt(nPos), "README.txt");
  EXPECT_EQ(files.GetAt(nPos).m_nSize, 10);
}

TEST(TTStrKeyArray, ExactTableKeepsNamesThatDifferInCase) {
  TTStrKeyArray<CTestFile> files;
  bool bFound = true;
  files.Add("a.TXT", &bFound);
  EXPECT_FALSE(bFound);
  files.Add("A.txt", &bFound);
  EXPECT_FALSE(bFound);
  EXPECT_EQ(KeysOf(files), (std::vector<std::string>{"A.txt", "a.TXT"}));
  ASSERT_NE(files.Lookup("a.TXT"), nullptr);
  EXPECT_EQ(files.Lookup("a.TXT")->m_strName, "a.TXT");
  EXPECT_EQ(files.Lookup("a.txt"), nullptr);
}

TEST(TTKeyArray, BadPositionsThrow) {
  TTStrKeyArrayI<CTestFile> files;
  EXPECT_THROW(files.GetAt(0), std::invalid_argument);
  files.Add("x");
  files.Add("y");
  for (int n : {-1, files.GetCount()}) {
    EXPECT_THROW(files.GetAt(n), std::invalid_argument) << n;
    EXPECT_THROW(files.GetKeyAt(n), std::invalid_argument) << n;
  }
}

TEST(TTKeyArray, AssignmentCopiesRecordsIntoKeyOrder) {
  TTStrKeyArrayI<CTestFile> src;
  src.SetGrowBy(100);
  for (const char* name : {"delta", "Alpha", "charlie", "bravo"}) {
    // Add returns where the record went, so its size can be set at once; it is the length of the
    // name, which lets the copy be checked record by record.
    src.GetAt(src.Add(name)).m_nSize = static_cast<int>(std::string(name).size());
  }
  // Records stay where they were added; only the index is sorted.
  EXPECT_EQ(&src.GetAt(0), &src.GetAt(3) + 1);  // delta was added first, Alpha second

  TTStrKeyArrayI<CTestFile> dst;
  dst.Add("stale");
  dst = src;
  src.GetAt(0).m_nSize = 99;
  ASSERT_EQ(dst.GetCount(), 4);
  EXPECT_EQ(KeysOf(dst), (std::vector<std::string>{"Alpha", "bravo", "charlie", "delta"}));
  EXPECT_EQ(dst.GetGrowBy(), 100);
  for (int i = 0; i < dst.GetCount(); ++i) {
    EXPECT_EQ(&dst.GetAt(i), &dst.GetAt(0) + i) << i;  // storage order is key order
    EXPECT_EQ(dst.GetAt(i).m_nSize, static_cast<int>(dst.GetAt(i).m_strName.size()));
  }
  // The copy goes on working as a table.
  EXPECT_EQ(dst.Add("Charlie"), 2);
  EXPECT_EQ(dst.Add("echo"), 4);
  // "Charlie" was found at 2 and added nothing, so only "echo" raises the count from 4 to 5.
  EXPECT_EQ(dst.GetCount(), 5);

  dst.RemoveAll();
  EXPECT_EQ(dst.GetCount(), 0);
  EXPECT_EQ(dst.GetGrowBy(), 100);
  EXPECT_EQ(dst.Add("x"), 0);
}

TEST(TTKeyArray, IntegerKeysNamedByTraits) {
  TTKeyArray<int, int, CForeignRecord> table;
  for (int id : {30, -4, 12}) table.GetAt(table.Add(id)).m_strText = std::to_string(id);
  EXPECT_EQ(table.GetKeyAt(0), -4);
  EXPECT_EQ(table.GetAt(2).m_strText, "30");
  EXPECT_EQ(table.Find(12), 1);
}

// Growing a folder table moves sub-trees instead of copying them.
static_assert(std::is_nothrow_move_constructible_v<CTestFolder>);

TEST(TTKeyArray, RecursiveFolderTreeCopiesByValue) {
  CTestFolder root;
  // Enough sub-folders to move the storage several times while subtrees hang below.
  for (int i = 0; i < 40; ++i) {
    // sub refers into the table's storage and holds only until the next Add to root.m_subFolders,
    // which may move it; the Adds below go to sub's own tables.
    CTestFolder& sub = root.m_subFolders.GetAt(root.m_subFolders.Add("d" + std::to_string(i)));
    sub.m_nState = i;
    sub.m_subFiles.GetAt(sub.m_subFiles.Add("f.txt")).m_nSize = i;
    sub.m_subFolders.Add("deep");
  }
  CTestFolder* d7 = root.m_subFolders.Lookup("d7");
  ASSERT_NE(d7, nullptr);
  EXPECT_EQ(d7->m_nState, 7);
  EXPECT_EQ(d7->m_subFiles.GetAt(0).m_nSize, 7);
  ASSERT_EQ(d7->m_subFolders.GetCount(), 1);
  d7->m_subFolders.GetAt(0).m_subFiles.Add("leaf");

  CTestFolder copy = root;
  // Removes the leaf from the original after the copy, two levels down, where a shared sub-tree
  // would show.
  root.m_subFolders.Lookup("d7")->m_subFolders.GetAt(0).m_subFiles.RemoveAll();
  const CTestFolder* c7 = copy.m_subFolders.Lookup("d7");
  ASSERT_NE(c7, nullptr);
  EXPECT_EQ(c7->m_subFolders.GetAt(0).m_subFiles.GetKeyAt(0), "leaf");
  EXPECT_EQ(copy.m_subFolders.GetCount(), 40);
  EXPECT_EQ(copy.m_subFolders.GetKeyAt(0), "d0");
  EXPECT_EQ(copy.m_subFolders.GetKeyAt(1), "d1");
  // Names compare as text, so "d10" comes before "d2".
  EXPECT_EQ(copy.m_subFolders.GetKeyAt(2), "d10");
}

}  // namespace
}  // namespace ostrivane
