/*
 * Turns a drag of local files into new text for a line edit. The drag events and the drop all read
 * the paths through LocalPaths; dropEvent then lets TextAfterDrop work out the text and stores it
 * with SetWholeText. TextAfterDrop gets its folder test as a function, so its rules do not depend
 * on the disk.
 */
#include "ui/list_drop_edit.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <algorithm>

#include "core/lexical_path.h"
#include "core/text.h"
#include "ui/qt_text.h"

namespace ostrivane::ui {
std::vector<std::string> LocalPaths(const QMimeData* data) {
  std::vector<std::string> paths;
  if (data == nullptr || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    // One foreign address also discards the paths collected so far, so a mixed drag is never taken
    // in part.
    if (!url.isLocalFile()) return {};
    paths.push_back(FromQt(url.toLocalFile()));
  }
  return paths;
}

std::optional<std::string> TextAfterDrop(EDropKind kind, const std::string& current,
                                         const std::vector<std::string>& paths,
                                         const std::function<bool(const std::string&)>& isFolder) {
  if (paths.empty()) return std::nullopt;
  if (kind == EDropKind::kFolder) {
    if (paths.size() != 1) return std::nullopt;
    const std::string& path = paths.front();
    return isFolder(path) ? path : ParentPath(path);
  }
  // With " a " in the field, dropping /x and /y gives "a /x /y"; an empty field gets no leading
  // blank.
  std::string text = Trim(current);
  for (const std::string& path : paths) {
    if (!text.empty()) text += ' ';
    text += path;
  }
  return text;
}

CDropEdit::CDropEdit(EDropKind kind, QWidget* parent) : QLineEdit(parent), m_kind(kind) {
  setAcceptDrops(true);
  setMaxLength(kMaxChars);
}

void CDropEdit::SetWholeText(const QString& text) {
  // The limit is raised before the text is set, because QLineEdit cuts text to its maximum length.
  // 300 characters raise it to 300; a later text of 10 brings it back to 256.
  setMaxLength(std::max(static_cast<int>(text.size()), kMaxChars));
  setText(text);
}

void CDropEdit::dragEnterEvent(QDragEnterEvent* event) {
  // The field's kind plays no part yet; the one-item rule of a folder field is applied in
  // dropEvent.
  if (!LocalPaths(event->mimeData()).empty()) event->acceptProposedAction();
}

void CDropEdit::dragMoveEvent(QDragMoveEvent* event) {
  if (!LocalPaths(event->mimeData()).empty()) event->acceptProposedAction();
}

void CDropEdit::dropEvent(QDropEvent* event) {
  const std::vector<std::string> paths = LocalPaths(event->mimeData());
  const auto isFolder = [](const std::string& path) { return QFileInfo(ToQt(path)).isDir(); };
  const std::optional<std::string> text = TextAfterDrop(m_kind, FromQt(this->text()), paths, isFolder);
  if (!text) {
    event->ignore();
    return;
  }
  SetWholeText(ToQt(*text));
  event->acceptProposedAction();
}

}  // namespace ostrivane::ui
