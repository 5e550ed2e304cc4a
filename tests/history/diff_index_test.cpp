// DELETE.DAT: every name a Linux folder can hold reads back as it was written, files
// written on Windows stay readable, and a damaged index is told apart from an empty one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text.h"
#include "history/diff_index.h"
#include "support/file_checks.h"

namespace ostrivane {
namespace {

// Cuts the text at each CR LF and drops the pair. Whatever follows the last pair is not returned.
// It shows up as pos falling short of text.size(), which fails the test without stopping it. Empty
// text gives no lines and passes.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  for (size_t end; (end = text.find("\r\n", pos)) != std::string::npos; pos = end + 2) {
    lines.push_back(text.substr(pos, end - pos));
  }
  EXPECT_EQ(pos, text.size()) << "every line ends in CR LF";
  return lines;
}

TEST(DiffIndexTest, EveryNameAndCommentReadsBackExactly) {
  std::vector<std::string> names = test::AwkwardNames();
  // "\\x41 literal" holds a backslash, an x and two digits as plain characters. It has to come
  // back as those and not as "A literal".
  names.insert(names.end(), {" lead.txt", "trail.txt ", "a=b=c", "sub/with\\backslash", "\"quoted\"", "'single'",
                             "tab\there", "cr\rlf\r\n", "x\x7f", "dir/日本語/ﾌｧｲﾙ", "\\x41 literal"});
  CDiffIndex index;
  index.m_deleted = names;
  index.m_strDate = "06/07/2004 09:08:07";
  // The byte \xff occurs in no valid UTF-8, so the validity check below passes only if the comment
  // is written in some other form than its raw bytes.
  index.m_strNote = "  comment with\nline break = and \"quotes\" \xff ";
  const std::string text = FormatDiffIndex(index);

  EXPECT_TRUE(IsValidUtf8(text)) << "the file stays a UTF-8 text";
  const std::vector<std::string> lines = LinesOf(text);
  // Two lines come before the names ([DELETEFILE], Size) and three after them ([NOTE], DATE,
  // NOTE). A raw CR LF from a name or the comment would raise the count. The check is an ASSERT
  // because the indexing below relies on it.
  ASSERT_EQ(lines.size(), names.size() + 5) << "one line per key, whatever the names hold";
  EXPECT_EQ(lines[0], "[DELETEFILE]");
  EXPECT_EQ(lines[1], "Size=" + std::to_string(names.size()));
  // Relies on AwkwardNames() giving "a b.txt" as its first name.
  EXPECT_EQ(lines[2], "DelFile0=a b.txt") << "a plain name is written as it is";
  EXPECT_EQ(lines[names.size() + 2], "[NOTE]");
  EXPECT_EQ(lines[names.size() + 3], "DATE=06/07/2004 09:08:07");

  CDiffIndex back;
  std::string problem;
  ASSERT_TRUE(ParseDiffIndex(text, back, problem)) << problem;
  EXPECT_EQ(back.m_deleted, names);
  EXPECT_EQ(back.m_strDate, index.m_strDate);
  EXPECT_EQ(back.m_strNote, index.m_strNote);
}

TEST(DiffIndexTest, FileWrittenOnWindowsReads) {
  // CP932 bytes, "\" between names, CR LF, keys in another case, an empty entry, and
  // the quotes a profile writer may have put around a comment.
  const std::string text =
      "[DeleteFile]\r\nsize=3\r\nDelFile0=sub\\old.txt\r\nDELFILE1=\r\n"
      "DelFile2=\x93\xfa\x96\x7b\\\x83\x5c\x83\x74\x83\x67.txt\r\n"
      "[NOTE]\r\nDATE=12/31/2003 23:59:58\r\nNOTE=\"\x8d\x58\x90\x56\"\r\n";
  CDiffIndex index;
  std::string problem;
  ASSERT_TRUE(ParseDiffIndex(text, index, problem)) << problem;
  // Size is 3 but two names come back, as the empty DELFILE1 is dropped. The second byte of ソ in
  // CP932 is 0x5C, the same as a backslash, so separators can be told apart only by whole
  // characters; a bytewise swap to "/" would split the name there.
  EXPECT_EQ(index.m_deleted, (std::vector<std::string>{"sub/old.txt", "日本/ソフト.txt"}));
  EXPECT_EQ(index.m_strNote, "更新");
  CDateParts parts;
  ASSERT_TRUE(index.Date().GetParts(parts));
  EXPECT_EQ(parts.year, 2003);
  EXPECT_EQ(parts.month, 12);
  EXPECT_EQ(parts.day, 31);
  EXPECT_EQ(parts.second, 58);
}

TEST(DiffIndexTest, ValuesAreNeverTrimmed) {
  CDiffIndex index;
  std::string problem;
  // Spaces around the key and the number of Size do not matter, while those right after "=" and at
  // the line end belong to a name or comment. Lines ending in a bare LF are read too.
  ASSERT_TRUE(ParseDiffIndex("[DELETEFILE]\nSize = 1 \nDelFile0= a.txt \n[NOTE]\nNOTE= x \n", index, problem));
  EXPECT_EQ(index.m_deleted, std::vector<std::string>{" a.txt "});
  EXPECT_EQ(index.m_strNote, " x ");
}

TEST(DiffIndexTest, MissingFileContentMeansNoDeletions) {
  CDiffIndex index;
  std::string problem;
  ASSERT_TRUE(ParseDiffIndex("", index, problem));
  EXPECT_TRUE(index.m_deleted.empty());
  EXPECT_FALSE(index.Date().IsValid());
}

TEST(DiffIndexTest, DamagedIndexIsRefusedNamingTheLine) {
  struct CCase {
    const char* text;
    const char* problem;
  };
  // Each problem repeats the offending line as it stands in the file, or the Size line plus the
  // first absent key. Paths are judged after decoding: "\x2E\x2E/x" in quotes is ../x and is
  // refused, as is ..\..\x, whose backslashes separate folders.
  const CCase cases[] = {
      {"[DELETEFILE]\nSize=abc\n", "Size=abc"},
      {"[DELETEFILE]\nSize=-1\n", "Size=-1"},
      {"[DELETEFILE]\nSize=99999999999\n", "Size=99999999999"},
      {"[DELETEFILE]\nSize=3\nDelFile0=a\nDelFile1=b\n", "Size=3: DelFile2"},
      {"[DELETEFILE]\nSize=1\nDelFile0=/etc/passwd\n", "DelFile0=/etc/passwd"},
      {"[DELETEFILE]\nSize=1\nDelFile0=..\\..\\x\n", "DelFile0=..\\..\\x"},
      {"[DELETEFILE]\nSize=1\nDelFile0=a/../../x\n", "DelFile0=a/../../x"},
      {"[DELETEFILE]\nSize=1\nDelFile0=a/./b\n", "DelFile0=a/./b"},
      {"[DELETEFILE]\nSize=1\nDelFile0=.\n", "DelFile0=."},
      {"[DELETEFILE]\nSize=1\nDelFile0=a//b\n", "DelFile0=a//b"},
      {"[DELETEFILE]\nSize=1\nDelFile0=\"\\x2E\\x2E/x\"\n", "DelFile0=\"\\x2E\\x2E/x\""},
      {"[DELETEFILE]\nSize=2\nDelFile0=ok\nDelFile1=\"\\x2Fetc\"\n", "DelFile1=\"\\x2Fetc\""},
  };
  for (const CCase& c : cases) {
    CDiffIndex index;
    std::string problem;
    EXPECT_FALSE(ParseDiffIndex(c.text, index, problem)) << c.text;
    EXPECT_EQ(problem, c.problem) << c.text;
  }
}

// Paths are judged component by component. Only a component that is exactly "." or ".." is
// refused, so "..." and "a..b" pass. An empty component is refused too, which covers "/a", "a/"
// and "a//b".
TEST(DiffIndexTest, PlainRelativePaths) {
  for (const char* good : {"a", "a/b", "a b/ c", "...", ".hidden/x", "a..b"}) EXPECT_TRUE(IsPlainRelativePath(good)) << good;
  for (const char* bad : {"", "/a", "a/", "./a", "a/.", "..", "a/../b", "a//b"}) {
    EXPECT_FALSE(IsPlainRelativePath(bad)) << bad;
  }
}

TEST(DiffIndexTest, NoteDateHasOneFixedForm) {
  struct CCase {
    const char* text;
    const char* read;  // the date-time read, in the same form; empty: invalid
  };
  // Month, day and time may have one digit when read, but the year needs four, and nothing may
  // stand before or after. A day the calendar lacks, such as 02/30, is invalid and does not roll
  // over into March.
  const CCase cases[] = {
      {"06/07/2004 09:08:07", "06/07/2004 09:08:07"},
      {"6/7/2004 9:8:7", "06/07/2004 09:08:07"},
      {"12/31/1999 23:59:59", "12/31/1999 23:59:59"},
      // The day first, as some locales write it, is no month 13.
      {"13/01/2004 00:00:00", ""},
      {"2004/06/07 09:08:07", ""},
      {"06/07/2004", ""},
      {"06/07/2004 09:08", ""},
      {"06/07/04 09:08:07", ""},
      {" 06/07/2004 09:08:07", ""},
      {"06/07/2004 09:08:07 PM", ""},
      {"02/30/2004 00:00:00", ""},
      {"", ""},
  };
  for (const CCase& c : cases) {
    const CDateTime date = ParseNoteDate(c.text);
    // An invalid date becomes an empty string, so one comparison serves both the accepted and the
    // refused texts.
    EXPECT_EQ(date.IsValid() ? date.NoteText() : std::string(), c.read) << c.text;
  }
}

}  // namespace
}  // namespace ostrivane
