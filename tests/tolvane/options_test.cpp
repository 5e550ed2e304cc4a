// The diff options as the tool receives them: split into words as typed, quotes
// respected, nothing expanded, and the Windows "--dos" made GNU's.
#include <gtest/gtest.h>

#include "tolvane/change_document.h"
#include "tolvane/texts.h"

namespace ostrivane::tolvane {
namespace {

// Each case pairs the typed text with the exact words SplitDiffOptions must return. Quotes group
// without ending a word, so -x'a b'c is the single word "-xa bc", an empty pair of quotes still
// yields an empty word, and an unclosed quote runs to the end of the text.
TEST(TolvaneDiffOptions, SplitAsTypedWithNothingExpanded) {
  struct Case {
    std::string text;
    std::vector<std::string> words;
  };
  const std::vector<Case> cases{
      {"", {}},
      {"  -b   -B\t-r ", {"-b", "-B", "-r"}},
      {"--dos -r", {"--strip-trailing-cr", "-r"}},
      {"--dosx", {"--dosx"}},
      {"-x*.PLG $HOME `id` ;rm", {"-x*.PLG", "$HOME", "`id`", ";rm"}},
      {"--label \"old side\" -x'a b'c", {"--label", "old side", "-xa bc"}},
      {"\"\" 'it\"s'", {"", "it\"s"}},
      {"-x\"unterminated rest", {"-xunterminated rest"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitDiffOptions(c.text), c.words) << c.text;
  const std::vector<std::string> defaults = SplitDiffOptions(kDefaultDiffOptions);
  // The count and the index are tied to the text of kDefaultDiffOptions: adding, removing or
  // reordering an option there changes them.
  EXPECT_EQ(defaults.size(), 24u);
  EXPECT_EQ(defaults[3], "--strip-trailing-cr");
}

TEST(TolvaneDiffOptions, ToolIsFoundOnThePathOrInItsFolder) {
  EXPECT_EQ(DiffProgramPath("  /opt/tools  "), "/opt/tools/diff");
  EXPECT_EQ(DiffProgramPath("/opt/tools/"), "/opt/tools/diff");
  // An empty folder means a search of the path, so a diff must be installed where the test runs;
  // only the ending is compared because its folder varies.
  const std::string found = DiffProgramPath("");
  EXPECT_EQ(found.substr(found.size() - 5), "/diff");
  EXPECT_TRUE(DiffProgramExists(found));
  EXPECT_FALSE(DiffProgramExists("/"));
}

}  // namespace
}  // namespace ostrivane::tolvane
