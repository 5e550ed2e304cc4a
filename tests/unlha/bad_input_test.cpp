// Damaged and hostile archives are refused with a non-zero code, and nothing is ever
// written outside the folder an archive is unpacked into.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "unlha/archive_test_support.h"
#include "support/temp_dir.h"
#include "support/tree_builder.h"
#include "unlha/crc16.h"
#include "unlha/unlha32.h"

namespace ostrivane::unlha {
namespace {

using ostrivane::test::CTempDir;
using ostrivane::test::DiffRows;
using ostrivane::test::ReadFileBytes;
using ostrivane::test::ReadTree;
using ostrivane::test::WriteFileBytes;
using test::FileEntry;
using test::FolderEntry;
using test::LinkEntry;
using test::Quoted;
using test::RunLine;
using test::StoredArchive;

// A packed archive of a few files, made by the archiver itself.
std::string GoodArchive(const CTempDir& temp) {
  // Only the archive's bytes are returned, so that tests can damage copies of them while the file
  // itself stays as it was packed.
  const std::string source = temp / "good-source";
  mkdir(source.c_str(), 0755);
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "some text to compress " + std::to_string(i) + "\n";
  ostrivane::test::BuildTree(source, {{"one.txt", text, 0, 0}, {"two/two.txt", text + text, 0, 0}});
  const std::string archive = temp / "good.lzh";
  // EXPECT is used because ASSERT returns without a value, which a function returning a string
  // does not allow.
  EXPECT_EQ(RunLine("a -rxad " + Quoted(archive) + " " + Quoted(source + "/") + " *.*").code, 0);
  return ReadFileBytes(archive);
}

// The code is the one that testing the archive must give; unpacking the same bytes only has to
// fail.
struct CBadCase {
  const char* name;
  std::string bytes;
  int code;
};

// Reads four bytes, lowest first, by starting at the highest: 78 56 34 12 gives 0x12, 0x1234,
// 0x123456 and then 0x12345678. The caller must make sure that at + 3 lies inside the bytes.
uint32_t Le32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

TEST(BadInput, DamagedArchivesAreRefused) {
  CTempDir temp;
  const std::string good = GoodArchive(temp);
  ASSERT_GT(good.size(), 200u);
  // Where the first entry's data starts and the second entry's header starts.
  const size_t firstData = static_cast<uint8_t>(good[0]) | (static_cast<uint8_t>(good[1]) << 8);
  // A level-2 header begins with its total size in two bytes and holds the packed size at offset
  // 7. With a header of 64 bytes and 1000 bytes of data, the second header starts at 64 + 1000 =
  // 1064.
  const size_t second = firstData + Le32(good, 7);
  // Each call damages a fresh copy, so a case holds exactly one change and its code can be tied to
  // it.
  auto flipped = [&](size_t at, uint8_t bits) {
    std::string bytes = good;
    bytes[at] = static_cast<char>(bytes[at] ^ bits);
    return bytes;
  };
  auto widened = [&](size_t header) {  // a packed size far past the end, the header CRC made good
    std::string bytes = good;
    // Offset 10 is the top byte of the packed size, so the size becomes at least 0x7F000000, about
    // 2.1 billion bytes.
    bytes[header + 10] = '\x7F';
    const size_t size = static_cast<uint8_t>(bytes[header]) | (static_cast<uint8_t>(bytes[header + 1]) << 8);
    // The header CRC is computed with its own field set to zero, so the field has to be cleared
    // first. Offsets 27 and 28 hold it only when the CRC extension comes first after the base
    // header.
    bytes[header + 27] = bytes[header + 28] = '\0';
    const uint16_t crc = UpdateCrc16(0, bytes.data() + header, size);
    // The low byte goes first. With a stale CRC the header itself would be refused, and the check
    // on the packed size would not be reached.
    bytes[header + 27] = static_cast<char>(crc);
    bytes[header + 28] = static_cast<char>(crc >> 8);
    return bytes;
  };
  const CBadCase cases[] = {
      // A first header that does not read is no archive at all.
      {"cut inside the first header", good.substr(0, 20), UNLHA_ERROR_NOT_ARCHIVE},
      {"a flipped bit in the first header", flipped(40, 0x01), UNLHA_ERROR_NOT_ARCHIVE},
      {"not an archive", "This is a plain text file, not an archive at all.\n", UNLHA_ERROR_NOT_ARCHIVE},
      {"an empty file", "", UNLHA_ERROR_NOT_ARCHIVE},
      // Later damage is a broken archive.
      {"cut inside the data", good.substr(0, firstData + 50), UNLHA_ERROR_BROKEN_ARCHIVE},
      {"cut inside the second header", good.substr(0, second + 20), UNLHA_ERROR_BROKEN_ARCHIVE},
      {"a flipped bit in the second header", flipped(second + 30, 0x04), UNLHA_ERROR_BROKEN_ARCHIVE},
      {"a packed size past the end", widened(second), UNLHA_ERROR_BROKEN_ARCHIVE},
      // Data that does not match its CRC.
      {"a flipped data bit", flipped(firstData + 40, 0x10), UNLHA_ERROR_DATA},
  };
  for (const CBadCase& c : cases) {
    const std::string archive = temp / "bad.lzh";
    WriteFileBytes(archive, c.bytes);
    const std::string target = temp / "out";
    // Both commands read the same bytes: testing writes no files, while unpacking has to notice
    // the damage on its way to disk.
    for (const char* command : {"t", "e -rxam"}) {
      const auto result = RunLine(std::string(command) + " " + Quoted(archive) + " " + Quoted(target + "/"));
      EXPECT_NE(result.code, 0) << c.name << ", " << command;
      // The conversion to std::string makes this compare text; two char pointers would be compared
      // by address.
      if (std::string(command) == "t") {
        EXPECT_EQ(result.code, c.code) << c.name << ": " << result.out;
      }
    }
  }
}

TEST(BadInput, AFileThatFailsItsCheckIsNotLeftBehind) {
  CTempDir temp;
  std::string archive = StoredArchive({FileEntry("victim.txt", "the original contents")});
  // The last byte is the end mark, so counting back five reaches the "e" in "contents", which
  // turns into "E". The header stays valid and only the check of the data can fail.
  archive[archive.size() - 5] ^= 0x20;  // inside the stored data
  WriteFileBytes(temp / "a.lzh", archive);
  const auto result = RunLine("e -rxam " + Quoted(temp / "a.lzh") + " " + Quoted(temp / "out/"));
  EXPECT_EQ(result.code, UNLHA_ERROR_DATA) << result.out;
  // The bad contents are known only once the data has been read and its CRC compared, so anything
  // written until then has to be gone again.
  EXPECT_TRUE(ReadTree(temp / "out").empty());
}

// The file already there keeps its contents until a whole, checked one takes its name,
// and no temporary name stays behind.
TEST(BadInput, AFileThatFailsItsCheckLeavesTheOneItWouldReplace) {
  CTempDir temp;
  std::string archive = StoredArchive({FileEntry("victim.txt", "the archived contents")});
  // The undamaged bytes are saved before the change, so the two archives differ in a single bit.
  WriteFileBytes(temp / "good.lzh", archive);
  archive[archive.size() - 5] ^= 0x20;  // inside the stored data
  WriteFileBytes(temp / "bad.lzh", archive);
  ASSERT_EQ(mkdir((temp / "out").c_str(), 0755), 0);
  WriteFileBytes(temp / "out/victim.txt", "mine");
  const auto result = RunLine("e -rxam " + Quoted(temp / "bad.lzh") + " " + Quoted(temp / "out/"));
  EXPECT_EQ(result.code, UNLHA_ERROR_DATA) << result.out;
  // Exactly one row is expected, which catches a changed victim.txt as well as any leftover beside
  // it.
  EXPECT_EQ(DiffRows(ReadTree(temp / "out"), {{"victim.txt", "mine"}}, false), "");
  // The intact archive does replace the file, which shows that the refusal above came from the
  // damage and not from the name being taken.
  EXPECT_EQ(RunLine("e -rxam " + Quoted(temp / "good.lzh") + " " + Quoted(temp / "out/")).code, 0);
  EXPECT_EQ(DiffRows(ReadTree(temp / "out"), {{"victim.txt", "the archived contents"}}, false), "");
}

// The order of the entries matters: a link or plain file has to be unpacked before the entry whose
// path runs through it.
struct CHostileCase {
  const char* name;
  std::vector<test::CStoredEntry> entries;
};

TEST(BadInput, NamesThatLeaveTheTargetAreRefusedAndNothingIsWrittenOutside) {
  // In the second case "inside/.." cancels out and the remaining ".." climbs out of the target, so
  // looking only at the start of a name would miss it. In the link cases no name holds ".."; the
  // way out exists only once the link is on disk.
  const CHostileCase cases[] = {
      {"climbs with ..", {FileEntry("../escaped.txt", "x")}},
      {"climbs deeper", {FileEntry("inside/../../escaped.txt", "x")}},
      {"absolute", {FileEntry("/tmp/osvlha-escaped.txt", "x")}},
      {"a link, then a file through it", {LinkEntry("door", ".."), FileEntry("door/escaped.txt", "x")}},
      {"a link to an absolute folder, then a folder through it",
       {LinkEntry("door", "/tmp"), FolderEntry("door/osvlha-escaped")}},
      {"a file, then a file below it", {FileEntry("plain", "x"), FileEntry("plain/escaped.txt", "x")}},
  };
  for (const CHostileCase& c : cases) {
    // A new folder for each case keeps one case's leftovers from being taken for another's.
    CTempDir temp;
    const std::string target = temp / "target";
    WriteFileBytes(temp / "h.lzh", StoredArchive(c.entries));
    const auto result = RunLine("e -rxam " + Quoted(temp / "h.lzh") + " " + Quoted(target + "/"));
    EXPECT_NE(result.code, 0) << c.name;
    // A refusal has to say something to the user as well as return a code.
    EXPECT_NE(result.out, "") << c.name;
    // Nothing next to the target, nothing in /tmp.
    const auto around = ReadTree(temp.Path());
    for (const auto& row : around) {
      // Paths that begin with "target" are allowed because entries before the refused one, such as
      // the link "door", may already have been unpacked. A file that climbed out by ".." would
      // show up here as "escaped.txt".
      EXPECT_TRUE(row.path == "h.lzh" || row.path.rfind("target", 0) == 0) << c.name << ": " << row.path;
    }
    // These names lie outside the temporary folder, so the tree read above cannot show them. A
    // file of that name left from elsewhere would fail the test.
    EXPECT_NE(access("/tmp/osvlha-escaped.txt", F_OK), 0) << c.name;
    EXPECT_NE(access("/tmp/osvlha-escaped", F_OK), 0) << c.name;
  }
}

TEST(BadInput, ALinkAlreadyInTheTargetIsNotFollowed) {
  CTempDir temp;
  const std::string target = temp / "target";
  const std::string outside = temp / "outside";
  ASSERT_EQ(mkdir(target.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);
  ASSERT_EQ(symlink(outside.c_str(), (target + "/sub").c_str()), 0);
  // The link points to a file that does not exist, so writing through it would create
  // outside/file.txt, and the last check of this test would find it.
  ASSERT_EQ(symlink((outside + "/file.txt").c_str(), (target + "/file.txt").c_str()), 0);
  // A file over a link replaces the link; a file below a link is refused.
  WriteFileBytes(temp / "a.lzh", StoredArchive({FileEntry("file.txt", "new")}));
  EXPECT_EQ(RunLine("e -rxam " + Quoted(temp / "a.lzh") + " " + Quoted(target + "/")).code, 0);
  struct stat st {};
  // lstat looks at the name itself; stat would follow a link and could report a regular file
  // although the link was still there.
  ASSERT_EQ(lstat((target + "/file.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  WriteFileBytes(temp / "b.lzh", StoredArchive({FileEntry("sub/inside.txt", "x")}));
  EXPECT_EQ(RunLine("e -rxam " + Quoted(temp / "b.lzh") + " " + Quoted(target + "/")).code, UNLHA_ERROR_UNSAFE_PATH);
  // One check covers both archives: neither the file over a link nor the file below one may reach
  // the folder behind it.
  EXPECT_TRUE(ReadTree(outside).empty());
}

TEST(BadInput, MissingArchivesAndFoldersFail) {
  CTempDir temp;
  EXPECT_EQ(RunLine("e -rxam " + Quoted(temp / "missing.lzh") + " " + Quoted(temp / "out/")).code,
            UNLHA_ERROR_NOT_ARCHIVE);
  EXPECT_EQ(RunLine("l " + Quoted(temp.Path())).code, UNLHA_ERROR_NOT_ARCHIVE);  // a folder
  // The source folder is missing, so this is a reading failure, unlike the missing archive above.
  EXPECT_EQ(RunLine("a -rxad " + Quoted(temp / "x.lzh") + " " + Quoted(temp / "missing/") + " *.*").code,
            UNLHA_ERROR_READ);
  EXPECT_NE(access((temp / "x.lzh").c_str(), F_OK), 0);  // no archive left behind
  // Here the source exists and the folder meant for the archive does not, so the failure is one of
  // writing.
  EXPECT_EQ(RunLine("a -rxad " + Quoted(temp / "no such folder/x.lzh") + " " + Quoted(temp.Path() + "/")).code,
            UNLHA_ERROR_WRITE);
  // A target written the Windows way ends in no "/": it is a name nothing matches.
  ostrivane::test::WriteFileBytes(temp / "one.lzh", StoredArchive({FileEntry("a.txt", "a")}));
  EXPECT_EQ(RunLine("e -rxam " + Quoted(temp / "one.lzh") + " " + Quoted(temp / "out\\")).code, UNLHA_ERROR_COMMAND);
}

TEST(BadInput, ANameThatCannotComeBackFailsThePack) {
  CTempDir temp;
  const std::string source = temp / "src";
  ASSERT_EQ(mkdir(source.c_str(), 0755), 0);
  // The byte E9 opens a three-byte UTF-8 sequence and needs continuation bytes after it, but "t"
  // and "." follow. The file system takes names as plain bytes, so such a file can exist.
  WriteFileBytes(source + "/latin1-\xE9t\xE9.txt", "x");  // not UTF-8
  const std::string archive = temp / "n.lzh";
  const auto result = RunLine("a -rxad " + Quoted(archive) + " " + Quoted(source + "/") + " *.*");
  EXPECT_EQ(result.code, UNLHA_ERROR_NAME) << result.out;
  // The failed pack must leave no archive, or the user could take it for a complete one.
  EXPECT_NE(access(archive.c_str(), F_OK), 0);
}

}  // namespace
}  // namespace ostrivane::unlha
