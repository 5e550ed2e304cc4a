/*
 * Builds one form field from an edit, its buttons and a label for the expanded path, and passes
 * their events on as signals. CListTextBox does no browsing or expanding itself: whoever listens
 * to its signals acts on them and sets the results through SetText and the label's SetPath. The
 * label keeps the full path and fits it again whenever the path or its width changes.
 */
#include "ui/list_text_box.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QPushButton>

#include "core/fit_path.h"
#include "ui/list_fonts.h"
#include "ui/qt_text.h"

namespace ostrivane::ui {
namespace {

constexpr int kDots = 3;

// Lets FitPathToControl measure text in pixels of a given font through the ITextMeasure interface.
class CFontMeasure final : public ITextMeasure {
 public:
  explicit CFontMeasure(const QFont& font) : m_metrics(font) {}
  int TextWidth(std::string_view text) const override { return m_metrics.horizontalAdvance(ToQt(text)); }

 private:
  QFontMetrics m_metrics;
};

QPushButton* SmallButton(const char* id, const char* text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(id);
  // Keeps Enter in a dialog from pressing this button; the tab-only focus below leaves the cursor
  // in the edit when the button is clicked.
  button->setAutoDefault(false);
  button->setFocusPolicy(Qt::TabFocus);
  // As narrow as its caption allows, in whatever font the form has.
  const QFontMetrics metrics(button->font());
  // A caption 30 pixels wide with an average character of 7 gives 30 + 14 + 8 = 52.
  button->setFixedWidth(metrics.horizontalAdvance(button->text()) + 2 * metrics.averageCharWidth() + 8);
  return button;
}

}  // namespace

CExpansionLabel::CExpansionLabel(QWidget* parent) : QLabel(parent) {
  setFont(JapaneseMonospaceFont());
  SetTextColour(this, kExpansionBlue);
  // The label takes the width the form gives it; a long path is shortened, never
  // allowed to widen the window.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  // Reserves one line even while the path is empty, so the rows below do not move when text
  // appears.
  setMinimumHeight(QFontMetrics(font()).height());
  // A path containing something like markup is shown literally.
  setTextFormat(Qt::PlainText);
}

void CExpansionLabel::SetPath(const std::string& path) {
  // The whole path is kept because Fit starts from it each time; shortening the text already shown
  // could not restore it in a wider label.
  m_strPath = path;
  setToolTip(ToQt(path));
  Fit();
}

void CExpansionLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Fit();
}

void CExpansionLabel::Fit() {
  setText(ToQt(FitPathToControl(m_strPath, CFontMeasure(font()), width(), kDots)));
}

// All controls are children of parent, which deletes them; the browse and token buttons need no
// member because they are reached only through their signals.
CListTextBox::CListTextBox(const char* caption, const CTextBoxIds& ids, EDropKind kind,
                           QGridLayout* grid, int row, QWidget* parent)
    : QObject(parent),
      m_edit(new CDropEdit(kind, parent)),
      m_expansion(new CExpansionLabel(parent)),
      m_history(SmallButton(ids.history, "↓", parent)) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(ids.label);
  label->setBuddy(m_edit);
  m_edit->setObjectName(ids.edit);
  m_edit->setFont(JapaneseMonospaceFont());
  m_expansion->setObjectName(ids.expansion);
  QPushButton* browse = SmallButton(ids.browse, "参照...", parent);
  QPushButton* token = SmallButton(ids.token, "代替", parent);
  grid->addWidget(label, row, 0);
  grid->addWidget(m_edit, row, 1);
  grid->addWidget(m_history, row, 2);
  grid->addWidget(browse, row, 3);
  grid->addWidget(token, row, 4);
  // The expansion takes the next row across columns 1 to 4, so fields in one grid must start at
  // least two rows apart.
  grid->addWidget(m_expansion, row + 1, 1, 1, 4);
  // textChanged also fires for SetText and drops, so edited is not limited to typing.
  connect(m_edit, &QLineEdit::textChanged, this, &CListTextBox::edited);
  connect(m_history, &QPushButton::clicked, this, &CListTextBox::historyClicked);
  connect(browse, &QPushButton::clicked, this, &CListTextBox::browseClicked);
  connect(token, &QPushButton::clicked, this, &CListTextBox::tokenClicked);
}

std::string CListTextBox::Text() const { return FromQt(m_edit->text()); }

// Goes through SetWholeText because a plain setText would cut the text at the edit's current
// limit.
void CListTextBox::SetText(const std::string& text) { m_edit->SetWholeText(ToQt(text)); }

}  // namespace ostrivane::ui
