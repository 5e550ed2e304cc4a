// Packing a tree with the program's command line and unpacking it with the program's
// other line gives back exactly the tree: names, contents, links, permission bits and
// times, empty files and folders included.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <random>

#include "unlha/archive_test_support.h"
#include "support/temp_dir.h"
#include "support/tree_builder.h"
#include "unlha/archive_reader.h"

namespace ostrivane::unlha {
namespace {

using ostrivane::test::BuildTree;
using ostrivane::test::CTempDir;
using ostrivane::test::CTreeRow;
using ostrivane::test::DiffTrees;
using ostrivane::test::ReadTree;
using test::Quoted;
using test::RunLine;

// The fixed seed makes the same bytes on each run, because the standard fixes the output of
// mt19937. Each draw gives its low byte, and the result is noise that a packer cannot shrink.
std::string RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(random());
  return out;
}

// The "/" after the folder marks it as the base folder and not as a name to match. The pattern
// "*.*" has to select names without a dot as well: the sample tree holds "links/dangling" and
// "empty folder/", and the comparison fails if either is missing.
std::string PackLine(const std::string& archive, const std::string& folder) {
  return "a -rxad " + Quoted(archive) + " " + Quoted(folder + "/") + " *.*";
}

// The switches ask for stored paths to be kept, so files land in their subfolders below the folder
// named here. No pattern is given, which selects the whole archive.
std::string UnpackLine(const std::string& archive, const std::string& folder) {
  return "e -rxam " + Quoted(archive) + " " + Quoted(folder + "/");
}

// Each row stands for a case that a packer can lose: empty contents, data that does not compress,
// unusual permission bits, names inside and outside CP932, empty folders and links. The name with
// 表ソ能 matters because the second CP932 byte of those characters equals the ASCII backslash, so a
// bytewise search for separators would split it.
std::vector<CTreeRow> SampleTree() {
  std::string text;
  // The number starts again after 96, so the text repeats itself and compresses well, unlike
  // noise.bin.
  for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i % 97) + " of a text file\n";
  return {
      {"readme.txt", text, 1600000000, 0644},
      {"empty.dat", "", 1500000000, 0600},
      {"noise.bin", RandomBytes(300000, 1), 1400000000, 0644},
      {"bin/run.sh", "#!/bin/sh\necho hi\n", 1300000000, 0755},
      {"bin/readonly.txt", "keep\n", 1300000001, 0444},
      {"日本語フォルダ/議事録.txt", "議事録の本文\n", 1200000000, 0644},
      {"日本語フォルダ/表ソ能.txt", "trail bytes 0x5C\n", 1200000001, 0644},
      {"ünïcödé ✓/émoji 😀.txt", "outside CP932\n", 1100000000, 0644},
      {"with blank/and more blanks.txt", "x", 4102444800, 0644},  // after 2038 and 2106's 32 bits
      {"deep/a/b/c/d/", "", 1000000000, 0755},
      {"empty folder/", "", 1000000001, 0700},
      {"links/to-file", "../readme.txt", 0, S_IFLNK | 0777},
      {"links/dangling", "nowhere/at all", 0, S_IFLNK | 0777},
      {"links/日本語リンク", "../日本語フォルダ/議事録.txt", 0, S_IFLNK | 0777},
  };
}

TEST(ArchiveRoundTrip, TheProgramsTwoLinesGiveBackTheTreeExactly) {
  CTempDir temp;
  const std::string source = temp / "source tree";
  // This folder is not created here, so unpacking has to make it. Both folder names and the
  // archive name hold blanks, which makes the run depend on the quoting too.
  const std::string target = temp / "unpacked here";
  ASSERT_EQ(mkdir(source.c_str(), 0755), 0);
  BuildTree(source, SampleTree());
  const std::string archive = temp / "pac 書庫.LZH";

  const auto packed = RunLine(PackLine(archive, source));
  // Unpacking says nothing useful after a failed pack, so the test stops here and shows the
  // archiver's own output.
  ASSERT_EQ(packed.code, 0) << packed.out;
  const auto unpacked = RunLine(UnpackLine(archive, target));
  ASSERT_EQ(unpacked.code, 0) << unpacked.out;

  // The comparison returns a text of the differences, so an empty string means equal trees and a
  // failure prints what differs.
  EXPECT_EQ(DiffTrees(source, target), "");
  // Folder times too, which only hold when they are set after the folder's contents.
  EXPECT_EQ(ostrivane::test::DiffRows(ReadTree(source, true), ReadTree(target, true)), "");
}

TEST(ArchiveRoundTrip, TimesKeepTheirFractionsAndIncompressibleDataIsStored) {
  CTempDir temp;
  const std::string source = temp / "src";
  ASSERT_EQ(mkdir(source.c_str(), 0755), 0);
  // One file cannot shrink and the other is a single repeated letter, so the two lead the packer
  // to different methods.
  BuildTree(source, {{"noise.bin", RandomBytes(100000, 5), 0, 0}, {"text.txt", std::string(100000, 'a'), 0, 0}});
  // The first element is the access time and the second the modification time, as utimensat
  // expects. Both fractions are multiples of 100 ns (987654300 = 9876543 * 100), so storing them
  // in 100 ns units loses nothing.
  const timespec times[2] = {{1700000000, 123456700}, {1700000001, 987654300}};
  ASSERT_EQ(utimensat(AT_FDCWD, (source + "/noise.bin").c_str(), times, 0), 0);
  const std::string archive = temp / "a.lzh";
  ASSERT_EQ(RunLine(PackLine(archive, source)).code, 0);

  CArchiveReader reader;
  CArchiverError error;
  ASSERT_TRUE(reader.Open(archive, error));
  CArchiveEntry entry;
  std::map<std::string, CArchiveEntry> entries;
  while (reader.Next(entry, error)) entries[entry.m_meta.m_strPath] = entry;
  // Next returns false at the end of the archive and also on damage, so only the error object
  // tells whether the loop saw all the entries.
  ASSERT_FALSE(error.Failed()) << error.m_strText;
  // A missing path would make operator[] insert an empty entry, and the comparison would then fail
  // without a crash.
  EXPECT_EQ(entries["noise.bin"].m_strMethod, "-lh0-");
  // Stored data is a plain copy, so the packed size equals the original 100000 bytes.
  EXPECT_EQ(entries["noise.bin"].m_nPacked, 100000u);
  EXPECT_EQ(entries["text.txt"].m_strMethod, "-lh5-");
  // An -lh5- match covers at most 256 bytes, so about 391 matches span the 100000 letters, and the
  // limit of 1000 bytes leaves ample room.
  EXPECT_LT(entries["text.txt"].m_nPacked, 1000u);

  const std::string target = temp / "out";
  ASSERT_EQ(RunLine(UnpackLine(archive, target)).code, 0);
  struct stat st {};
  ASSERT_EQ(stat((target + "/noise.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1700000001);
  EXPECT_EQ(st.st_mtim.tv_nsec, 987654300);  // kept to the archive's 100 ns
  // Reading a file can move its access time, so this holds only if the packer's own read did not
  // change the time it recorded.
  EXPECT_EQ(st.st_atim.tv_sec, 1700000000);
}

TEST(ArchiveRoundTrip, AddingToAnArchiveKeepsWhatWasThereAndReplacesWhatIsPackedAgain) {
  CTempDir temp;
  const std::string first = temp / "first";
  const std::string second = temp / "second";
  ASSERT_EQ(mkdir(first.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(second.c_str(), 0755), 0);
  // The name changed.txt is in both folders with different contents and times, kept.txt only in
  // the first and added.txt only in the second. Together they cover replacing, keeping and adding.
  BuildTree(first, {{"kept.txt", "old kept", 1000000000, 0}, {"changed.txt", "old", 1000000000, 0}});
  BuildTree(second, {{"changed.txt", "new contents", 1100000000, 0}, {"added.txt", "added", 1100000000, 0}});
  // The plug-in's own line: no quotes.
  const std::string archive = temp / "pac_Diff.LZH";
  ASSERT_EQ(RunLine("a -rxad " + archive + " " + first + "/ *.*").code, 0);
  // The archive already exists at this point, so the second line updates it and must not start it
  // afresh.
  ASSERT_EQ(RunLine("a -rxad " + archive + " " + second + "/ *.*").code, 0);

  const std::string target = temp / "out";
  ASSERT_EQ(RunLine(UnpackLine(archive, target)).code, 0);
  // The time of changed.txt has to be 1100000000, so the newer file's time must come along with
  // its contents.
  EXPECT_EQ(ostrivane::test::DiffRows(ReadTree(target),
                                      {{"kept.txt", "old kept", 1000000000, 0},
                                       {"changed.txt", "new contents", 1100000000, 0},
                                       {"added.txt", "added", 1100000000, 0}}),
            "");
}

TEST(ArchiveRoundTrip, AnArchiveInsideTheFolderIsNotPackedIntoItself) {
  CTempDir temp;
  BuildTree(temp.Path(), {{"a.txt", "a", 0, 0}});
  // The archive lies directly in the folder being packed, so the pattern "*.*" would select it
  // along with a.txt.
  const std::string archive = temp / "self.lzh";
  ASSERT_EQ(RunLine(PackLine(archive, temp.Path())).code, 0);
  ASSERT_EQ(RunLine(PackLine(archive, temp.Path())).code, 0);  // now the archive is there
  const auto listed = RunLine("l " + Quoted(archive));
  ASSERT_EQ(listed.code, 0);
  // Finding a.txt first proves that the listing has content; otherwise the two absences below
  // would hold for an empty listing too.
  EXPECT_NE(listed.out.find("a.txt"), std::string::npos);
  EXPECT_EQ(listed.out.find("self.lzh"), std::string::npos) << listed.out;
  EXPECT_EQ(listed.out.find(".osvlha-"), std::string::npos) << listed.out;
}

// A link to a folder, inside the tree or outside it, is one entry, the link: what lies
// behind it is never packed (a link to "/" would otherwise take the whole system in,
// and one into the tree would store its files twice). A link whose text could not come
// back as it is (ending in "/", which the stored form cannot keep) fails the pack.
TEST(ArchiveRoundTrip, LinksToFoldersAreStoredAsLinksAndNeverEntered) {
  CTempDir temp;
  const std::string source = temp / "src";
  ASSERT_EQ(mkdir(source.c_str(), 0755), 0);
  // This folder is a sibling of src, so the relative link "../outside" below resolves to it.
  BuildTree(temp.Path(), {{"outside/secret.txt", "not to be packed", 0, 0}});
  BuildTree(source, {{"inside/a.txt", "a", 1000000000, 0},
                     {"to-outside", "../outside", 0, S_IFLNK | 0777},
                     {"to-inside", "inside", 0, S_IFLNK | 0777},
                     {"absolute", temp / "outside", 0, S_IFLNK | 0777}});
  const std::string archive = temp / "links.lzh";
  ASSERT_EQ(RunLine(PackLine(archive, source)).code, 0);

  CArchiveReader reader;
  CArchiverError error;
  ASSERT_TRUE(reader.Open(archive, error));
  CArchiveEntry entry;
  std::map<std::string, EEntryKind> kinds;
  while (reader.Next(entry, error)) kinds[entry.m_meta.m_strPath] = entry.m_meta.m_kind;
  ASSERT_FALSE(error.Failed()) << error.m_strText;
  // The maps are compared whole, so an extra entry such as "to-outside/secret.txt" or
  // "to-inside/a.txt" fails the test just as a missing one does. The folder "inside" has an entry
  // of its own, written without a trailing "/".
  const std::map<std::string, EEntryKind> expected = {{"inside", EEntryKind::kFolder},
                                                      {"inside/a.txt", EEntryKind::kFile},
                                                      {"to-inside", EEntryKind::kLink},
                                                      {"to-outside", EEntryKind::kLink},
                                                      {"absolute", EEntryKind::kLink}};
  EXPECT_EQ(kinds, expected);

  const std::string target = temp / "out";
  ASSERT_EQ(RunLine(UnpackLine(archive, target)).code, 0);
  // Link texts must come back unchanged, the relative ones and the absolute one alike.
  EXPECT_EQ(DiffTrees(source, target), "");

  // The link joins a tree that has just packed without error, so the failure below can only come
  // from this one entry.
  BuildTree(source, {{"to-root", "/", 0, S_IFLNK | 0777}});
  const std::string refused = temp / "refused.lzh";
  const auto result = RunLine(PackLine(refused, source));
  EXPECT_EQ(result.code, UNLHA_ERROR_NAME) << result.out;
  EXPECT_NE(result.out.find("to-root"), std::string::npos) << result.out;
  // One refused name fails the whole pack, and no partial archive may remain under the requested
  // name.
  EXPECT_NE(access(refused.c_str(), F_OK), 0);
}

TEST(ArchiveRoundTrip, PatternsAndPathlessUnpackingSelectAndFlatten) {
  CTempDir temp;
  const std::string source = temp / "src";
  ASSERT_EQ(mkdir(source.c_str(), 0755), 0);
  BuildTree(source, {{"a.txt", "a", 0, 0}, {"sub/b.txt", "b", 0, 0}, {"sub/c.dat", "c", 0, 0}});
  const std::string archive = temp / "p.lzh";
  ASSERT_EQ(RunLine("a -rx " + Quoted(archive) + " " + Quoted(source + "/") + " *.txt").code, 0);
  const std::string flat = temp / "flat";
  // Without the switch that keeps paths, "e" drops the folder part, so sub/b.txt is written as
  // b.txt.
  ASSERT_EQ(RunLine("e " + Quoted(archive) + " " + Quoted(flat + "/")).code, 0);
  // The last argument leaves times out of the comparison, since the expected rows hold none.
  EXPECT_EQ(ostrivane::test::DiffRows(ReadTree(flat), {{"a.txt", "a", 0, 0}, {"b.txt", "b", 0, 0}}, false), "");
  const std::string some = temp / "some";
  // Here "x" keeps paths without a switch, and the folder name as a pattern selects what lies
  // below it, so a.txt stays out.
  ASSERT_EQ(RunLine("x " + Quoted(archive) + " " + Quoted(some + "/") + " sub").code, 0);
  EXPECT_EQ(ostrivane::test::DiffRows(ReadTree(some), {{"sub/b.txt", "b", 0, 0}}, false), "");
}

}  // namespace
}  // namespace ostrivane::unlha
