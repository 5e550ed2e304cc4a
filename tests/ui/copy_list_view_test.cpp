// The copy list view driven through its real widgets on the offscreen platform: typing
// into the fields, clicking the buttons and rows, dropping folders, and answering its
// questions through the view's dialog functions.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "support/message_recorder.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "ui/copy_list_view.h"
#include "ui/list_pages.h"
#include "ui/qt_text.h"

namespace ostrivane::ui {
namespace {

using test::CMessageRecorder;
using test::CTempDir;

// The same question comes up when another row is clicked and when the settings are applied to all
// rows, so both tests compare with this text. Leaving the view asks with a different last line.
constexpr const char* kAskDiscardAndGo = "設定内容が変更されている可能性があります\n設定内容を破棄して進めますか";

// The five fields of an item as typed into the view.
struct CTyped {
  // The order matters: the tests fill this by position, so the texts are source, destination,
  // files to copy, files not to copy, and names to ignore.
  std::string src, dst, copy, noCopy, ignore;
};

// The fixture puts a real view over its own document, settings and defaults and sends the view's
// questions to m_asked. Controls are found by object name: 1156 to 1160 are the five fields in the
// order of CTyped, 1113 adds, 1118 inserts, 1115 changes, 1114 deletes, 1116 and 1117 move up and
// down, and 1137 is the note about unsaved edits. Tests act through these controls and then
// compare the rows with the document.
class CopyListViewTest : public testing::Test {
 protected:
  void SetUp() override {
    m_defaults.Read();
    m_doc.OnNewDocument();
    MakeView();
  }

  void MakeView() {
    m_view = std::make_unique<CCopyListView>(m_doc, m_settings, m_defaults, m_clock);
    // Without this function the questions would not reach the recorder. Answers must be queued
    // before the click that leads to the question.
    m_view->Dialogs().ask = [this](const std::string& text, EMsgIcon icon, EMsgButtons buttons) {
      return m_asked.ShowMessage(text, icon, buttons);
    };
    m_view->resize(1000, 800);
    m_view->show();
    // A new view starts in its compact form, where the editing area is hidden and the list's
    // buttons are disabled, so nearly every test needs the full form.
    m_view->SetCompact(false);
  }

  template <class T = QWidget>
  T* Find(const char* id) const {
    T* widget = m_view->findChild<T*>(id);
    // This reports the wrong id but does not stop the test, and a null pointer is still returned
    // to the caller.
    EXPECT_NE(widget, nullptr) << "no control " << id;
    return widget;
  }
  QLineEdit* Edit(const char* id) const { return Find<QLineEdit>(id); }
  QTreeWidget* Rows() const { return Find<QTreeWidget>("1000"); }
  // isVisibleTo asks whether the label would show if the view did, so the result does not depend
  // on the state of the window itself.
  bool NoteShown() const { return Find<QLabel>("1137")->isVisibleTo(m_view.get()); }
  void Click(const char* id) { QTest::mouseClick(Find<QPushButton>(id), Qt::LeftButton); }

  // Replaces a field's text the way a person does: select all, type.
  void Type(const char* id, const std::string& text) {
    QLineEdit* edit = Edit(id);
    edit->setFocus();
    edit->selectAll();
    // The old text is deleted with a key of its own, because an empty new text sends no key
    // strokes and would otherwise leave the field as it was.
    QTest::keyClick(edit, Qt::Key_Delete);
    const QString typed = ToQt(text);
    // Japanese text arrives from the input method as a whole, not as key strokes.
    bool ascii = true;
    // One character at 0x80 or above is enough to have the whole text inserted in one step.
    for (QChar c : typed) ascii = ascii && c.unicode() < 0x80;
    if (ascii) QTest::keyClicks(edit, typed); else edit->insert(typed);
  }
  void TypeItem(const CTyped& item) {
    // All five fields are typed each time, so an empty member clears what an earlier item left in
    // its field.
    Type("1156", item.src);
    Type("1157", item.dst);
    Type("1158", item.copy);
    Type("1159", item.noCopy);
    Type("1160", item.ignore);
  }
  void ClickRow(int row) {
    QTreeWidgetItem* item = Rows()->topLevelItem(row);
    // A failed check leaves just this function, not the test that called it.
    ASSERT_NE(item, nullptr);
    // Item views take their mouse events on the viewport, and visualItemRect gives its rectangle
    // in the viewport's coordinates.
    QTest::mouseClick(Rows()->viewport(), Qt::LeftButton, {}, Rows()->visualItemRect(item).center());
    QApplication::processEvents();  // the row-change question is asked once the click is done
  }
  int SelectedRow() const {
    const auto rows = Rows()->selectedItems();
    // The result is -1 when no row is selected.
    return rows.isEmpty() ? -1 : Rows()->indexOfTopLevelItem(rows.front());
  }
  std::string Cell(int row, int column) const { return FromQt(Rows()->topLevelItem(row)->text(column)); }
  std::vector<std::string> Asked() const {
    std::vector<std::string> texts;
    for (const auto& shown : m_asked.Shown()) texts.push_back(shown.text);
    return texts;
  }
  // This reads the document and not the widgets, so a test can tell a change that reached the list
  // from one that is merely shown.
  const CCopyDirInfo& Item(int index) const { return m_doc.m_list.m_items[index]; }
  int ItemCount() const { return m_doc.m_list.m_items.GetSize(); }
  // Adds two items through the view: /a to /b and /c to /d.
  void AddTwo() {
    // The two items differ in their copy mask and so fall into groups 1 and 2. Afterwards the
    // second row is selected and there are no unsaved edits.
    TypeItem({"/a", "/b", "*.txt", "", ""});
    Click("1113");
    TypeItem({"/c", "/d", "*.doc", "", ""});
    Click("1113");
  }

  // The order of these members matters. The settings and the defaults are built from the folder's
  // path and the clock, and the view refers to the document, settings, defaults and clock. Members
  // are destroyed in reverse, so the view goes first.
  CTempDir m_dir;
  CSystemClock m_clock;
  CAppSettings m_settings{m_dir.Path()};
  CDefaultsFile m_defaults{CDefaultsFile::PathIn(m_dir.Path()), m_clock};
  CQuorvelinDoc m_doc;
  CMessageRecorder m_asked;
  std::unique_ptr<CCopyListView> m_view;
};

TEST_F(CopyListViewTest, AddingGivesRowsTheirTextsAndGroupsByEqualSettings) {
  // The spy is in place before any typing, so the count of 1 below shows that the add reports a
  // change and typing alone does not.
  QSignalSpy modified(m_view.get(), &CCopyListView::documentModified);
  TypeItem({"/src/one", "/dst/one", "*.txt", "*.bak", "tmp/"});
  EXPECT_TRUE(NoteShown());
  EXPECT_TRUE(m_view->HasUnsavedEdits());
  Click("1113");
  ASSERT_EQ(ItemCount(), 1);
  EXPECT_EQ(Item(0).m_strSrcDir, "/src/one");
  EXPECT_EQ(Item(0).m_strIgnoreMask, "tmp/");
  EXPECT_FALSE(NoteShown());
  EXPECT_FALSE(m_view->HasUnsavedEdits());
  EXPECT_TRUE(m_doc.m_bModified);
  EXPECT_EQ(modified.count(), 1);
  const std::vector<std::string> row = {"1", "/src/one", "/dst/one", "*.txt", "*.bak", "tmp/"};
  // Column 0 is the group number, and the five fields follow in the order in which they are typed.
  for (int column = 0; column < 6; ++column) EXPECT_EQ(Cell(0, column), row[column]);

  // Other folders, same settings: the same group. Another selection: a new group.
  TypeItem({"/src/two", "/dst/two", "*.txt", "*.bak", "tmp/"});
  Click("1113");
  TypeItem({"/src/three", "/dst/three", "*.cpp", "*.bak", "tmp/"});
  Click("1113");
  ASSERT_EQ(ItemCount(), 3);
  // Row 1 shares all three selections with row 0 and gets its group number. Row 2 differs in
  // "*.cpp" alone, which is enough for a new group.
  EXPECT_EQ(Cell(1, 0), "1");
  EXPECT_EQ(Cell(2, 0), "2");
  EXPECT_EQ(SelectedRow(), 2);
  // The texts went into the histories, newest first.
  EXPECT_EQ(m_defaults.History(kHistorySrcDir)[0].m_strText, "/src/three");
  EXPECT_EQ(m_defaults.History(kHistoryCopyMask)[0].m_strText, "*.cpp");
  EXPECT_TRUE(Asked().empty());
}

TEST_F(CopyListViewTest, AddingWithoutAFolderSaysWhichAndAddsNothing) {
  const struct {
    CTyped typed;
    const char* message;
  } cases[] = {
      {{"", "/d", "", "", ""}, "コピー元フォルダを指定してください"},
      {{"   ", "/d", "", "", ""}, "コピー元フォルダを指定してください"},
      {{"/s", "", "", "", ""}, "コピー先フォルダを指定してください"},
      {{"/s", "  ", "", "", ""}, "コピー先フォルダを指定してください"},
  };
  for (const auto& c : cases) {
    TypeItem(c.typed);
    Click("1113");
    EXPECT_EQ(ItemCount(), 0) << c.message;
    // This must stop the test, because back() on an empty list is undefined.
    ASSERT_FALSE(m_asked.Shown().empty());
    EXPECT_EQ(m_asked.Shown().back().text, c.message);
    EXPECT_EQ(m_asked.Shown().back().icon, EMsgIcon::kError);
    EXPECT_TRUE(NoteShown()) << "the edits are still unsaved";
  }
}

TEST_F(CopyListViewTest, InsertGoesBeforeTheSelectedRowAndChangeAsksFirst) {
  AddTwo();
  // The insert position comes from the selection, so row 1 is chosen first. The list then goes
  // from /a, /c to /a, /e, /c, with the new row selected.
  ClickRow(1);
  TypeItem({"/e", "/f", "*.log", "", ""});
  Click("1118");
  ASSERT_EQ(ItemCount(), 3);
  EXPECT_EQ(Item(1).m_strSrcDir, "/e");
  EXPECT_EQ(Item(2).m_strSrcDir, "/c");
  EXPECT_EQ(SelectedRow(), 1);

  Type("1158", "*.changed");
  // The change button asks before it writes. After No, the typed mask stays in the field and the
  // note stays up, so the second click can still apply it.
  m_asked.QueueAnswer(EMsgAnswer::kNo);
  Click("1115");
  EXPECT_EQ(Asked().back(), "設定内容を変更します\nよろしいですか");
  EXPECT_EQ(Item(1).m_strCopyMask, "*.log") << "No changes nothing";
  EXPECT_TRUE(NoteShown());

  m_asked.QueueAnswer(EMsgAnswer::kYes);
  Click("1115");
  EXPECT_EQ(Item(1).m_strCopyMask, "*.changed");
  EXPECT_EQ(Cell(1, 3), "*.changed");
  EXPECT_FALSE(NoteShown());
}

TEST_F(CopyListViewTest, MovingToAnotherRowWithoutEditsLoadsIt) {
  AddTwo();
  ClickRow(0);
  // Loading a row fills both the fields and the edit copy, which the checks below read separately.
  EXPECT_EQ(FromQt(Edit("1156")->text()), "/a");
  EXPECT_EQ(FromQt(Edit("1158")->text()), "*.txt");
  ClickRow(1);
  EXPECT_EQ(SelectedRow(), 1);
  EXPECT_EQ(FromQt(Edit("1156")->text()), "/c");
  EXPECT_EQ(m_view->EditCopy().m_strCopyMask, "*.doc");
  EXPECT_FALSE(NoteShown());
  EXPECT_TRUE(Asked().empty());
}

TEST_F(CopyListViewTest, MovingAwayFromUnsavedEditsAsksAndNoStays) {
  AddTwo();
  ClickRow(0);
  Type("1158", "*.unsaved");
  ASSERT_TRUE(NoteShown());

  // ClickRow handles the pending events itself, so this answer is consumed inside the next line.
  m_asked.QueueAnswer(EMsgAnswer::kNo);
  ClickRow(1);
  ASSERT_EQ(Asked(), std::vector<std::string>{kAskDiscardAndGo});
  // The click has already moved the selection when the question is asked, so after No it has to be
  // put back on row 0.
  EXPECT_EQ(SelectedRow(), 0);
  EXPECT_EQ(FromQt(Edit("1158")->text()), "*.unsaved");
  EXPECT_TRUE(NoteShown());
  EXPECT_EQ(Item(0).m_strCopyMask, "*.txt");

  // Asking again after No: the old row is still the one the edits belong to.
  m_asked.QueueAnswer(EMsgAnswer::kYes);
  ClickRow(1);
  ASSERT_EQ(Asked().size(), 2u);
  EXPECT_EQ(SelectedRow(), 1);
  EXPECT_EQ(FromQt(Edit("1156")->text()), "/c");
  EXPECT_EQ(FromQt(Edit("1158")->text()), "*.doc");
  EXPECT_FALSE(NoteShown());
  EXPECT_EQ(Item(0).m_strCopyMask, "*.txt") << "the discarded edits never reach the list";
}

TEST_F(CopyListViewTest, DeleteAsksAndSelectsTheNewLastRow) {
  AddTwo();
  ClickRow(1);
  m_asked.QueueAnswer(EMsgAnswer::kNo);
  // After No both items must still be there. The second click, answered Yes, is the one that
  // deletes.
  Click("1114");
  EXPECT_EQ(ItemCount(), 2);
  m_asked.QueueAnswer(EMsgAnswer::kYes);
  Click("1114");
  EXPECT_EQ(Asked().back(), "指定データを削除します\nよろしいですか");
  ASSERT_EQ(ItemCount(), 1);
  EXPECT_EQ(Rows()->topLevelItemCount(), 1);
  // Row 1 was the last row, so the selection falls back to row 0, which holds /a. The edit copy is
  // not reloaded from it and still holds /c.
  EXPECT_EQ(SelectedRow(), 0);
  EXPECT_EQ(m_view->EditCopy().m_strSrcDir, "/c") << "the edit copy stays as it was";
  // A single row can move neither up nor down.
  EXPECT_FALSE(Find<QPushButton>("1116")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>("1117")->isEnabled());
}

TEST_F(CopyListViewTest, UpAndDownMoveTheItemWithoutAskingOrReloading) {
  AddTwo();
  ClickRow(1);
  EXPECT_TRUE(Find<QPushButton>("1116")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>("1117")->isEnabled());
  // This edit is left pending on purpose: a click on another row would ask about it, while moving
  // the item must carry it along.
  Type("1158", "*.pending");
  Click("1116");
  // Just the stored items change places. The typed mask is in the field and not yet in the
  // document.
  EXPECT_EQ(Item(0).m_strSrcDir, "/c");
  EXPECT_EQ(Item(1).m_strSrcDir, "/a");
  EXPECT_EQ(Cell(0, 1), "/c");
  EXPECT_EQ(SelectedRow(), 0);
  EXPECT_EQ(FromQt(Edit("1158")->text()), "*.pending");
  EXPECT_TRUE(NoteShown());
  EXPECT_TRUE(Asked().empty());
  // The item is now in row 0, so Up is disabled, and Down brings it back to row 1.
  EXPECT_FALSE(Find<QPushButton>("1116")->isEnabled());
  Click("1117");
  EXPECT_EQ(Item(0).m_strSrcDir, "/a");
  EXPECT_EQ(SelectedRow(), 1);
}

TEST_F(CopyListViewTest, FavouriteStoreRecallAndReset) {
  TypeItem({"/s", "/d", "*.fav", "", "junk/"});
  // No answer is queued here, and the recorder's own reply lets the store go ahead. The recall
  // further down relies on the same.
  Click("1139");
  EXPECT_EQ(Asked().back(), CDefaultsFile::kAskStore);
  EXPECT_EQ(m_defaults.m_favourite.m_strCopyMask, "*.fav");

  // Reset: the options and selections go back to their defaults, the folders stay; the
  // initial state is not made the favourite when the second answer is No.
  m_asked.QueueAnswer(EMsgAnswer::kYes);
  m_asked.QueueAnswer(EMsgAnswer::kNo);
  Click("1143");
  // The questions add up over the whole test: index 0 is the store, 1 and 2 belong to this reset,
  // and 3 will be the recall.
  EXPECT_EQ(Asked()[1], CDefaultsFile::kAskReset);
  EXPECT_EQ(Asked()[2], CDefaultsFile::kAskStoreInitial);
  EXPECT_EQ(FromQt(Edit("1158")->text()), "");
  EXPECT_EQ(FromQt(Edit("1160")->text()), "");
  EXPECT_EQ(FromQt(Edit("1156")->text()), "/s");
  EXPECT_TRUE(NoteShown());
  EXPECT_EQ(m_defaults.m_favourite.m_strCopyMask, "*.fav");

  // Recall brings the favourite's options too, and they reach the list on add.
  m_defaults.m_favourite.m_prm.m_bDelDst = 1;
  Type("1156", "/other");
  // The recall replaces the selections and the options but not the folders, so "/other", typed
  // just before, must still be there.
  Click("1138");
  EXPECT_EQ(Asked()[3], CDefaultsFile::kAskRecall);
  EXPECT_EQ(FromQt(Edit("1158")->text()), "*.fav");
  EXPECT_EQ(FromQt(Edit("1156")->text()), "/other");
  Click("1113");
  ASSERT_EQ(ItemCount(), 1);
  EXPECT_EQ(Item(0).m_prm.m_bDelDst, 1);
  EXPECT_EQ(Item(0).m_strSrcDir, "/other");

  // Reset answered Yes twice: the favourite becomes the initial item.
  m_asked.QueueAnswer(EMsgAnswer::kYes);
  m_asked.QueueAnswer(EMsgAnswer::kYes);
  Click("1143");
  // The first Yes resets the edit copy, and the second also overwrites the stored favourite, so
  // both lose the delete option.
  EXPECT_EQ(m_defaults.m_favourite.m_strCopyMask, "");
  EXPECT_EQ(m_defaults.m_favourite.m_prm.m_bDelDst, 0);
  EXPECT_EQ(m_view->EditCopy().m_prm.m_bDelDst, 0);
}

TEST_F(CopyListViewTest, RecallAnsweredNoChangesNothing) {
  m_defaults.m_favourite.m_strCopyMask = "*.fav";
  // This mask differs from the favourite's, so a recall that ignored the No would show in the
  // field.
  Type("1158", "*.mine");
  m_asked.QueueAnswer(EMsgAnswer::kNo);
  Click("1138");
  EXPECT_EQ(FromQt(Edit("1158")->text()), "*.mine");
}

TEST_F(CopyListViewTest, PackingSettingsOfAnAddedItemReachEveryItem) {
  AddTwo();
  CCopyDirInfo packing;
  packing.m_prm.m_bPack = 1;
  packing.m_prm.m_bPackAll = 1;
  packing.m_prm.m_strPacAllName = "whole_%Y";
  packing.m_prm.m_bAskPacName = 0;
  // Setting the favourite directly and recalling it brings the packing options into the edit copy
  // without working the controls of the pages.
  m_defaults.m_favourite = packing;
  Click("1138");
  Type("1156", "/p");
  Type("1157", "/q");
  Click("1113");
  ASSERT_EQ(ItemCount(), 3);
  // Items 0 and 1 were added before these settings existed, so finding the values there shows that
  // the add wrote to the whole list.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Item(i).m_prm.m_bPackAll, 1);
    EXPECT_EQ(Item(i).m_prm.m_strPacAllName, "whole_%Y");
    EXPECT_EQ(Item(i).m_prm.m_bAskPacName, 0);
  }
  // m_bPack belongs to the single item: the added item brought it with 1, and the earlier ones
  // keep 0.
  EXPECT_EQ(Item(0).m_prm.m_bPack, 0) << "only the list-wide part is handed on";
}

TEST_F(CopyListViewTest, ApplyToAllWithTheFileSelectionOnlyKeepsOptionsAndFolders) {
  AddTwo();
  // The second item gets an option that the first lacks. It must survive, since only the file
  // selection will be applied.
  m_doc.m_list.m_items[1].m_prm.m_bDelDst = 1;
  ClickRow(0);
  Type("1158", "*.all");
  Type("1160", "skip/");
  CApplyChoice offered;
  m_view->Dialogs().applyToAll = [&offered](CApplyChoice& choice) {
    // The choice is copied before it is changed, so the test sees what the dialog was offered at
    // first.
    offered = choice;
    choice.m_part = EApplyPart::kFileSelection;
    return true;
  };
  m_asked.QueueAnswer(EMsgAnswer::kNo);
  Click("1212");
  EXPECT_EQ(Asked().back(), kAskDiscardAndGo);
  EXPECT_EQ(Item(1).m_strCopyMask, "*.doc") << "No stops before anything";

  Type("1158", "*.all");
  Type("1160", "skip/");
  m_asked.QueueAnswer(EMsgAnswer::kYes);  // discards the typing: the edit copy is the row's again
  Click("1212");
  EXPECT_EQ(offered.m_part, EApplyPart::kBoth) << "both parts at first";
  // Yes threw the typed "*.all" away and reloaded row 0, so its stored "*.txt" is what gets
  // applied.
  EXPECT_EQ(Item(1).m_strCopyMask, "*.txt");
  EXPECT_EQ(Item(1).m_strIgnoreMask, "");
  EXPECT_EQ(Item(1).m_strSrcDir, "/c");
  EXPECT_EQ(Item(1).m_prm.m_bDelDst, 1);
  EXPECT_TRUE(m_doc.m_bModified);
  EXPECT_EQ(SelectedRow(), 0);
}

TEST_F(CopyListViewTest, ApplyToAllWithTheTabSettingsKeepsEachItemsSelections) {
  AddTwo();
  ClickRow(0);
  m_view->Dialogs().applyToAll = [](CApplyChoice& choice) {
    choice.m_part = EApplyPart::kTabSettings;
    return true;
  };
  // The option is set behind the view's back on the row that is not shown, so the edit copy,
  // loaded from row 0, still has 0.
  m_doc.m_list.m_items[1].m_prm.m_bDelDst = 1;
  Click("1212");
  EXPECT_EQ(Item(1).m_prm.m_bDelDst, 0) << "the options of the item shown";
  EXPECT_EQ(Item(1).m_strCopyMask, "*.doc");
  EXPECT_EQ(Item(1).m_strDstDir, "/d");
  EXPECT_TRUE(Item(1).m_prm.Equals(Item(0).m_prm));
  // The options are equal now, but "*.txt" and "*.doc" still put the rows in different groups.
  EXPECT_EQ(Cell(1, 0), "2") << "the selections still differ";
}

// A stand-in for the overwrite page: its one control is the overwrite mode.
class COverwritePage final : public QWidget, public IListPage {
 public:
  // Returning true accepts the entries. The page writes its one field and leaves the rest of the
  // item to the others.
  bool SavePage(CCopyDirInfo& item) override {
    item.m_prm.m_nOverwriteMode = m_nShown;
    return true;
  }
  void LoadPage(const CCopyDirInfo& item) override { m_nShown = item.m_prm.m_nOverwriteMode; }
  void FoldersChanged(const std::string&, const std::string&) override {}
  // It is public so that a test can set it as a user would set the control.
  int m_nShown = 1;
};

TEST_F(CopyListViewTest, ApplyToAllFromTheShownPageOnlyKeepsEverythingElse) {
  auto* page = new COverwritePage;
  // The page is passed twice, once as the widget to show and once through the interface used to
  // load and save it.
  m_view->Pages()->SetPage(3, page, page);
  AddTwo();
  const struct {
    EApplyPart part;
    const char* expectedMask;  // of the second item
  } cases[] = {{EApplyPart::kTabSettings, "*.doc"}, {EApplyPart::kBoth, "*.shown"}};
  for (const auto& c : cases) {
    // Each round sets both items afresh, since the round before has already written to them.
    m_doc.m_list.m_items[0].m_strCopyMask = "*.shown";
    m_doc.m_list.m_items[1].m_strCopyMask = "*.doc";
    m_doc.m_list.m_items[1].m_prm.m_nOverwriteMode = 1;
    m_doc.m_list.m_items[1].m_prm.m_bDelDst = 1;
    // The items were changed directly in the document, so the view must reload them. It shows the
    // first item afterwards, whose mask is "*.shown".
    m_view->DocumentReplaced();
    m_view->Pages()->setCurrentIndex(3);
    // This has to follow the reload, because LoadPage would replace the 3 with the item's own
    // value.
    page->m_nShown = 3;
    m_view->Dialogs().applyToAll = [&c](CApplyChoice& choice) {
      choice = {.m_part = c.part, .m_bCurrentTabOnly = true};
      return true;
    };
    Click("1212");
    // The shown item gets the page's value as well, although it was never written with the change
    // button.
    EXPECT_EQ(Item(0).m_prm.m_nOverwriteMode, 3);
    EXPECT_EQ(Item(1).m_prm.m_nOverwriteMode, 3);
    EXPECT_EQ(Item(1).m_prm.m_bDelDst, 1) << "outside the page shown";
    EXPECT_EQ(Item(1).m_strSrcDir, "/c");
    // Limiting the choice to the shown page narrows the options alone. With both parts chosen the
    // mask is still handed on, so "*.doc" becomes "*.shown"; with the tab settings alone it stays.
    EXPECT_EQ(Item(1).m_strCopyMask, c.expectedMask);
  }
}

// The document saved after editing through the view holds exactly the bytes that
// ostrivane-cli writes for the same list.
TEST_F(CopyListViewTest, SavedDocumentEqualsWhatTheCommandLineWrites) {
  const std::string src1 = m_dir / "work/one", dst1 = m_dir / "backup/one";
  const std::string src2 = m_dir / "work/日本語 フォルダ", dst2 = m_dir / "backup/two";
  // The item that ends up second is typed first, because the next one is inserted before it. The
  // command line below adds them in the final order.
  TypeItem({src2, dst2, "*.doc *.xls", "~*", "tmp/"});
  Click("1113");
  TypeItem({src1, dst1, "*.txt", "", "*.o"});
  Click("1118");  // before the selected row: becomes the first item
  m_defaults.m_favourite.m_prm.m_bDelDst = 1;
  m_defaults.m_favourite.m_prm.m_nDateMode = 3;
  // The inserted row is selected at this point, so row 1 has to be chosen before the favourite's
  // options are brought in for it.
  ClickRow(1);
  Click("1138");  // the favourite's options, this row's folders and selections are replaced
  // The recall emptied the three selections, so they are typed again before the change button
  // stores the item.
  Type("1158", "*.doc *.xls");
  Type("1159", "~*");
  Type("1160", "tmp/");
  Click("1115");
  const std::string viewPath = m_dir / "view.qvn";
  std::string error;
  ASSERT_TRUE(m_doc.OnSaveDocument(viewPath, error)) << error;

  const std::string cliPath = m_dir / "cli.qvn";
  ASSERT_EQ(test::RunCliProgram({"new", cliPath}).status, 0);
  auto r = test::RunCliProgram({"add", cliPath, "--src", src1, "--dst", dst1, "--copy", "*.txt", "--ignore", "*.o"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The two --set options name the same fields that were set in the favourite. Every other field
  // must have the same default on both sides, or the bytes differ.
  r = test::RunCliProgram({"add", cliPath, "--src", src2, "--dst", dst2, "--copy", "*.doc *.xls", "--nocopy", "~*",
                           "--ignore", "tmp/", "--set", "m_bDelDst=1", "--set", "m_nDateMode=3"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(test::ReadFileBytes(viewPath), test::ReadFileBytes(cliPath));
}

TEST_F(CopyListViewTest, DroppedFoldersAndFilesFillTheFields) {
  const std::string folder = m_dir / "dropped";
  const std::string file = m_dir / "dropped/a.txt";
  std::filesystem::create_directories(folder);
  test::WriteFileBytes(file, "x");
  // As a drag from the file manager arrives: entering the field, then the drop.
  const auto drop = [](QWidget* target, const QList<QUrl>& urls) {
    // The events hold just a pointer to this data, so it has to live until both have been sent.
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
  };
  const QUrl folderUrl = QUrl::fromLocalFile(ToQt(folder));
  const QUrl fileUrl = QUrl::fromLocalFile(ToQt(file));

  EXPECT_TRUE(drop(Edit("1156"), {folderUrl}));
  EXPECT_EQ(FromQt(Edit("1156")->text()), folder);
  EXPECT_TRUE(NoteShown());
  EXPECT_EQ(Find<QLabel>("1110")->toolTip(), ToQt(folder)) << "the expansion follows the drop";

  EXPECT_TRUE(drop(Edit("1157"), {fileUrl}));
  EXPECT_EQ(FromQt(Edit("1157")->text()), folder) << "a file gives its folder";

  // The refused drops below must leave this text alone. A folder field takes a single local path,
  // so two entries or a web address are turned down.
  Type("1156", "/kept");
  EXPECT_FALSE(drop(Edit("1156"), {folderUrl, fileUrl}));
  EXPECT_FALSE(drop(Edit("1156"), {QUrl("https://example.invalid/x")}));
  EXPECT_EQ(FromQt(Edit("1156")->text()), "/kept");

  Type("1158", " *.c ");
  // A selection field takes several paths and adds them to its text. The outer blanks of " *.c "
  // go, and single spaces join the parts.
  EXPECT_TRUE(drop(Edit("1158"), {fileUrl, folderUrl}));
  EXPECT_EQ(FromQt(Edit("1158")->text()), "*.c " + file + " " + folder);
}

TEST_F(CopyListViewTest, PickersAndBrowsersFillTheFields) {
  std::vector<CPickEntry> offered;
  int answer = -1;
  // Both variables are captured by reference, so each step sets the answer and then reads what was
  // offered. The answer is an index into the entries, and -1 means cancelled.
  m_view->Dialogs().pick = [&](const std::vector<CPickEntry>& entries, const CPickPlacement&) {
    offered = entries;
    return answer;
  };
  // History: the seeds of the destination history; the entry chosen replaces the text.
  Type("1157", "/old");
  answer = 0;
  Click("1162");
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(FromQt(Edit("1157")->text()), offered[0].m_strValue);
  answer = -1;  // cancelled: nothing changes
  Type("1157", "/old");
  Click("1162");
  EXPECT_EQ(FromQt(Edit("1157")->text()), "/old");

  // Token: inserted at the caret, over the selection.
  Type("1157", "/bk/X");
  // In "/bk/X" the X is at index 4. Selecting that one character lets the token replace it and
  // keeps "/bk/".
  Edit("1157")->setSelection(4, 1);
  answer = 0;
  Click("1104");
  EXPECT_EQ(FromQt(Edit("1157")->text()), "/bk/" + offered[0].m_strValue);
  EXPECT_EQ(offered.size(), DestFolderPicks().size());

  std::string title;
  m_view->Dialogs().chooseFolder = [&](const std::string& t, const std::string&) -> std::optional<std::string> {
    title = t;
    return std::string("/chosen/folder");
  };
  Click("1005");
  EXPECT_EQ(title, "コピー元フォルダを選んでください");
  EXPECT_EQ(FromQt(Edit("1156")->text()), "/chosen/folder");

  std::string start;
  m_view->Dialogs().chooseFile = [&](const std::string&, const std::string& s) -> std::optional<std::string> {
    start = s;
    return std::string("/some/where/report.txt");
  };
  // The chooser returns a full path, but a selection field takes just the file name from it.
  Click("1014");
  EXPECT_EQ(FromQt(Edit("1158")->text()), "report.txt");
  Click("1016");
  // The second chooser belongs to another field, so the folder remembered is shared between the
  // two.
  EXPECT_EQ(start, "/some/where/report.txt") << "starts at the file chosen last";
  EXPECT_EQ(FromQt(Edit("1160")->text()), "report.txt");
}

TEST_F(CopyListViewTest, CompactFormHidesTheEditingAreaAndLocksTheList) {
  AddTwo();
  m_view->SetCompact(true);
  EXPECT_TRUE(m_view->IsCompact());
  EXPECT_FALSE(Find<QGroupBox>("1149")->isVisibleTo(m_view.get()));
  EXPECT_FALSE(Find("1293")->isVisibleTo(m_view.get()));
  // These six buttons change the list: add, insert, change, delete, up and down.
  for (const char* id : {"1113", "1118", "1115", "1114", "1116", "1117"}) {
    EXPECT_FALSE(Find(id)->isEnabled()) << id;
  }
  EXPECT_TRUE(Find("1130")->isEnabled());
  ClickRow(1);
  EXPECT_EQ(SelectedRow(), 1) << "rows can still be selected";
  // Clicking this control in the compact form brings the full form back.
  QTest::mouseClick(Find<QWidget>("1260"), Qt::LeftButton);
  EXPECT_FALSE(m_view->IsCompact());
  EXPECT_TRUE(Find<QGroupBox>("1149")->isVisibleTo(m_view.get()));
  EXPECT_TRUE(Find("1113")->isEnabled());
  // Row 1 was selected while the list was locked, so Up must be available as soon as the lock
  // ends.
  EXPECT_TRUE(Find("1116")->isEnabled());
  EXPECT_LT(m_view->FormMinimumSize().height(), 2000);
}

// The window shrinks and grows with the form, so the list keeps its size.
TEST_F(CopyListViewTest, TheWindowFollowsTheForm) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  // The layout gives the view to the window, which deletes it at the end of the test, before the
  // fixture's document and settings go.
  auto* view = new CCopyListView(m_doc, m_settings, m_defaults, m_clock);
  layout->addWidget(view);
  window.show();
  view->SetCompact(false);
  // The window gets 100 pixels more than it needs, so the list has spare height that a wrong
  // resize would take away or add to.
  window.resize(window.width(), window.minimumSizeHint().height() + 100);
  QApplication::processEvents();
  const int fullHeight = window.height();
  const int listHeight = view->findChild<QTreeWidget*>("1000")->height();
  view->SetCompact(true);
  // The layout settles in the event loop, so heights are measured only after the pending events
  // are handled.
  QApplication::processEvents();
  EXPECT_LT(window.height(), fullHeight - 200);
  EXPECT_EQ(view->findChild<QTreeWidget*>("1000")->height(), listHeight);
  view->SetCompact(false);
  QApplication::processEvents();
  // The height must come back exactly; a small difference would add up each time the form is
  // switched.
  EXPECT_EQ(window.height(), fullHeight);
  EXPECT_EQ(view->findChild<QTreeWidget*>("1000")->height(), listHeight);
}

TEST_F(CopyListViewTest, OpeningADocumentRefillsTheViewFromItsFirstItem) {
  CCopyDirInfo item;
  item.m_strSrcDir = "/from/doc";
  item.m_strDstDir = "/to/doc";
  item.m_strCopyMask = "*.qq";
  m_doc.m_list.m_items.Add(item);
  // The list holds its own copy of the item, so the same variable can be changed and added again.
  // Both have equal settings, hence group 1 for the second row.
  item.m_strSrcDir = "/second";
  m_doc.m_list.m_items.Add(item);
  m_doc.m_dtLastRun = CDateTime::FromParts(2024, 5, 6, 7, 8, 9);
  m_settings.LastRunDate = 1;
  // This edit belongs to the old content and must be gone after the reload.
  Type("1158", "*.unsaved");
  m_view->DocumentReplaced();
  EXPECT_EQ(Rows()->topLevelItemCount(), 2);
  EXPECT_EQ(SelectedRow(), 0);
  EXPECT_EQ(FromQt(Edit("1156")->text()), "/from/doc");
  EXPECT_EQ(FromQt(Edit("1158")->text()), "*.qq");
  EXPECT_FALSE(NoteShown());
  EXPECT_EQ(Cell(1, 0), "1");
  EXPECT_EQ(FromQt(Find<QLabel>("1292")->text()), "前回の作業完了日時：2024/05/06 07:08:09");
  m_settings.LastRunDate = 0;
  // Changing the setting does not touch the label by itself; the refresh reads it again and
  // empties the text.
  m_view->RefreshLastRunLabel();
  EXPECT_TRUE(Find<QLabel>("1292")->text().isEmpty());
}

// A text longer than a person may type (written by the command line, or on Windows)
// survives loading, changing and dropping unchanged.
TEST_F(CopyListViewTest, LongTextsAreNeverCut) {
  // This gives 301 characters, slash included.
  const std::string longSource = "/" + std::string(300, 'x');
  CCopyDirInfo item;
  item.m_strSrcDir = longSource;
  item.m_strDstDir = "/d";
  m_doc.m_list.m_items.Add(item);
  m_view->DocumentReplaced();
  Type("1158", "*.new");
  m_asked.QueueAnswer(EMsgAnswer::kYes);
  // The change writes the whole item back, including the source that nobody typed in. A length
  // limit on that field would shorten the stored path here.
  Click("1115");
  EXPECT_EQ(Item(0).m_strSrcDir, longSource);
  EXPECT_EQ(Item(0).m_strCopyMask, "*.new");
}

TEST_F(CopyListViewTest, ExpansionsFollowTheFolderFields) {
  // The destination is typed before the source, so its expansion can come out right only if a
  // change of the source updates it. The token <] gives the last part of the source folder:
  // "/work/project" yields "project".
  Type("1157", "/backup/<]");
  Type("1156", "/work/project");
  EXPECT_EQ(FromQt(Find<QLabel>("1109")->toolTip()), "/backup/project") << "the destination follows the source";
  Type("1158", "<]_*.txt");
  EXPECT_EQ(FromQt(Find<QLabel>("1111")->toolTip()), "project_*.txt");
  Type("1156", "/work/other");
  EXPECT_EQ(FromQt(Find<QLabel>("1111")->toolTip()), "other_*.txt");
  // The "." part is dropped and "x/.." cancels out, which leaves "/work/project".
  Type("1156", "/work/./x/../project");
  EXPECT_EQ(FromQt(Find<QLabel>("1110")->toolTip()), "/work/project") << "folders are shown as full paths";
}

// A page that refuses its entries keeps the user on it, and nothing reaches the list.
TEST_F(CopyListViewTest, APageThatRefusesStopsTheAddOnThatPage) {
  class CRefusingPage final : public QWidget, public IListPage {
   public:
    // Refusing is a matter of returning false; the add must then stop before it touches the list.
    bool SavePage(CCopyDirInfo&) override { return false; }
    void LoadPage(const CCopyDirInfo&) override {}
    void FoldersChanged(const std::string&, const std::string&) override {}
  };
  auto* page = new CRefusingPage;
  m_view->Pages()->SetPage(4, page, page);
  // The page put in takes over the object name of its tab, so lookups by name still find it.
  EXPECT_EQ(m_view->Pages()->widget(4)->objectName(), "168");
  TypeItem({"/s", "/d", "", "", ""});
  Click("1113");
  EXPECT_EQ(ItemCount(), 0);
  // The add was started from another tab, so the view itself has moved to the page that refused.
  EXPECT_EQ(m_view->Pages()->currentIndex(), 4);
  EXPECT_TRUE(NoteShown());
}

TEST_F(CopyListViewTest, LeavingWithUnsavedEditsAsks) {
  // Without edits the view may be left at once, and nothing is asked.
  EXPECT_TRUE(m_view->ConfirmLeavingEdits());
  EXPECT_TRUE(Asked().empty());
  Type("1158", "*.x");
  m_asked.QueueAnswer(EMsgAnswer::kNo);
  EXPECT_FALSE(m_view->ConfirmLeavingEdits());
  // No kept the edits, so the second call asks again, and this time Yes allows leaving.
  m_asked.QueueAnswer(EMsgAnswer::kYes);
  EXPECT_TRUE(m_view->ConfirmLeavingEdits());
  EXPECT_EQ(Asked().back(), "設定内容が変更されている可能性があります\n設定内容を破棄して終了しますか");
}

// A new view starts compact, from the favourite with empty folders, and tells the
// window once it stands.
TEST_F(CopyListViewTest, ANewViewStartsCompactFromTheFavourite) {
  m_defaults.m_favourite.m_strCopyMask = "*.fav";
  m_defaults.m_favourite.m_strSrcDir = "/never/used";
  // The fixture's view was built before the favourite was changed, so a second one is needed to
  // see the new start values.
  CCopyListView view(m_doc, m_settings, m_defaults, m_clock);
  // The spy can be connected after construction because the signal is sent later, from the event
  // loop that runs below.
  QSignalSpy done(&view, &CCopyListView::firstInitialisationDone);
  EXPECT_TRUE(view.IsCompact());
  EXPECT_EQ(view.EditCopy().m_strCopyMask, "*.fav");
  EXPECT_EQ(view.EditCopy().m_strSrcDir, "");
  EXPECT_FALSE(view.HasUnsavedEdits());
  QApplication::processEvents();
  EXPECT_EQ(done.count(), 1);
}

TEST_F(CopyListViewTest, EveryPageHasItsIdInTabOrder) {
  CListPages* pages = m_view->Pages();
  // This has to stop the test on a mismatch, because the loop uses the same count as an index into
  // the captions. A new page needs a new caption at its own place in the list.
  ASSERT_EQ(pages->count(), kListPageCount);
  const char* captions[] = {"一般", "拡張１", "拡張２", "上書", "削除", "属性", "圧縮", "世代管理", "エラー", "ログ", "プラグイン"};
  for (int i = 0; i < kListPageCount; ++i) {
    EXPECT_EQ(FromQt(pages->tabText(i)), captions[i]);
    EXPECT_EQ(pages->widget(i)->objectName(), ListPageInfos()[i].m_szId);
  }
}

}  // namespace
}  // namespace ostrivane::ui
