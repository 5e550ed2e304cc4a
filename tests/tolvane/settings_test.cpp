// The settings dialog's logic and the settings exports: the exclusion list, the reset,
// the previews, the OK check, and how BK_InputParam and BK_InputParamOK treat blocks.
#include "tolvane/settings.h"

#include <gtest/gtest.h>

#include <regex>

#include "core/str_format.h"
#include "support/tolvane_fixture.h"
#include "tolvane/entry_points.h"
#include "tolvane/save_block.h"
#include "tolvane/set_param.h"
#include "tolvane/stderr_front.h"
#include "tolvane/texts.h"
#include "tolvane/tolvane_app.h"

namespace ostrivane::tolvane {
namespace {

using test::CRawBlock;

// Each test works on one of two levels. Form builds a CSetParam directly from given settings, the
// program's expansion and the fixture's clock, so the dialog's logic runs without a dialog. The
// other tests call the exports, and there m_front plays the user: its dialog function edits the
// form and returns true for OK or false for Cancel, its answers are taken in order, and its
// messages are kept for checking.
class TolvaneSettings : public test::CTolvaneTest {
 protected:
  CSetParam Form(const CTolvaneSettings& settings = CTolvaneSettings::Defaults()) {
    return CSetParam(settings, CTolvaneApp::Instance().Expansion(), m_clock);
  }
};

TEST_F(TolvaneSettings, ExclusionListStaysSortedAndUnique) {
  CSetParam form = Form();
  EXPECT_EQ(form.Exclusions(), (std::vector<std::string>{"Binary files", "Only in"}));
  EXPECT_EQ(form.Selection(), 0);
  form.m_strNewExclusion = "Only in";
  form.AddExclusion();
  EXPECT_EQ(form.Exclusions().size(), 2u);
  EXPECT_EQ(form.Selection(), 1);
  // The text is trimmed before it is filed, so " x " becomes "x". It sorts after "Only in" and is
  // selected at index 2.
  form.m_strNewExclusion = " x ";
  form.AddExclusion();
  EXPECT_EQ(form.Exclusions(), (std::vector<std::string>{"Binary files", "Only in", "x"}));
  EXPECT_EQ(form.Selection(), 2);
  // A text of blanks only is empty once trimmed and adds no line.
  form.m_strNewExclusion = "   ";
  form.AddExclusion();
  EXPECT_EQ(form.Exclusions().size(), 3u);
  // Removing the last line selects the line now last; removing everything none.
  form.RemoveSelected();
  EXPECT_EQ(form.Selection(), 1);
  form.Select(0);
  form.RemoveSelected();
  EXPECT_EQ(form.Exclusions(), std::vector<std::string>{"Only in"});
  EXPECT_EQ(form.Selection(), 0);
  form.RemoveSelected();
  EXPECT_EQ(form.Selection(), -1);
  // With nothing selected (-1), removing does nothing, so a repeated click on an empty list is
  // harmless.
  form.RemoveSelected();
  EXPECT_TRUE(form.Exclusions().empty());
}

TEST_F(TolvaneSettings, ResetTouchesOnlyTheDocumentPartAndOnlyOnYes) {
  CTolvaneSettings settings = CTolvaneSettings::Defaults();
  settings.archiveName = "mine";
  settings.archiveFolder = "/a";
  settings.packFlag = 0;
  settings.documentFlag = 1;
  settings.documentFolder = "/d";
  settings.diffOptions = "-q";
  // Both this list and the text typed below differ from the defaults, so the checks after the
  // reset can tell that each was really replaced.
  settings.exclusions = {"zzz"};
  CSetParam form = Form(settings);
  form.m_strNewExclusion = "typed";
  // The answers are used up in order: the first reset gets No and must leave the values alone, the
  // second gets Yes.
  m_front.answers = {EMsgAnswer::kNo, EMsgAnswer::kYes};
  EXPECT_FALSE(form.ResetDocumentPart(m_front, nullptr));
  EXPECT_EQ(form.Values().documentFolder, "/d");
  EXPECT_TRUE(form.ResetDocumentPart(m_front, nullptr));
  ASSERT_EQ(m_front.messages.size(), 2u);
  EXPECT_EQ(m_front.messages[0].text, kResetQuestion);
  EXPECT_EQ(m_front.messages[0].icon, EMsgIcon::kQuestion);
  EXPECT_EQ(form.Values().documentFolder, kDefaultDocumentFolder);
  EXPECT_EQ(form.Values().documentName, kDefaultDocumentName);
  EXPECT_EQ(form.Values().diffOptions, kDefaultDiffOptions);
  EXPECT_EQ(form.Exclusions(), (std::vector<std::string>{"Binary files", "Only in"}));
  EXPECT_EQ(form.m_strNewExclusion, "");
  // The archive name and both flags survive. The document flag stays at 1 as well, because the
  // reset covers the document's texts and exclusions but not its on/off switch.
  EXPECT_EQ(form.Values().archiveName, "mine");
  EXPECT_EQ(form.Values().packFlag, 0);
  EXPECT_EQ(form.Values().documentFlag, 1);
}

TEST_F(TolvaneSettings, PreviewsExpandAndDateAndControlsFollowTheFlags) {
  test::SetSourceFolder("/data/src");
  CTolvaneSettings settings = CTolvaneSettings::Defaults();
  // Three things happen to this text: the outer blanks go, <{NAME} is expanded to "named", and the
  // closing slash is dropped, which leaves "/backup/named".
  settings.archiveFolder = "  /backup/<{NAME}/  ";
  CSetParam form = Form(settings);
  EXPECT_EQ(form.ArchiveFolderPreview(), "/backup/named");
  // The dates come from the fixture's clock, which stands at 2007-06-11 10:20:30. With the system
  // clock these expectations would change from second to second.
  EXPECT_EQ(form.ArchiveNamePreview(), "pac_20070611_Diff");
  EXPECT_EQ(form.DocumentFolderPreview(), "/data/src/source_History");
  EXPECT_EQ(form.DocumentNamePreview(), "DiffHistory_20070611_102030.txt");
  EXPECT_TRUE(form.ArchiveControlsEnabled());
  EXPECT_FALSE(form.DocumentControlsEnabled());
  // The form is changed in place through Values(), and the enabled state is worked out from the
  // current flags at each call, so no refresh is needed in between.
  form.Values().packFlag = 0;
  form.Values().documentFlag = 1;
  EXPECT_FALSE(form.ArchiveControlsEnabled());
  EXPECT_TRUE(form.DocumentControlsEnabled());
}

TEST_F(TolvaneSettings, OkIsRefusedForAnEmptyNameOrFolderWhateverThePackFlag) {
  struct Case {
    std::string name;
    std::string folder;
    std::string refusal;
  };
  // A name or folder is judged after trimming and expansion: blanks only and an unknown token both
  // come out empty and are refused like an empty text. An empty refusal means that OK is accepted.
  const std::vector<Case> cases{
      {"pac", "/a", ""},
      {"pac", "", StrPrintf(kArchiveFolderEmpty, "")},
      {"  ", "/a", StrPrintf(kArchiveNameEmpty, "")},
      {"<{UNKNOWN}", "/a", StrPrintf(kArchiveNameEmpty, "")},
      {"pac", "<{UNKNOWN}", StrPrintf(kArchiveFolderEmpty, "")},
  };
  for (const Case& c : cases) {
    CTolvaneSettings settings = CTolvaneSettings::Defaults();
    // Packing is switched off in each case to show that the check does not depend on it.
    settings.packFlag = 0;
    settings.archiveName = c.name;
    settings.archiveFolder = c.folder;
    EXPECT_EQ(Form(settings).OkRefusal(), c.refusal) << c.name << "|" << c.folder;
  }
}

TEST_F(TolvaneSettings, ConfirmingUnchangedDefaultsWritesFormatFiveWithEightElements) {
  BK_SaveData block{};
  // This parameter is not part of the settings. The value 9 must still be there after the block is
  // written.
  block.param5 = 9;
  // The dialog is refused once for the empty folder, then the folder is typed.
  int shown = 0;
  // The default archive folder is empty, so ConfirmOk refuses and shows its message. The folder is
  // then filled in and true is returned, which InputParam takes as OK.
  m_front.dialog = [&](CSetParam& form) {
    if (!form.ConfirmOk(m_front, nullptr)) form.Values().archiveFolder = "/backup";
    ++shown;
    return true;
  };
  EXPECT_EQ(InputParam(nullptr, &block, 1, 3), 1);
  EXPECT_EQ(shown, 1);
  ASSERT_EQ(m_front.messages.size(), 1u);
  EXPECT_EQ(m_front.messages[0].text, StrPrintf(kArchiveFolderEmpty, ""));
  // Six fixed texts (elements 0 to 5) and the two exclusions (6 and 7) give 8 elements. The fourth
  // parameter holds the number of exclusions, so a reader knows how many texts follow the fixed
  // ones.
  EXPECT_EQ(block.size, 8);
  EXPECT_EQ(block.param1, 5);
  EXPECT_EQ(block.param2, 1);
  EXPECT_EQ(block.param3, 0);
  EXPECT_EQ(block.param4, 2);
  EXPECT_EQ(block.param5, 9);
  EXPECT_EQ(ElementText(block, 0, "?"), kDefaultArchiveName);
  EXPECT_EQ(ElementText(block, 1, "?"), "/backup");
  EXPECT_EQ(ElementText(block, 6, "?"), "Binary files");
  EXPECT_EQ(ElementText(block, 7, "?"), "Only in");

  // The other items take a copy of it, item 1 keeps its own.
  BK_SaveData other{};
  EXPECT_EQ(InputParamOK(nullptr, &other, 2, 3), 1);
  ASSERT_EQ(other.size, 8);
  // Each block must own its array. If the two shared one, the two FreeSaveData calls below would
  // release it twice.
  EXPECT_NE(other.data, block.data);
  BK_SaveData first{};
  // For item 1 the call succeeds but writes nothing: the block passed in stays empty instead of
  // getting a copy.
  EXPECT_EQ(InputParamOK(nullptr, &first, 1, 3), 1);
  EXPECT_EQ(first.size, 0);
  // The first block is freed before the second is read, which shows that the texts were copied too
  // and not just the array.
  FreeSaveData(&block);
  EXPECT_EQ(ElementText(other, 1, "?"), "/backup");
  FreeSaveData(&other);
}

TEST_F(TolvaneSettings, CancelAndLaterItemsLeaveTheBlockAlone) {
  CTolvaneSettings settings = CTolvaneSettings::Defaults();
  settings.archiveFolder = "/kept";
  BK_SaveData block{};
  ASSERT_TRUE(WriteSettings(settings, block));
  // The address is kept because equal texts alone would not show whether the block had been freed
  // and written again with the same content.
  void* const array = block.data;
  m_front.dialog = [](CSetParam& form) {
    form.Values().archiveFolder = "/changed";
    return false;
  };
  // Cancel returns 0, and the folder changed inside the dialog function is lost with the form.
  EXPECT_EQ(InputParam(nullptr, &block, 1, 2), 0);
  EXPECT_EQ(block.data, array);
  EXPECT_EQ(ElementText(block, 1, "?"), "/kept");
  // Item 2 of 2 may not edit the settings: it gets an error message, the same return value as
  // Cancel, and its block stays as it was.
  EXPECT_EQ(InputParam(nullptr, &block, 2, 2), 0);
  ASSERT_EQ(m_front.messages.size(), 1u);
  EXPECT_EQ(m_front.messages[0].text, kOnlyFirstItem);
  EXPECT_EQ(m_front.messages[0].icon, EMsgIcon::kError);
  EXPECT_EQ(ElementText(block, 1, "?"), "/kept");
  FreeSaveData(&block);
}

TEST_F(TolvaneSettings, DialogOpensOldBlocksWithTheirSettingsAndDefaults) {
  // The oldest layout has 0 in its first parameter and just two texts, the archive name and
  // folder. Whatever it lacks has to be filled from the defaults.
  CRawBlock formatOne(0, 0, 0, 0);
  formatOne.Text("old").Text("/old");
  CRawBlock formatThree(3, 0, 1, 2);
  for (const char* text : {"n", "/f", "/df", "dn", "", "-r", "Only", "Binary"}) formatThree.Text(text);
  std::vector<std::vector<std::string>> seen;
  m_front.dialog = [&](CSetParam& form) {
    // The archive name is put behind the exclusions so that one comparison covers both. The first
    // block shows the two default exclusions and then "old", the second shows no exclusion, just
    // "n".
    seen.push_back(form.Exclusions());
    seen.back().push_back(form.Values().archiveName);
    return false;
  };
  EXPECT_EQ(InputParam(nullptr, &formatOne.Header(), 1, 1), 0);
  EXPECT_EQ(InputParam(nullptr, &formatThree.Header(), 1, 1), 0);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (std::vector<std::string>{"Binary files", "Only in", "old"}));
  EXPECT_EQ(seen[1], (std::vector<std::string>{"n"}));
}

TEST_F(TolvaneSettings, TitleInfoAndTheOutdatedHostNotice) {
  char title[500] = "";
  // The pattern allows a blank as the first character of the day because the date has the form of
  // __DATE__, which pads days below 10, as in "Jun  1 2007".
  GetTitle(title);
  // The format version and the build date: "Jun 11 2007".
  EXPECT_TRUE(std::regex_match(title, std::regex("差分ファイル作成-v1\\.5-[A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4}")))
      << title;
  // The fixture's program counts as current, so asking for the title shows no notice.
  EXPECT_EQ(m_front.outdatedNotices, 0);
  char info[501] = "";
  GetInfo(info);
  EXPECT_EQ(std::string(info), kDescription);

  // A program that never said it is current gets the notice once.
  CTolvaneApp::Instance().m_bHostCurrent = false;
  // Reporting version 1 does not make the program current. The notice then comes with the first
  // title request and is not repeated by the second.
  Version(1);
  GetTitle(title);
  GetTitle(title);
  EXPECT_EQ(m_front.outdatedNotices, 1);
}

// Without a display nobody can agree to anything: every question takes the answer that
// changes or replaces nothing, and the settings dialog is cancelled.
TEST(TolvaneHeadless, QuestionsTakeTheSafeAnswerAndTheDialogIsCancelled) {
  CStderrFront front;
  // The answer depends on the buttons: No where there is no Cancel, Cancel wherever it is offered,
  // and OK where it is the sole button, since that message decides nothing.
  EXPECT_EQ(front.ShowMessage(nullptr, kCaption, "?", EMsgIcon::kQuestion, EMsgButtons::kYesNo), EMsgAnswer::kNo);
  EXPECT_EQ(front.ShowMessage(nullptr, "", "?", EMsgIcon::kQuestion, EMsgButtons::kOkCancel), EMsgAnswer::kCancel);
  EXPECT_EQ(front.ShowMessage(nullptr, "", "?", EMsgIcon::kQuestion, EMsgButtons::kYesNoCancel), EMsgAnswer::kCancel);
  EXPECT_EQ(front.ShowMessage(nullptr, "", "!", EMsgIcon::kError, EMsgButtons::kOk), EMsgAnswer::kOk);
  // This test has no fixture, so the clock and the expansion are made here, and both are declared
  // before the form that is built from them.
  test::CFakeClock clock;
  CExpansion expansion;
  CSetParam form(CTolvaneSettings::Defaults(), expansion, clock);
  EXPECT_FALSE(front.EditSettings(nullptr, form));
}

}  // namespace
}  // namespace ostrivane::tolvane
