/*
 * Asks which part of the shown settings should go to every list item, and whether only the current
 * tab counts. The constructor fills the controls from the previous choice, and Choice reads the
 * answer back from them, so nothing is stored in between. UpdateEnabling keeps the notes and the
 * tab group in line with the checked radio button.
 */
#include "ui/list_apply_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ostrivane::ui {
namespace {

// The left margin of 24 sets the note in below its radio button.
QLabel* Note(const char* id, const char* text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(id);
  label->setContentsMargins(24, 0, 0, 4);
  return label;
}

}  // namespace

CListApplyDialog::CListApplyDialog(const CApplyChoice& choice, QWidget* parent)
    : QDialog(parent), m_parts(new QButtonGroup(this)) {
  setObjectName("140");
  setWindowTitle("全ての設定を同じにする");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(
      "現在表示している設定内容を\n（ｺﾋﾟｰ一覧）に登録されている全について同じ設定内容にします。\nよろしいですか？",
      this));

  auto* data = new QGroupBox("反映させるデータ", this);
  auto* dataLayout = new QVBoxLayout(data);
  const struct {
    const char* id;
    const char* text;
    EApplyPart part;
  } radios[] = {
      {"1215", "ファイル指定部のみ反映させる。", EApplyPart::kFileSelection},
      {"1216", "タブ設定部のみ反映させる。", EApplyPart::kTabSettings},
      {"1217", "ファイル指定部、タブ設定部の両方の設定を反映させる。", EApplyPart::kBoth},
  };
  m_fileNote = Note("1218", "コピーする・しない・無視するファイルの指定だけを反映します。", data);
  m_tabNote = Note("1219", "タブの設定だけを反映します。ファイルの指定は各項目のままです。", data);
  // Same order as the radio buttons, since the loop pairs them by index. The third note holds for
  // every choice, so it has no member and is never greyed.
  QLabel* notes[] = {m_fileNote, m_tabNote,
                     Note("1220", "どの場合も、コピー元・コピー先フォルダは各項目のままです。", data)};
  for (int i = 0; i < 3; ++i) {
    auto* radio = new QRadioButton(radios[i].text, data);
    radio->setObjectName(radios[i].id);
    // The enum value serves as the button's id, which lets Choice cast checkedId straight back.
    m_parts->addButton(radio, static_cast<int>(radios[i].part));
    dataLayout->addWidget(radio);
    dataLayout->addWidget(notes[i]);
  }
  // Every EApplyPart value needs a radio button above, or this lookup gives null.
  m_parts->button(static_cast<int>(choice.m_part))->setChecked(true);
  layout->addWidget(data);

  m_tabDetails = new QGroupBox("タブ詳細", this);
  m_tabDetails->setObjectName("1221");
  auto* tabLayout = new QVBoxLayout(m_tabDetails);
  m_currentTabOnly = new QCheckBox("現在表示しているタブ内容のみ反映させる", m_tabDetails);
  m_currentTabOnly->setObjectName("1213");
  m_currentTabOnly->setChecked(choice.m_bCurrentTabOnly);
  tabLayout->addWidget(m_currentTabOnly);
  layout->addWidget(m_tabDetails);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText("OK");
  buttons->button(QDialogButtonBox::Cancel)->setText("キャンセル");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  connect(m_parts, &QButtonGroup::idClicked, this, [this] { UpdateEnabling(); });
  // idClicked comes only from a user's click, so the initial choice has to be applied by hand.
  UpdateEnabling();
}

CApplyChoice CListApplyDialog::Choice() const {
  return {.m_part = static_cast<EApplyPart>(m_parts->checkedId()),
          .m_bCurrentTabOnly = m_currentTabOnly->isChecked()};
}

void CListApplyDialog::UpdateEnabling() {
  const int part = m_parts->checkedId();
  // Disabling the group leaves its check mark alone: Choice still reports it, and it is there
  // again when another part is picked.
  m_tabDetails->setEnabled(part != static_cast<int>(EApplyPart::kFileSelection));
  m_fileNote->setEnabled(part == static_cast<int>(EApplyPart::kFileSelection));
  m_tabNote->setEnabled(part == static_cast<int>(EApplyPart::kTabSettings));
}

}  // namespace ostrivane::ui
