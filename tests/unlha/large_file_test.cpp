// Large files: a 100 MiB file, and one past 4 GiB, which needs the header's 64-bit size
// extension. They take long, so they run only with OSTRIVANE_SLOW_TESTS=1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <random>

#include "unlha/archive_test_support.h"
#include "support/temp_dir.h"
#include "unlha/archive_reader.h"

namespace ostrivane::unlha {
namespace {

using ostrivane::test::CTempDir;
using test::Quoted;
using test::RunLine;

// Packs a source folder with an "a" line, unpacks it with an "e" line and compares what comes back
// with what was written. Both tests build their input under a CTempDir and go through Pack, which
// returns the archive path for the next step. The 4 GiB test also reads the entries with
// CArchiveReader, so the recorded size is checked apart from the unpacked file. The macro stands
// first in each test, because GTEST_SKIP returns from the enclosing function before any data is
// made.
#define SKIP_UNLESS_SLOW()                                                         \
  if (!std::getenv("OSTRIVANE_SLOW_TESTS")) GTEST_SKIP() << "a slow test: set OSTRIVANE_SLOW_TESTS=1"

std::string Pack(const CTempDir& temp, const std::string& source) {
  const std::string archive = temp / "big.lzh";
  const auto result = RunLine("a -rxad " + Quoted(archive) + " " + Quoted(source + "/") + " *.*");
  // EXPECT and not ASSERT: the fatal form returns without a value, which does not compile in a
  // function that returns a string.
  EXPECT_EQ(result.code, 0) << result.out;
  return archive;
}

TEST(LargeFiles, A100MiBFileOfMixedDataComesBack) {
  SKIP_UNLESS_SLOW();
  CTempDir temp;
  const std::string source = temp / "src";
  ASSERT_EQ(mkdir(source.c_str(), 0755), 0);
  std::string data;
  std::mt19937 random(3);
  while (data.size() < (100u << 20)) {
    if (random() % 2) {
      for (int i = 0; i < 4096; ++i) data.push_back(static_cast<char>(random()));
    } else {
      data += "a line of text that repeats with a number " + std::to_string(random() % 1000) + "\n";
    }
  }
  // The last piece, 4096 bytes or a text line, can run past 104857600 bytes, so the excess is cut
  // off.
  data.resize(100u << 20);
  ostrivane::test::WriteFileBytes(source + "/big.dat", data);
  const std::string archive = Pack(temp, source);
  const std::string out = temp / "out";
  ASSERT_EQ(RunLine("e -rxam " + Quoted(archive) + " " + Quoted(out + "/")).code, 0);
  // Compared with == inside EXPECT_TRUE, so that a mismatch does not print two 100 MiB strings.
  EXPECT_TRUE(ostrivane::test::ReadFileBytes(out + "/big.dat") == data);
}

TEST(LargeFiles, AFileOf4GiBAndMoreKeepsItsSize) {
  SKIP_UNLESS_SLOW();
  CTempDir temp;
  const std::string source = temp / "src";
  ASSERT_EQ(mkdir(source.c_str(), 0755), 0);
  // off_t{4} widens before the shift, which would overflow an int. The sum is 4294979641, so a
  // size cut to 32 bits would read as 12345.
  const off_t size = (off_t{4} << 30) + 12345;
  const int fd = open((source + "/huge.bin").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, size), 0);  // zeros, with a few marks
  // The marks sit at the start, at the first offset that needs more than 32 bits, and on the last
  // five bytes.
  for (off_t at : {off_t{0}, off_t{1} << 32, size - 5}) ASSERT_EQ(pwrite(fd, "MARK!", 5, at), 5);
  close(fd);
  ostrivane::test::WriteFileBytes(source + "/after.txt", "the entry after the big one\n");
  const std::string archive = Pack(temp, source);

  CArchiveReader reader;
  CArchiverError error;
  ASSERT_TRUE(reader.Open(archive, error));
  CArchiveEntry entry;
  ASSERT_TRUE(reader.Next(entry, error));
  ASSERT_TRUE(reader.Next(entry, error));  // "after.txt" comes first in name order
  EXPECT_EQ(entry.m_meta.m_strPath, "huge.bin");
  EXPECT_EQ(entry.m_nOriginal, static_cast<uint64_t>(size));

  const std::string out = temp / "out";
  ASSERT_EQ(RunLine("e -rxam " + Quoted(archive) + " " + Quoted(out + "/")).code, 0);
  struct stat st {};
  ASSERT_EQ(stat((out + "/huge.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, size);
  const int in = open((out + "/huge.bin").c_str(), O_RDONLY);
  // The sixth byte stays zero and ends the string after five bytes are read.
  char mark[6] = {};
  EXPECT_EQ(pread(in, mark, 5, off_t{1} << 32), 5);
  EXPECT_STREQ(mark, "MARK!");
  close(in);
  EXPECT_EQ(ostrivane::test::ReadFileBytes(out + "/after.txt"), "the entry after the big one\n");
}

}  // namespace
}  // namespace ostrivane::unlha
