#pragma once
// The pictures of the tool bar's buttons.
class QStyle;

namespace ostrivane::ui {

class CMainFrame;

// Gives the commands on the tool bar their pictures: the style's own for the file
// commands and help, a drawn wand for the easy setup.
void SetToolBarIcons(CMainFrame& window, const QStyle& style);

}  // namespace ostrivane::ui
