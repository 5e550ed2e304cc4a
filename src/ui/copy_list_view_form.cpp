// The controls of the copy list form and how they are laid out: the list with its
// buttons on top, the editing area in the middle (shown only in the full form), the
// test-run box and the run buttons at the bottom.
#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/copy_list_view.h"
#include "ui/list_fonts.h"
#include "ui/list_pages.h"
#include "ui/list_rows.h"
#include "ui/list_text_box.h"

namespace ostrivane::ui {
namespace {

constexpr const char* kMaskHelp =
    "ワイルドカード（* ?）と代替文字（<Y など）が使えます。"
    "先頭に「/」を付けるとコピー元フォルダの直下だけ、末尾に「/」を付けるとフォルダを指します。\n"
    "区切りは空白か「;」です。空白を含む名前は \"My Documents\" のように「\"」で囲みます。";

// The id becomes the object name, by which the button can be found. Auto-default is off so that a
// dialog around the button would not take it as the one Enter presses.
QPushButton* Button(const char* id, const char* text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(id);
  button->setAutoDefault(false);
  return button;
}

struct CBoxInfo {
  const char* caption;
  CTextBoxIds ids;
  EDropKind kind;
};
// One entry for each EBox value, in that order: BuildEditingArea indexes this table with the box
// number. A new box needs its entry here as well as in HistoryOf and LoadEditingArea.
constexpr CBoxInfo kBoxInfos[] = {
    {"コピー元フォルダ：", {"1001", "1156", "1110", "1161", "1005", "1103"}, EDropKind::kFolder},
    {"コピー先フォルダ：", {"1003", "1157", "1109", "1162", "1006", "1104"}, EDropKind::kFolder},
    {"コピーするファイル：", {"1007", "1158", "1111", "1163", "1014", "1105"}, EDropKind::kSelection},
    {"コピーしないファイル：", {"1010", "1159", "1108", "1164", "1015", "1106"}, EDropKind::kSelection},
    {"無視するファイル：", {"1012", "1160", "1112", "1165", "1016", "1107"}, EDropKind::kSelection},
};

}  // namespace

// Builds from top to bottom, and the order carries meaning: BuildListButtons connects a button to
// m_rows, and ConnectBoxes needs the boxes made by BuildEditingArea. The widgets belong to their
// Qt parents, so the raw pointers kept as members are never deleted here.
void CCopyListView::BuildForm() {
  auto* layout = new QVBoxLayout(this);
  m_lastRun = new QLabel(this);
  m_lastRun->setObjectName("1292");
  m_lastRun->setFont(JapaneseMonospaceFont());
  SetTextColour(m_lastRun, kLastRunBlue);
  layout->addWidget(m_lastRun);
  m_rows = new CListRows(this);
  // Room for about six lines of text: with a font height of 16 pixels the list never gets lower
  // than 96.
  m_rows->setMinimumHeight(6 * m_rows->fontMetrics().height());
  // Only the list has a stretch factor, so spare height goes to it and not to the buttons or the
  // editing area.
  layout->addWidget(m_rows, 1);
  layout->addWidget(BuildListButtons());
  m_editArea = BuildEditingArea();
  layout->addWidget(m_editArea);
  layout->addWidget(BuildRunButtons());
  connect(m_rows, &QTreeWidget::itemSelectionChanged, this, &CCopyListView::OnRowSelected);
  ConnectBoxes();
}

QWidget* CCopyListView::BuildListButtons() {
  auto* frame = new QWidget(this);
  frame->setObjectName("1262");
  auto* row = new QHBoxLayout(frame);
  row->setContentsMargins(0, 0, 0, 0);
  m_formButton = new QToolButton(frame);
  m_formButton->setObjectName("1260");
  m_formButton->setAutoRaise(false);
  // Reads m_bCompact at the click, so the one button switches both ways.
  connect(m_formButton, &QToolButton::clicked, this, [this] { SetCompact(!m_bCompact); });
  row->addWidget(m_formButton);
  m_add = Button("1113", "▲ 追加", frame);
  m_insert = Button("1118", "△ 挿入", frame);
  m_change = Button("1115", "⇔ 変更", frame);
  m_delete = Button("1114", "▼ 削除", frame);
  m_up = Button("1116", "↑ 上へ", frame);
  m_down = Button("1117", "↓ 下へ", frame);
  for (QPushButton* button : {m_add, m_insert, m_change, m_delete, m_up, m_down}) row->addWidget(button);
  connect(m_add, &QPushButton::clicked, this, [this] { AddItem(false); });
  connect(m_insert, &QPushButton::clicked, this, [this] { AddItem(true); });
  connect(m_change, &QPushButton::clicked, this, &CCopyListView::ChangeItem);
  connect(m_delete, &QPushButton::clicked, this, &CCopyListView::DeleteItem);
  connect(m_up, &QPushButton::clicked, this, [this] { MoveItem(true); });
  connect(m_down, &QPushButton::clicked, this, [this] { MoveItem(false); });
  row->addStretch(1);
  m_note = new QLabel("設定内容に変更がありました", frame);
  m_note->setObjectName("1137");
  SetTextColour(m_note, kNoteRed);
  // Stays hidden until MarkChanged shows it; ClearChanged hides it again.
  m_note->hide();
  row->addWidget(m_note);
  m_plus = Button("1293", "ぷらすα...", frame);
  connect(m_plus, &QPushButton::clicked, this, [this] { NotReadyYet("ぷらすα"); });
  row->addWidget(m_plus);
  m_fit = Button("1130", "セル幅を表示文字列に合わす", frame);
  connect(m_fit, &QPushButton::clicked, m_rows, &CListRows::FitColumnsToContents);
  row->addWidget(m_fit);
  return frame;
}

QGroupBox* CCopyListView::BuildEditingArea() {
  auto* area = new QGroupBox(this);
  area->setObjectName("1149");
  auto* layout = new QVBoxLayout(area);
  auto* grid = new QGridLayout;
  grid->setVerticalSpacing(1);
  grid->setColumnStretch(1, 1);
  for (int box = 0; box < kBoxCount; ++box) {
    const CBoxInfo& info = kBoxInfos[box];
    // Each box is given two grid rows, so the five start at rows 0, 2, 4, 6 and 8.
    m_boxes[box] = new CListTextBox(info.caption, info.ids, info.kind, grid, 2 * box, area);
  }
  layout->addLayout(grid);
  auto* help = new QLabel(kMaskHelp, area);
  help->setObjectName("1008");
  help->setWordWrap(true);
  layout->addWidget(help);
  m_pages = new CListPages(area);
  layout->addWidget(m_pages, 0, Qt::AlignHCenter);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  // Kept as a member because UpdateButtons enables it only while a row is selected. The three
  // buttons after it work on the edit copy alone and need no row, so local pointers are enough.
  m_applyAll = Button("1212", "全て（ｺﾋﾟｰ一覧）同じ設定にする...", area);
  QPushButton* take = Button("1138", "お気に入り設定", area);
  QPushButton* store = Button("1139", "現在の内容を『お気に入り』設定として記憶する", area);
  QPushButton* reset = Button("1143", "初期状態にする", area);
  for (QPushButton* button : {m_applyAll, take, store, reset}) buttons->addWidget(button);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  connect(m_applyAll, &QPushButton::clicked, this, &CCopyListView::ApplyToAll);
  connect(take, &QPushButton::clicked, this, &CCopyListView::RecallFavourite);
  connect(store, &QPushButton::clicked, this, &CCopyListView::StoreFavourite);
  connect(reset, &QPushButton::clicked, this, &CCopyListView::ResetFavourite);
  return area;
}

QWidget* CCopyListView::BuildRunButtons() {
  auto* bar = new QWidget(this);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch(1);
  m_testRun = new QCheckBox("テスト動作", bar);
  m_testRun->setObjectName("1204");
  row->addWidget(m_testRun);
  QPushButton* start = Button("1142", "コピー開始", bar);
  QPushButton* reverse = Button("1141", "逆コピー開始", bar);
  QPushButton* quit = Button("1140", "終了", bar);
  for (QPushButton* button : {start, reverse, quit}) row->addWidget(button);
  connect(start, &QPushButton::clicked, this, [this] { NotReadyYet("コピー開始"); });
  connect(reverse, &QPushButton::clicked, this, [this] { NotReadyYet("逆コピー開始"); });
  // The window is looked up at the click, since the view may be placed in another widget after it
  // was built. Closing it this way goes through its normal close event.
  connect(quit, &QPushButton::clicked, this, [this] { window()->close(); });
  return bar;
}

void CCopyListView::ConnectBoxes() {
  for (int i = 0; i < kBoxCount; ++i) {
    const auto box = static_cast<EBox>(i);
    CListTextBox* field = m_boxes[box];
    // The box number is captured by value, because the loop's variables are gone when the signal
    // arrives. With the view as context object, Qt drops the connection when the view is
    // destroyed.
    connect(field, &CListTextBox::edited, this, [this, box] { BoxEdited(box); });
    connect(field, &CListTextBox::historyClicked, this, [this, box] { PickHistory(box); });
    connect(field, &CListTextBox::tokenClicked, this, [this, box] { PickToken(box); });
    connect(field, &CListTextBox::browseClicked, this, [this, box] { Browse(box); });
  }
}

// Shows or hides the editing area and resizes the window by the same height. Both heights are
// measured before anything is shown or hidden, as they could not be recovered afterwards.
void CCopyListView::SetCompact(bool compact) {
  // The editing area's height as shown; before it was ever laid out, what it asks for.
  const int editHeight = m_editArea->isVisible() ? m_editArea->height() : m_editArea->sizeHint().height();
  const int topHeight = window()->height();  // showing the area may enlarge the window itself
  // m_bCompact starts as false, so the constructor's call with true counts as a change and runs
  // the whole method.
  const bool changed = compact != m_bCompact;
  m_bCompact = compact;
  m_editArea->setVisible(!compact);
  m_plus->setVisible(!compact);
  m_formButton->setArrowType(compact ? Qt::DownArrow : Qt::UpArrow);
  m_formButton->setToolTip(compact ? "設定の編集欄を表示します" : "設定の編集欄を隠します");
  // A first setting for all six buttons. In the full form UpdateButtons then narrows it by row and
  // count; in the compact form it returns early, so this loop is what disables them.
  for (QPushButton* button : {m_add, m_insert, m_change, m_delete, m_up, m_down}) button->setEnabled(!compact);
  UpdateButtons();
  // A call that keeps the current form has only refreshed the controls: no resize and no signal.
  if (!changed) return;
  // The window grows and shrinks with the form, so the list keeps its size.
  QWidget* top = window();
  // A view that is its own window is left at its size, and so is a window that is hidden or
  // maximized.
  if (top != this && top->isVisible() && !top->isMaximized()) {
    // The window's new minimum first, from the form's: the layout request that showing or
    // hiding the area posted is delivered now, so that whoever sizes the window by the
    // form (its event filter) has the new minimum before the resize, not after it.
    QCoreApplication::sendPostedEvents(this, QEvent::LayoutRequest);
    layout()->activate();
    // The outer layout comes second, because its minimum is worked out from the form's.
    if (top->layout() != nullptr) top->layout()->activate();
    const int delta = editHeight + layout()->spacing();
    // The area brings one layout gap with it. With an area of 300 and a spacing of 6, a window 400
    // high grows to 706, and hiding an area still 300 high brings it back to 400.
    top->resize(top->width(), topHeight + (compact ? -delta : delta));
  }
  // Sent also when the window was not resized, since the form's minimum size has changed either
  // way.
  emit formChanged(compact);
}

bool CCopyListView::IsTestRun() const { return m_testRun->isChecked(); }

}  // namespace ostrivane::ui
