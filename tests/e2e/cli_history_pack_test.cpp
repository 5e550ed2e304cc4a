// ostrivane-cli generations and restore on items that keep their generations inside an
// LZH archive, alone or inside the whole list's archive: the archive is unpacked into a
// work folder of the command's own and only read, and that folder is gone afterwards,
// whether the command succeeded or was refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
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
using test::ReadFileBytes;
using test::ReadTree;
using test::WriteFileBytes;

// The archive keeps whole seconds: every state of the source gets a time of its own.
constexpr std::time_t kT1 = 1100000000;
constexpr std::time_t kT2 = 1200000000;
constexpr std::time_t kT3 = 1300000000;

struct CFileState {
  std::string bytes;
  struct stat info {};
};

CFileState StateOf(const std::string& path) {
  CFileState state{ReadFileBytes(path)};
  EXPECT_EQ(::stat(path.c_str(), &state.info), 0) << path;
  return state;
}

void ExpectUnchanged(const CFileState& before, const std::string& path) {
  const CFileState after = StateOf(path);
  EXPECT_EQ(after.bytes, before.bytes) << path;
  EXPECT_EQ(after.info.st_mtim.tv_sec, before.info.st_mtim.tv_sec) << path;
  EXPECT_EQ(after.info.st_mtim.tv_nsec, before.info.st_mtim.tv_nsec) << path;
  EXPECT_EQ(after.info.st_ino, before.info.st_ino) << path;
}

class CliHistoryPackTest : public ::testing::Test, public CCliWorkspace {
 protected:
  CliHistoryPackTest() {
    ::mkdir(m_work.c_str(), 0755);
    ::mkdir(m_into.c_str(), 0755);
  }

  // The fields of an item that keeps generations in the archive name, its work folders
  // in m_work, where the test can see what is left behind.
  std::vector<std::string> PackedFields(const std::string& name) const {
    return {"m_bDiff=1",         "m_bPack=1",      "m_strPacName=" + name, "m_bAskPacName=0", "m_bDelDst=1",
            "m_nDiffWorkKind=3", "m_strDiffWorkDir=" + m_work, "m_nPackWorkKind=3", "m_strPackWorkDir=" + m_work};
  }

  void RunOk() const {
    const CProgramResult result = CCliWorkspace::Run({"--yes", "--quiet"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
  }

  // Three runs: the source after each is kept in m_states.
  void ThreeRuns() {
    test::BuildTree(m_src, {{"a.txt", "a1", kT1}, {"sub/b.txt", "b1", kT1}});
    RunOk();
    m_states.push_back(ReadTree(m_src));
    test::BuildTree(m_src, {{"a.txt", "a2", kT2}, {"c.txt", "c2", kT2}});
    RunOk();
    m_states.push_back(ReadTree(m_src));
    ASSERT_EQ(::unlink((m_src + "/sub/b.txt").c_str()), 0);
    test::BuildTree(m_src, {{"c.txt", "c3", kT3}});
    RunOk();
    m_states.push_back(ReadTree(m_src));
  }

  void ExpectNoWorkLeft(const std::string& when) const {
    EXPECT_EQ(DiffRows(ReadTree(m_work), {}), "") << when;
  }

  const std::string m_work = m_dir / "work";
  const std::string m_into = m_dir / "into";
  std::vector<std::vector<CTreeRow>> m_states;
};

TEST_F(CliHistoryPackTest, GenerationsOfAPackedItemAreListedAndRestoredFromItsArchive) {
  MakeDocument(m_src, m_dst, PackedFields("pac"));
  ThreeRuns();
  const std::string archive = m_dst + "/pac.LZH";
  const CFileState before = StateOf(archive);

  const CProgramResult listed = Cli({"generations", m_doc, "1"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.err, "");
  std::vector<std::string> numbers;
  for (size_t at = 0; at < listed.out.size(); at = listed.out.find('\n', at) + 1) {
    numbers.push_back(listed.out.substr(at, listed.out.find('\t', at) - at));
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"000", "001", "002"})) << listed.out;
  ExpectNoWorkLeft("after generations");

  for (int generation = 0; generation < 3; ++generation) {
    SCOPED_TRACE(generation);
    test::CTempDir into;
    const CProgramResult restored = Cli({"restore", m_doc, "1", std::to_string(generation), into.Path()});
    ASSERT_EQ(restored.status, 0) << restored.err;
    EXPECT_EQ(restored.out, "復元は正常に完了しました\n");
    EXPECT_EQ(DiffRows(ReadTree(into.Path()), m_states[generation]), "");
    ExpectNoWorkLeft("after restore");
  }
  ExpectUnchanged(before, archive);
  EXPECT_EQ(DiffRows(ReadTree(m_dst), {{"pac.LZH", before.bytes}}, false), "");
}

TEST_F(CliHistoryPackTest, AnItemInsideTheWholeListArchiveIsRestoredFromIt) {
  // The first item packs the list; the second keeps its generations in its own archive,
  // which lives inside the list's archive in the first item's destination.
  const std::string src2 = m_dir / "src2", dst2 = m_dir / "dst2";
  ::mkdir(src2.c_str(), 0755);
  ::mkdir(dst2.c_str(), 0755);
  test::BuildTree(src2, {{"one.txt", "first", kT1}});
  MakeDocument(m_src, m_dst, {"m_bPack=1", "m_strPacName=first", "m_bAskPacName=0", "m_bPackAll=1",
                              "m_strPacAllName=all"});
  std::vector<std::string> add = {"add", m_doc, "--src", src2, "--dst", dst2};
  for (const std::string& field : PackedFields("second")) add.insert(add.end(), {"--set", field});
  add.insert(add.end(), {"--set", "m_bPackAll=1", "--set", "m_strPacAllName=ignored"});
  ASSERT_EQ(Cli(add).status, 0);
  test::BuildTree(m_src, {{"x.txt", "x", kT1}});
  RunOk();
  const std::vector<CTreeRow> first = ReadTree(src2);
  test::BuildTree(src2, {{"one.txt", "second", kT2}, {"two.txt", "2", kT2}});
  RunOk();
  ASSERT_EQ(DiffRows(ReadTree(m_dst), {{"all.LZH", ReadFileBytes(m_dst + "/all.LZH")}}, false), "");
  ASSERT_EQ(DiffRows(ReadTree(dst2), {}), "");
  const CFileState before = StateOf(m_dst + "/all.LZH");

  const CProgramResult listed = Cli({"generations", m_doc, "2"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 2) << listed.out;
  const CProgramResult restored = Cli({"restore", m_doc, "2", "0", m_into});
  ASSERT_EQ(restored.status, 0) << restored.err;
  EXPECT_EQ(DiffRows(ReadTree(m_into), first), "");
  ExpectUnchanged(before, m_dst + "/all.LZH");
  ExpectNoWorkLeft("after the whole-list restore");

  // Without the list's archive the item's own is not there either: the note names the
  // one that is missing.
  ASSERT_EQ(::rename((m_dst + "/all.LZH").c_str(), (m_dir / "elsewhere.LZH").c_str()), 0);
  const CProgramResult none = Cli({"generations", m_doc, "2"});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "");
  EXPECT_NE(none.err.find("there is no archive " + m_dst + "/all.LZH\n"), std::string::npos) << none.err;
  ExpectNoWorkLeft("without the whole-list archive");
}

TEST_F(CliHistoryPackTest, AnArchiveThatCannotBeReadIsRefusedAndLeavesNothingBehind) {
  MakeDocument(m_src, m_dst, PackedFields("pac"));
  test::BuildTree(m_src, {{"a.txt", "a1", kT1}});
  RunOk();
  const std::string archive = m_dst + "/pac.LZH";
  std::string bytes = ReadFileBytes(archive);
  ASSERT_GT(bytes.size(), 40u);
  bytes[bytes.size() / 2] ^= 0x5a;  // the data no longer matches its CRC
  WriteFileBytes(archive, bytes);
  const CFileState before = StateOf(archive);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"generations", m_doc, "1"},
                                               std::vector<std::string>{"restore", m_doc, "1", "0", m_into}}) {
    SCOPED_TRACE(args[0]);
    const CProgramResult result = Cli(args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("解凍処理に失敗\nUNLHA32.DLL ｴﾗｰ["), std::string::npos) << result.err;
    ExpectNoWorkLeft(args[0]);
  }
  ExpectUnchanged(before, archive);
  EXPECT_EQ(DiffRows(ReadTree(m_into), {}), "");
}

TEST_F(CliHistoryPackTest, WithoutTheArchiveThereIsNothingToList) {
  // As on a later day with a dated name: the name the pattern gives today is not there.
  MakeDocument(m_src, m_dst, PackedFields("pac"));
  const CProgramResult listed = Cli({"generations", m_doc, "1"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.out, "");
  EXPECT_NE(listed.err.find("there is no archive " + m_dst + "/pac.LZH"), std::string::npos) << listed.err;
  const CProgramResult restored = Cli({"restore", m_doc, "1", "0", m_into});
  EXPECT_EQ(restored.status, 2);
  EXPECT_NE(restored.err.find("item 1 has no generation 0"), std::string::npos) << restored.err;
  ExpectNoWorkLeft("without an archive");
  EXPECT_EQ(DiffRows(ReadTree(m_dst), {}), "");
}

}  // namespace
}  // namespace ostrivane
