// osvlha, the archiver as a command: what a user types to look into, check and unpack a
// backup archive without the program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "unlha/archive_test_support.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/tree_builder.h"

namespace ostrivane::unlha {
namespace {

using ostrivane::test::CTempDir;
using ostrivane::test::RunProgram;

// Starts osvlha as a separate process and judges it by exit status, standard output and standard
// error. Tool finds it in the OSTRIVANE_BIN folder, or in the current one if that is not set. The
// first test takes one archive through a, l, t and x, where the later steps need the file that a
// made; the second covers a call without arguments and a file that is no archive.
std::string Tool() {
  const char* bin = std::getenv("OSTRIVANE_BIN");
  return std::string(bin ? bin : ".") + "/osvlha";
}

TEST(OsvlhaTool, PacksListsTestsAndUnpacks) {
  CTempDir temp;
  const std::string source = temp / "my files";
  ASSERT_EQ(mkdir(source.c_str(), 0755), 0);
  ostrivane::test::BuildTree(source, {{"a.txt", "alpha\n", 1600000000, 0}, {"写真/b.txt", "beta\n", 1600000000, 0}});
  const std::string archive = temp / "backup.lzh";
  const auto packed = RunProgram(Tool(), {"a", archive, source});
  ASSERT_EQ(packed.status, 0) << packed.err;

  const auto listed = RunProgram(Tool(), {"l", archive});
  EXPECT_EQ(listed.status, 0);
  EXPECT_NE(listed.out.find("写真/b.txt"), std::string::npos) << listed.out;
  // Two files and the folder 写真, which counts as an entry of its own.
  EXPECT_NE(listed.out.find("3 entries"), std::string::npos) << listed.out;

  const auto tested = RunProgram(Tool(), {"t", archive});
  EXPECT_EQ(tested.status, 0);
  EXPECT_NE(tested.out.find("3 entries tested"), std::string::npos) << tested.out;

  const std::string out = temp / "restored";
  ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
  const auto unpacked = RunProgram(Tool(), {"x", archive, out});
  ASSERT_EQ(unpacked.status, 0) << unpacked.err;
  // The trees match only if the contents land directly in the target, without a "my files" level
  // above them.
  EXPECT_EQ(ostrivane::test::DiffTrees(source, out), "");
}

TEST(OsvlhaTool, SaysWhatFailedAndExitsNonZero) {
  CTempDir temp;
  const auto usage = RunProgram(Tool(), {});
  // Status 2 is for a wrong call, while a command that was understood but failed gives 1, as
  // below.
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.err.find("usage"), std::string::npos);
  ostrivane::test::WriteFileBytes(temp / "junk.lzh", "not an archive");
  const auto junk = RunProgram(Tool(), {"t", temp / "junk.lzh"});
  EXPECT_EQ(junk.status, 1);
  EXPECT_NE(junk.err.find("junk.lzh"), std::string::npos) << junk.err;
}

}  // namespace
}  // namespace ostrivane::unlha
