#include "ui/list_fonts.h"

#include <QApplication>
#include <QPalette>
#include <QStringList>
#include <QWidget>

namespace ostrivane::ui {

QFont JapaneseMonospaceFont(int points) {
  QFont font = QApplication::font();
  // The first of these that is installed wins; the setup installs the IPA fonts.
  font.setFamilies({"IPAGothic", "Noto Sans Mono CJK JP", "VL Gothic", "monospace"});
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  if (points > 0) font.setPointSize(points);
  return font;
}

void SetTextColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, colour);
  palette.setColor(QPalette::Text, colour);
  widget->setPalette(palette);
}

}  // namespace ostrivane::ui
