// Group numbers of the copy list rows, and what a field's text becomes when items are
// dropped on it.
#include <gtest/gtest.h>

#include "ui/list_drop_edit.h"
#include "ui/list_rows.h"

namespace ostrivane::ui {
namespace {

CCopyDirInfo ItemWith(const char* copyMask, int group) {
  CCopyDirInfo item;
  item.m_strCopyMask = copyMask;
  item.m_nGroupNo = group;
  return item;
}

TEST(ListRowsTest, GroupNumberFollowsTheFirstEqualItemElseTheSmallestFreeNumber) {
  const struct {
    std::vector<CCopyDirInfo> others;  // the new item goes last
    const char* newMask;
    int expected;
  } cases[] = {
      {{}, "*.a", 1},
      {{ItemWith("*.a", 1), ItemWith("*.b", 2), ItemWith("*.c", 2)}, "*.b", 2},
      {{ItemWith("*.a", 1), ItemWith("*.b", 3)}, "*.z", 2},
      {{ItemWith("*.a", 2), ItemWith("*.b", 1)}, "*.z", 3},
      // An equal item without a number yet does not lend one.
      {{ItemWith("*.a", -1), ItemWith("*.b", 1)}, "*.a", 2},
      // Letter case counts: "*.A" is other settings than "*.a".
      {{ItemWith("*.a", 1)}, "*.A", 2},
  };
  for (const auto& c : cases) {
    CCopyDirList list;
    for (const CCopyDirInfo& item : c.others) list.m_items.Add(item);
    list.m_items.Add(ItemWith(c.newMask, -1));
    EXPECT_EQ(GroupNumberFor(list, list.m_items.GetSize() - 1), c.expected) << c.newMask;
  }
}

TEST(ListRowsTest, TextAfterDrop) {
  const auto isFolder = [](const std::string& path) { return path.back() != 't'; };  // files end in .txt
  const struct {
    EDropKind kind;
    std::string current;
    std::vector<std::string> paths;
    std::optional<std::string> expected;
  } cases[] = {
      {EDropKind::kFolder, "/old", {"/new/folder"}, "/new/folder"},
      {EDropKind::kFolder, "/old", {"/new/folder/a.txt"}, "/new/folder"},
      {EDropKind::kFolder, "/old", {"/x", "/y"}, std::nullopt},
      {EDropKind::kFolder, "/old", {}, std::nullopt},
      {EDropKind::kSelection, "  *.c  ", {"/a.txt", "/b"}, "*.c /a.txt /b"},
      {EDropKind::kSelection, "", {"/a.txt"}, "/a.txt"},
      {EDropKind::kSelection, "*.c", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextAfterDrop(c.kind, c.current, c.paths, isFolder), c.expected) << c.current;
  }
}

}  // namespace
}  // namespace ostrivane::ui
