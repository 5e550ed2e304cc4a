#include "core/compact_path.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/text.h"

namespace ostrivane {
namespace {

// "ユ", "ー", "ザ", "書", "類", "日", "本", "語" and "で", "す" are three bytes each.
TEST(CompactPath, GivesUpFolderNamesFirst) {
  const char* kWindowsStyle = "C:/Program Files/Sample/data/file.txt";  // 37 bytes
  const char* kHome = "/home/user/Documents/projects/report-2024.txt";  // 45 bytes
  const char* kWide = "/home/ユーザー/書類/report.txt";                    // 36 bytes
  struct Case { const char* path; int length; const char* compact; } cases[] = {
      {kWindowsStyle, 37, kWindowsStyle},
      {kWindowsStyle, 30, "C:/Program Files/S.../file.txt"},
      {kWindowsStyle, 25, "C:/Progr.../data/file.txt"},
      // The tail after the first folder is tried first, then the tail after the root.
      {kHome, 30, "/home/user/.../report-2024.txt"},
      {kHome, 29, "/home/user.../report-2024.txt"},
      {kHome, 25, "/home/.../report-2024.txt"},
      {kHome, 20, "/.../report-2024.txt"},
      // No folder leaves room: start and end are kept around the dots.
      {kHome, 18, "/home/us...024.txt"},
      // The head of a folder name is cut before a character, never inside it.
      {kWide, 31, "/home/ユ.../書類/report.txt"},
      {kWide, 30, "/home/ユ.../書類/report.txt"},
      {kWide, 29, "/home/.../書類/report.txt"},
  };
  for (const auto& c : cases) {
    const std::string compact = CompactPath(c.path, c.length, 3);
    EXPECT_EQ(compact, c.compact) << c.path << " " << c.length;
    EXPECT_LE(compact.size(), static_cast<size_t>(c.length));
  }
}

TEST(CompactPath, KeepsStartAndEndOfTextWithoutFolders) {
  struct Case { const char* path; int length; int dots; const char* compact; } cases[] = {
      {"abcdefghijklmnopqrstuvwxyz", 10, 3, "abcd...xyz"},
      {"abcdefghijklmnopqrstuvwxyz", 11, 3, "abcd...wxyz"},
      {"abc", 10, 3, "abc"},
      {"abcdef", 1, 3, "..."},        // never shorter than the dots
      {"/verylongname", 8, 3, "/ve...me"},  // a "/" but no folder name before another
      {"日本語のファイル名です", 12, 3, "日...です"},
      {"ab日本語cd", 10, 3, "ab...語cd"},  // dots moved left to a character's start
      {"abc日本語de", 10, 2, "abc...de"},  // dots ending inside a character take all of it
  };
  for (const auto& c : cases) {
    const std::string compact = CompactPath(c.path, c.length, c.dots);
    EXPECT_EQ(compact, c.compact) << c.path << " " << c.length;
    EXPECT_TRUE(IsValidUtf8(compact)) << c.path;
  }
}

TEST(CompactPath, NeverSplitsACharacterAtAnyLength) {
  const std::string paths[] = {"/データ/予定表/会議の記録.txt", "予定表ｱｲｳ予定表ｱｲｳ予定表",
                               "/a/表表表表表/b/表.txt"};
  for (const std::string& path : paths) {
    for (int n = 0; n <= static_cast<int>(path.size()); ++n) {
      const std::string compact = CompactPath(path, n, 3);
      EXPECT_TRUE(IsValidUtf8(compact)) << path << " " << n;
      EXPECT_LE(compact.size(), static_cast<size_t>(std::max(n, 3))) << path << " " << n;
      if (compact != path) {
        EXPECT_NE(compact.find("..."), std::string::npos) << path << " " << n;
      }
    }
  }
}

}  // namespace
}  // namespace ostrivane
