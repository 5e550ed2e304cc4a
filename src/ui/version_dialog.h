#pragma once
// The version dialog: the program's icon, its name and version, a link to the program's
// web page, and a close button.
#include <QDialog>
#include <string>

namespace ostrivane::ui {

// "%d.%d.%d.%d" of a four-part version, of whose two low parts only the low 8 bits
// count.
std::string FormatProductVersion(int major, int minor, int build, int revision);
// The running program's version in that form.
std::string ProductVersion();
// The program's web page.
std::string HomePage();

class CVersionDialog : public QDialog {
  Q_OBJECT
 public:
  explicit CVersionDialog(QWidget* parent = nullptr);
};

}  // namespace ostrivane::ui
