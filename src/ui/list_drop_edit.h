#pragma once
// The folder and selection fields of the copy list form: edits that take files and
// folders dragged from the file manager.
#include <QLineEdit>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QMimeData;

namespace ostrivane::ui {

// The local paths a drag carries, in the order given; anything that is not a local file
// (a web address, plain text) makes the whole drag unwelcome: then none.
std::vector<std::string> LocalPaths(const QMimeData* data);

enum class EDropKind {
  kFolder,     // one item gives the field its folder: the item itself, or a file's folder
  kSelection,  // every item's full path is appended, separated by blanks
};

// The field's text after paths were dropped on it, or nothing when the drop is ignored
// (a folder field takes exactly one item). isFolder tells a folder from a file.
std::optional<std::string> TextAfterDrop(EDropKind kind, const std::string& current,
                                         const std::vector<std::string>& paths,
                                         const std::function<bool(const std::string&)>& isFolder);

class CDropEdit : public QLineEdit {
  Q_OBJECT
 public:
  static constexpr int kMaxChars = 256;

  CDropEdit(EDropKind kind, QWidget* parent = nullptr);
  // Sets the whole text even when it is longer than a person may type (a document
  // written elsewhere, a long drop): a field never cuts what it was given.
  void SetWholeText(const QString& text);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  EDropKind m_kind;
};

}  // namespace ostrivane::ui
