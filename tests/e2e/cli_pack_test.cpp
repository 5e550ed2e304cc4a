// ostrivane-cli run with compression on: the destination holds one archive that an
// independent LZH reader accepts and that unpacks to the source, renewed by the next
// run, deleted when the source empties, left alone by a test run, and holding the
// generation folders when generations are kept too.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>

#include <string>
#include <vector>

#include "core/lexical_path.h"
#include "platform/file_ops.h"
#include "support/cli_workspace.h"
#include "support/tree_builder.h"

namespace ostrivane {
namespace {

using test::CCliWorkspace;
using test::CProgramResult;
using test::CTreeRow;
using test::DiffRows;
using test::DiffTrees;
using test::ReadFileBytes;
using test::ReadTree;
using test::RunProgram;
using test::WriteFileBytes;

constexpr char kLha[] = "/usr/bin/lha";
// The archive keeps times in whole seconds: a change is given a later time of its own.
constexpr std::time_t kT1 = 1100000000;
constexpr std::time_t kT2 = 1200000000;
constexpr std::time_t kT3 = 1300000000;

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const CTreeRow& row : ReadTree(folder)) names.push_back(row.path);
  return names;
}

class CliPackTest : public ::testing::Test, public CCliWorkspace {
 protected:
  CliPackTest() {
    ::mkdir(m_src.c_str(), 0755);
    ::mkdir(m_dst.c_str(), 0755);
    test::BuildTree(m_src, {{"a.txt", "alpha", kT1}, {"sub dir/b c.txt", "bravo", kT1}, {"sub dir/deep/c.txt", "charlie", kT1}});
  }

  void Document(std::vector<std::string> fields) const {
    fields.insert(fields.end(), {"m_bPack=1", "m_strPacName=pac", "m_bAskPacName=0", "m_bDelDst=1"});
    MakeDocument(m_src, m_dst, fields);
  }

  CProgramResult RunOk(std::vector<std::string> options = {}) const {
    options.insert(options.end(), {"--yes", "--quiet"});
    CProgramResult result = CCliWorkspace::Run(options);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    return result;
  }

  // The archive unpacked with the program's own archiver into a fresh folder.
  std::string Unpacked(const std::string& name) const {
    const std::string into = m_dir / name;
    const CProgramResult result =
        RunProgram(ParentPath(test::CliProgramPath()) + "/osvlha", {"x", m_archive, into + "/"});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    return into;
  }

  std::string m_archive = m_dst + "/pac.LZH";
};

TEST_F(CliPackTest, RunsKeepOneArchiveThatFollowsTheSource) {
  Document({});
  RunOk();
  EXPECT_EQ(Names(m_dst), std::vector<std::string>{"pac.LZH"});
  if (::access(kLha, X_OK) == 0) {
    const CProgramResult tested = RunProgram(kLha, {"-t", m_archive});
    EXPECT_EQ(tested.status, 0) << tested.out << tested.err;
  }
  EXPECT_EQ(DiffTrees(m_src, Unpacked("first"), false), "");

  test::BuildTree(m_src, {{"a.txt", "alpha changed", kT2}});
  ASSERT_EQ(::unlink((m_src + "/sub dir/deep/c.txt").c_str()), 0);
  RunOk();
  EXPECT_EQ(Names(m_dst), std::vector<std::string>{"pac.LZH"});
  EXPECT_EQ(DiffTrees(m_src, Unpacked("second"), false), "");

  // A test run unpacks the archive to compare against, and never packs.
  test::BuildTree(m_src, {{"a.txt", "not packed", kT3}});
  const std::string before = ReadFileBytes(m_archive);
  RunOk({"--test"});
  EXPECT_EQ(ReadFileBytes(m_archive), before);
}

// A source that has become empty (a missing disk, an unmounted share) must not empty
// the backup: the deletions of the pass are withheld, so the archive still holds
// everything it held, and the run says why.
TEST_F(CliPackTest, AnEmptiedSourceKeepsTheArchiveWhole) {
  Document({});
  RunOk();
  ASSERT_EQ(Names(m_dst), std::vector<std::string>{"pac.LZH"});
  const std::vector<std::string> packed = Names(Unpacked("before"));
  ASSERT_TRUE(RemoveTreeSilently(m_src));
  ASSERT_EQ(::mkdir(m_src.c_str(), 0755), 0);
  CCliWorkspace::Run({"--yes", "--quiet", "--on-error=skip"});
  EXPECT_EQ(Names(m_dst), std::vector<std::string>{"pac.LZH"});
  EXPECT_EQ(Names(Unpacked("after")), packed);
}

TEST_F(CliPackTest, WithGenerationsTheArchiveHoldsTheGenerationFolders) {
  Document({"m_bDiff=1"});
  RunOk();
  test::BuildTree(m_src, {{"a.txt", "alpha 2", kT2}});
  RunOk();
  EXPECT_EQ(Names(m_dst), std::vector<std::string>{"pac.LZH"});
  const std::vector<std::string> names = Names(Unpacked("store"));
  bool first = false, second = false;
  for (const std::string& name : names) {
    first |= name.rfind("DIFF000/", 0) == 0;
    second |= name.rfind("DIFF001/", 0) == 0;
  }
  EXPECT_TRUE(first && second) << ::testing::PrintToString(names);
}

// Three items packed into the list's archive: the first item's destination holds that
// one archive, which holds the three item archives, each of them its item's source;
// the other destinations receive nothing.
TEST_F(CliPackTest, TheWholeListArchiveHoldsEveryItemsArchiveInTheFirstDestination) {
  const std::vector<std::string> whole = {"m_bPack=1", "m_bAskPacName=0", "m_bPackAll=1", "m_strPacAllName=all"};
  std::vector<std::string> fields = whole;
  fields.push_back("m_strPacName=a");
  MakeDocument(m_src, m_dst, fields);
  for (const char* name : {"b", "c"}) {
    const std::string src = m_dir / (std::string("src_") + name), dst = m_dir / (std::string("dst_") + name);
    ::mkdir(src.c_str(), 0755);
    ::mkdir(dst.c_str(), 0755);
    test::BuildTree(src, {{std::string(name) + ".txt", name, kT1}});
    std::vector<std::string> add = {"add", m_doc, "--src", src, "--dst", dst, "--set", std::string("m_strPacName=") + name};
    for (const std::string& field : whole) add.insert(add.end(), {"--set", field});
    ASSERT_EQ(Cli(add).status, 0);
  }
  RunOk();
  EXPECT_EQ(Names(m_dst), std::vector<std::string>{"all.LZH"});
  EXPECT_TRUE(Names(m_dir / "dst_b").empty());
  EXPECT_TRUE(Names(m_dir / "dst_c").empty());
  m_archive = m_dst + "/all.LZH";
  const std::string list = Unpacked("list");
  EXPECT_EQ(Names(list), (std::vector<std::string>{"a.LZH", "b.LZH", "c.LZH"}));
  const std::string sources[] = {m_src, m_dir / "src_b", m_dir / "src_c"};
  const char* archives[] = {"a.LZH", "b.LZH", "c.LZH"};
  for (size_t i = 0; i < 3; ++i) {
    m_archive = list + "/" + archives[i];
    EXPECT_EQ(DiffTrees(sources[i], Unpacked(std::string("item_") + archives[i]), false), "") << archives[i];
  }
}

// A run killed while it copies the new archive into place: the copy goes under an aside
// name and takes the archive's name in one step when complete, so the old archive stays
// whole; the next run renews it and removes the unfinished copy.
TEST_F(CliPackTest, ARunKilledWhilePackingLeavesTheOldArchiveWhole) {
  Document({});
  RunOk();
  const std::string before = ReadFileBytes(m_archive);
  // Enough incompressible data that copying the new archive into place takes a while.
  std::string noise(48u << 20, '\0');
  uint32_t state = 12345;
  for (char& c : noise) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  test::BuildTree(m_src, {{"noise.bin", noise, kT2}});
  {
    // A killed run cannot remove its work folders: they go into the test's own tree.
    const std::string temp = m_dir / "tmp";
    ASSERT_EQ(::mkdir(temp.c_str(), 0700), 0);
    test::CRunningProgram run(test::CliProgramPath(), {"run", m_doc, "--yes", "--progress"},
                              {{"OSTRIVANE_HOME", m_home}, {"TMPDIR", temp}});
    ASSERT_TRUE(run.WaitForErr("圧縮ファイルコピー中...")) << "the run never placed its archive";
    // Killed once the copy into the destination has begun.
    const std::string aside = m_dst + "/B0#@_pac.LZH";
    struct stat info {};
    for (int polls = 0; polls < 600000; ++polls) {
      if (::stat(aside.c_str(), &info) == 0 && info.st_size > 0) break;
      ::usleep(100);
    }
    // Stopped first, so that the size seen below is the size at the kill even on a
    // loaded machine, where the kill could otherwise arrive only after the copy.
    run.Signal(SIGSTOP);
    const bool copying = ::stat(aside.c_str(), &info) == 0;
    run.Signal(SIGKILL);
    EXPECT_EQ(run.Finish().status, 128 + SIGKILL);
    ASSERT_TRUE(copying) << "the kill did not come during the copy";
    ASSERT_LT(static_cast<size_t>(info.st_size), noise.size()) << "the kill came after the copy";
  }
  EXPECT_EQ(ReadFileBytes(m_archive), before);
  RunOk();
  EXPECT_EQ(Names(m_dst), std::vector<std::string>{"pac.LZH"});
  EXPECT_EQ(DiffTrees(m_src, Unpacked("renewed"), false), "");
}

}  // namespace
}  // namespace ostrivane
