#pragma once
// The fonts and colours of the copy list form: its folder and selection fields and
// their expansions are set in a Japanese monospace font, and the notes are coloured.
#include <QColor>
#include <QFont>

class QWidget;

namespace ostrivane::ui {

inline const QColor kExpansionBlue(0, 0, 255);
inline const QColor kNoteRed(255, 0, 0);
inline const QColor kLastRunBlue(0, 80, 200);

// A Japanese monospace font; points 0 keeps the application's size.
QFont JapaneseMonospaceFont(int points = 0);
// Gives widget's text the colour.
void SetTextColour(QWidget* widget, const QColor& colour);

}  // namespace ostrivane::ui
