/*
 * Binds each question of CListDialogs to a real Qt dialog, converting text between std::string and
 * QString on the way in and out. Each lambda keeps just the parent pointer, so the widget has to
 * outlive the struct returned. A cancelled chooser gives an empty path in Qt, which is turned into
 * nullopt here.
 */
#include "ui/list_dialogs.h"

#include <QFileDialog>

#include "ui/ask_user.h"
#include "ui/list_apply_dialog.h"
#include "ui/list_item_picker.h"
#include "ui/qt_text.h"

namespace ostrivane::ui {
namespace {

// "description|pattern|...||" as the file dialogs of the Windows program took it, in
// Qt's form; "*.*" there means every file, with or without an extension.
QString QtFilter(const std::string& filter) {
  // Dropping empty parts removes the closing "||": "Text|*.txt|All|*.*||" gives four parts and
  // ends as "Text (*.txt);;All (*)".
  const QStringList parts = ToQt(filter).split('|', Qt::SkipEmptyParts);
  QStringList filters;
  // Parts are read in pairs; a last description without a pattern is left out.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString pattern = parts[i + 1];
    pattern.replace("*.*", "*");
    filters << parts[i] + " (" + pattern + ")";
  }
  return filters.join(";;");
}

}  // namespace

CListDialogs ListDialogsFor(QWidget* parent) {
  CListDialogs dialogs;
  dialogs.ask = [parent](const std::string& text, EMsgIcon icon, EMsgButtons buttons) {
    return AskUser(parent, text, icon, buttons);
  };
  dialogs.chooseFolder = [parent](const std::string& title,
                                  const std::string& start) -> std::optional<std::string> {
    const QString folder = QFileDialog::getExistingDirectory(parent, ToQt(title), ToQt(start));
    if (folder.isEmpty()) return std::nullopt;
    return FromQt(folder);
  };
  dialogs.chooseFile = [parent](const std::string& filter,
                                const std::string& start) -> std::optional<std::string> {
    const QString file = QFileDialog::getOpenFileName(parent, QString(), ToQt(start), QtFilter(filter));
    if (file.isEmpty()) return std::nullopt;
    return FromQt(file);
  };
  dialogs.pick = [parent](const std::vector<CPickEntry>& entries, const CPickPlacement& placement) {
    CListItemPicker picker(entries, placement, parent);
    return picker.Run();
  };
  dialogs.applyToAll = [parent](CApplyChoice& choice) {
    CListApplyDialog dialog(choice, parent);
    // The caller's choice is overwritten on OK alone, so a cancelled dialog leaves the earlier
    // settings in place.
    if (dialog.exec() != QDialog::Accepted) return false;
    choice = dialog.Choice();
    return true;
  };
  return dialogs;
}

}  // namespace ostrivane::ui
