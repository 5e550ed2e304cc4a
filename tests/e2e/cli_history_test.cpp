// ostrivane-cli generations and restore on a generation store laid out on disk as the
// program (or a Windows installation) leaves it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/cli_workspace.h"
#include "support/tree_builder.h"

namespace ostrivane {
namespace {

using test::CCliWorkspace;
using test::CProgramResult;
using test::CTreeRow;
using test::DiffRows;
using test::ReadTree;
using test::WriteFileBytes;

// Checks `generations` and `restore` on a store of three DIFF folders that the fixture writes
// itself, without running a backup. The constructor makes the document and then the store in
// m_dst, where each generation has a FILE tree and a DELETE.DAT. Restoring number n is expected to
// apply generations 0 to n in turn, deletions before files. Several tests read m_dst before and
// after the commands, so that a write into the store shows. The last two change this start first,
// one in the document and one in a DELETE.DAT.
constexpr std::time_t kT1 = 1100000000;
constexpr std::time_t kT2 = 1200000000;

class CliHistoryTest : public ::testing::Test, public CCliWorkspace {
 protected:
  CliHistoryTest() {
    // m_bDiff=1 is needed for item 1 to be accepted by both commands; a test below sets it to 0
    // and expects a refusal.
    MakeDocument(m_src, m_dst, {"m_bDiff=1", "m_bDelDst=1"});
    // Three generations, written out of order; the second one in the form a Windows
    // installation writes (CP932, "\" between names).
    Generation(2, {{"c.txt", "c2", kT2}, {"sub", "now a file", kT2}},
               "[DELETEFILE]\r\nSize=1\r\nDelFile0=sub\r\n[NOTE]\r\nDATE=01/03/2005 10:00:00\r\n"
               "NOTE=\"third\\x0Aline\"\r\n");
    // Here sub is a folder, while generation 2 stores a file of that name. That is why generation
    // 2 lists sub as deleted: the folder has to go before the file can take its place.
    Generation(0, {{"a.txt", "a0", kT1}, {"sub/b.txt", "b0", kT1}, {"sub/old.txt", "o0", kT1}},
               "[DELETEFILE]\r\nSize=0\r\n[NOTE]\r\nDATE=01/01/2005 10:00:00\r\nNOTE=first\r\n");
    Generation(1, {{"a.txt", "a1", kT2}},
               "[DELETEFILE]\r\nSize=1\r\nDelFile0=sub\\old.txt\r\n[NOTE]\r\nDATE=01/02/2005 10:00:00\r\n"
               "NOTE=\x93\xf1\x89\xf1\x96\xda\r\n");
    ::mkdir(m_into.c_str(), 0755);
  }

  // Makes the folders from the top down, because mkdir creates one level at a time. The index is
  // written byte for byte as given, CP932 text included.
  void Generation(int number, const std::vector<CTreeRow>& files, const std::string& index) const {
    char name[16];
    // Three digits with leading zeros: 2 gives "DIFF002".
    std::snprintf(name, sizeof name, "DIFF%03d", number);
    const std::string folder = m_dst + "/" + name;
    ::mkdir(folder.c_str(), 0755);
    ::mkdir((folder + "/FILE").c_str(), 0755);
    test::BuildTree(folder + "/FILE", files);
    WriteFileBytes(folder + "/DELETE.DAT", index);
  }

  // Initialized before the constructor's body runs, which creates the folder. m_dir belongs to the
  // base and is ready by then.
  const std::string m_into = m_dir / "into";
};

TEST_F(CliHistoryTest, GenerationsAreListedByNumberWithDateAndComment) {
  const std::vector<CTreeRow> before = ReadTree(m_dst, true);
  const CProgramResult listed = Cli({"generations", m_doc, "1"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  // The index has month/day/year, the listing year/month/day: 01/02/2005 becomes 2005/01/02. The
  // CP932 note comes out as UTF-8. The quotes around the third note are dropped, but its \x0A
  // stays as four characters, which keeps each generation on one line.
  EXPECT_EQ(listed.out,
            "000\t2005/01/01 10:00:00\tfirst\n"
            "001\t2005/01/02 10:00:00\t二回目\n"
            "002\t2005/01/03 10:00:00\tthird\\x0Aline\n");
  EXPECT_EQ(DiffRows(ReadTree(m_dst, true), before), "") << "listing writes nothing";
}

TEST_F(CliHistoryTest, RestoreAppliesTheGenerationsUpToTheChosenOne) {
  struct CCase {
    const char* generation;
    std::vector<CTreeRow> expected;
  };
  const CCase cases[] = {
      {"0", {{"a.txt", "a0", kT1}, {"sub/b.txt", "b0", kT1}, {"sub/old.txt", "o0", kT1}, {"mine.txt", "m"}}},
      {"001", {{"a.txt", "a1", kT2}, {"sub/b.txt", "b0", kT1}, {"mine.txt", "m"}}},
      {"2", {{"a.txt", "a1", kT2}, {"c.txt", "c2", kT2}, {"sub", "now a file", kT2}, {"mine.txt", "m"}}},
  };
  const std::vector<CTreeRow> before = ReadTree(m_dst, true);
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.generation);
    // A fresh folder for each case, so files from one restore cannot pass for those of the next.
    test::CTempDir into;
    test::BuildTree(into.Path(), {{"mine.txt", "m"}});
    const CProgramResult restored = Cli({"restore", m_doc, "1", c.generation, into.Path()});
    ASSERT_EQ(restored.status, 0) << restored.err;
    EXPECT_EQ(restored.out, "復元は正常に完了しました\n");
    EXPECT_EQ(DiffRows(ReadTree(into.Path()), c.expected), "");
  }
  EXPECT_EQ(DiffRows(ReadTree(m_dst, true), before), "") << "restoring writes nothing into the store";
}

TEST_F(CliHistoryTest, RefusalsExitWithTheReason) {
  // Lets the comparison at the end show that no refused restore touched the target folder.
  WriteFileBytes(m_into + "/mine.txt", "m");
  struct CCase {
    std::vector<std::string> args;
    const char* reason;
  };
  const std::string missing = m_dir / "missing";
  // The argument counts leave out the command's own name. m_doc is refused as a target because it
  // is a file, and a target is refused both when it is the store and when it lies deeper inside
  // it.
  const CCase cases[] = {
      {{"generations", m_doc}, "generations: 2 arguments expected"},
      {{"restore", m_doc, "1", "0"}, "restore: 4 arguments expected"},
      {{"generations", m_doc, "2"}, "generations: there is no item 2 (the list has 1 item)"},
      {{"generations", m_doc, "x"}, "generations: there is no item x"},
      {{"restore", m_doc, "1", "1a", m_into}, "restore: '1a' is no generation number"},
      {{"restore", m_doc, "1", "5", m_into}, "restore: item 1 has no generation 5"},
      {{"restore", m_doc, "1", "1", missing}, "restore: 指定の復元先にはアクセスできません"},
      {{"restore", m_doc, "1", "1", m_doc}, "restore: 指定の復元先にはアクセスできません"},
      {{"restore", m_doc, "1", "1", m_dst}, "restore: 世代管理フォルダの中には復元できません"},
      {{"restore", m_doc, "1", "1", m_dst + "/DIFF000/FILE"}, "restore: 世代管理フォルダの中には復元できません"},
      {{"generations", m_dir / "nothing.qvn", "1"}, ""},
  };
  const std::vector<CTreeRow> store = ReadTree(m_dst, true);
  for (const CCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const CProgramResult result = Cli(c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
  }
  EXPECT_EQ(DiffRows(ReadTree(m_into), {{"mine.txt", "m"}}), "");
  EXPECT_EQ(DiffRows(ReadTree(m_dst, true), store), "");
}

TEST_F(CliHistoryTest, AnItemWithoutGenerationsIsRefused) {
  // Only the document changes. The DIFF folders are still on disk, so the refusal has to come from
  // the item's setting and not from an empty store.
  MakeDocument(m_src, m_dst, {"m_bDiff=0"});
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"generations", m_doc, "1"},
        std::vector<std::string>{"restore", m_doc, "1", "0", m_into}}) {
    const CProgramResult result = Cli(args);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("item 1 does not keep generations"), std::string::npos) << result.err;
  }
  EXPECT_EQ(DiffRows(ReadTree(m_into), {}), "");
}

TEST_F(CliHistoryTest, DamagedStoreIsRefusedWithItsMessage) {
  // An absolute path counts as damage. It sits in the middle generation, which a restore of 2 has
  // to pass through.
  WriteFileBytes(m_dst + "/DIFF001/DELETE.DAT", "[DELETEFILE]\r\nSize=1\r\nDelFile0=/etc/passwd\r\n");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"generations", m_doc, "1"},
                                               std::vector<std::string>{"restore", m_doc, "1", "2", m_into}}) {
    const CProgramResult result = Cli(args);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("世代管理情報が壊れています\n" + m_dst + "/DIFF001/DELETE.DAT\nDelFile0=/etc/passwd"),
              std::string::npos)
        << result.err;
  }
  // Generation 0 is intact, yet nothing of it may be written: the damage has to be found before
  // the restore starts copying.
  EXPECT_EQ(DiffRows(ReadTree(m_into), {}), "");
}

}  // namespace
}  // namespace ostrivane
