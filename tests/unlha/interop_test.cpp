// Archives written here open with the independent LZH readers of the system (lhasa's
// lha, libarchive's bsdtar), and archives written by another LZH writer (jlha, kept as
// small fixtures) unpack exactly here. A reader that is not installed skips its test.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "unlha/archive_test_support.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/tree_builder.h"
#include "unlha/name_codec.h"

namespace ostrivane::unlha {
namespace {

using ostrivane::test::BuildTree;
using ostrivane::test::CTempDir;
using ostrivane::test::CTreeRow;
using ostrivane::test::DiffRows;
using ostrivane::test::DiffTrees;
using ostrivane::test::ReadTree;
using ostrivane::test::RunProgram;
using test::Quoted;
using test::RunLine;


std::string RandomBytes(size_t size) {
  std::mt19937 random(11);
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(random());
  return out;
}

std::vector<CTreeRow> InteropTree() {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "row " + std::to_string(i * 7 % 113) + ": archive interoperability\n";
  return {
      {"text.txt", text, 1600000000, 0644},
      {"empty.txt", "", 1600000001, 0600},
      {"noise.bin", RandomBytes(200000), 1600000002, 0644},
      {"tools/run.sh", "#!/bin/sh\n", 1600000003, 0755},
      {"日本語/議事録 表ソ.txt", "本文\n", 1600000004, 0644},
      {"ünï/ëmoji 😀.txt", "outside CP932\n", 1600000005, 0644},
      {"nested/empty/folders/", "", 1600000006, 0755},
      {"links/text", "../text.txt", 0, S_IFLNK | 0777},
  };
}

// Packs the tree into temp/archive.lzh with the program's line.
std::string PackInteropTree(const CTempDir& temp, std::string& source) {
  source = temp / "source";
  mkdir(source.c_str(), 0755);
  BuildTree(source, InteropTree());
  const std::string archive = temp / "archive.lzh";
  const auto result = RunLine("a -rxad " + Quoted(archive) + " " + Quoted(source + "/") + " *.*");
  EXPECT_EQ(result.code, 0) << result.out;
  return archive;
}

// What lhasa gives back: names as they are stored (CP932 names in CP932, the others as
// they were: it converts no names), and links with the time of their making (it sets
// no link times), so theirs are not compared.
std::vector<CTreeRow> AsLhasaUnpacks(std::vector<CTreeRow> rows) {
  for (CTreeRow& row : rows) {
    std::string stored;
    uint32_t codePage = 0;
    if (EncodeStoredName(row.path, stored, codePage)) row.path = stored;
    if (S_ISLNK(row.mode)) row.mtime = 0;
  }
  return rows;
}

std::vector<CTreeRow> WithoutLinkTimes(std::vector<CTreeRow> rows) {
  for (CTreeRow& row : rows) {
    if (S_ISLNK(row.mode)) row.mtime = 0;
  }
  return rows;
}

TEST(Interop, LhasaTestsAndUnpacksWhatIsPackedHere) {
  const std::string lha = test::FindProgram("lha");
  if (lha.empty()) GTEST_SKIP() << "lha (lhasa) is not installed";
  CTempDir temp;
  std::string source;
  const std::string archive = PackInteropTree(temp, source);
  const auto tested = RunProgram(lha, {"-t", archive});
  EXPECT_EQ(tested.status, 0) << tested.out << tested.err;
  const std::string out = temp / "lha-out";
  ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
  const auto unpacked = RunProgram(lha, {"-xw=" + out, archive});
  ASSERT_EQ(unpacked.status, 0) << unpacked.out << unpacked.err;
  EXPECT_EQ(DiffRows(AsLhasaUnpacks(ReadTree(source)), WithoutLinkTimes(ReadTree(out))), "");
}

TEST(Interop, BsdtarListsAndUnpacksWhatIsPackedHere) {
  const std::string bsdtar = test::FindProgram("bsdtar");
  if (bsdtar.empty()) GTEST_SKIP() << "bsdtar (libarchive-tools) is not installed";
  CTempDir temp;
  std::string source;
  const std::string archive = PackInteropTree(temp, source);
  const std::map<std::string, std::string> utf8{{"LC_ALL", "C.UTF-8"}};
  const auto listed = RunProgram(bsdtar, {"-tf", archive}, utf8);
  ASSERT_EQ(listed.status, 0) << listed.err;
  std::vector<std::string> names;
  std::istringstream lines(listed.out);
  for (std::string line; std::getline(lines, line);) names.push_back(line);
  std::vector<std::string> expected;
  for (const CTreeRow& row : ReadTree(source)) expected.push_back(row.path);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, expected);

  const std::string out = temp / "bsdtar-out";
  ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
  const auto unpacked = RunProgram(bsdtar, {"-xpf", archive, "-C", out}, utf8);
  ASSERT_EQ(unpacked.status, 0) << unpacked.err;
  EXPECT_EQ(DiffTrees(source, out), "");
}

// The fixtures' tree, as jlha packed it (jlha cannot store Japanese names: it writes
// "?" for them, so the fixtures hold none).
std::vector<CTreeRow> FixtureTree(bool withTimes, const std::string& prefix) {
  std::string text;
  for (int i = 0; i < 400; ++i) text += "line " + std::to_string(i % 50) + ": the quick brown fox jumps over the lazy dog\n";
  std::string noise;
  uint32_t x = 1;
  for (int i = 0; i < 3000; ++i) {
    x = x * 1103515245u + 12345u;
    noise.push_back(static_cast<char>((x >> 16) & 0xFF));
  }
  const std::time_t when = withTimes ? 1614834367 : 0;  // 2021-03-04 05:06:07 UTC
  return {{prefix + "hello.txt", "Hello from another LZH writer.\n", when, 0},
          {prefix + "empty.txt", "", when, 0},
          {prefix + "sub/text.txt", text, when, 0},
          {prefix + "sub/noise.bin", noise, when, 0},
          {prefix + "sub/deeper/last.txt", "deep\n", when, 0}};
}

std::string FixturePath(const std::string& name) { return std::string(OSTRIVANE_UNLHA_FIXTURES) + "/" + name; }

TEST(Interop, ArchivesOfAnotherWriterUnpackExactly) {
  struct CFixture {
    const char* file;
    bool levelTwoTimes;  // levels 0 and 1 keep local times, read in the test's zone
    const char* prefix;
  };
  const CFixture fixtures[] = {{"jlha_h0_lh5.lzh", false, ""},
                               {"jlha_h1_lh6.lzh", false, ""},
                               {"jlha_h2_lh7.lzh", true, ""},
                               {"jlha_h2_lh5_folders.lzh", true, "tree/"}};
  for (const CFixture& fixture : fixtures) {
    CTempDir temp;
    const std::string out = temp / "out";
    const auto tested = RunLine("t " + Quoted(FixturePath(fixture.file)));
    EXPECT_EQ(tested.code, 0) << fixture.file << ": " << tested.out;
    const auto result = RunLine("e -rxam " + Quoted(FixturePath(fixture.file)) + " " + Quoted(out + "/"));
    ASSERT_EQ(result.code, 0) << fixture.file << ": " << result.out;
    std::vector<CTreeRow> got = ReadTree(out);
    // jlha keeps no permission bits: whatever the unpacking gave is not compared.
    for (CTreeRow& row : got) row.mode &= S_IFMT;
    std::vector<CTreeRow> expected = ostrivane::test::NormalizeRows(FixtureTree(fixture.levelTwoTimes, fixture.prefix));
    for (CTreeRow& row : expected) row.mode &= S_IFMT;
    EXPECT_EQ(DiffRows(expected, got, fixture.levelTwoTimes), "") << fixture.file;
  }
}

}  // namespace
}  // namespace ostrivane::unlha
