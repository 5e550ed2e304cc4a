#pragma once
// The eleven setting pages of the copy list form, in tab order. Each page moves its
// part of the option block between its controls and the edit copy. Until the pages
// are built, each tab holds a placeholder that keeps the edit copy's options as they
// are; a real page replaces it with SetPage, under the same dialog id.
#include <QTabWidget>
#include <array>
#include <string>

#include "settings/copy_dir_info.h"

namespace ostrivane::ui {

// What the form asks of a setting page.
class IListPage {
 public:
  virtual ~IListPage() = default;
  // The page's controls into item; false when an entry is invalid (the page has told
  // the user), and nothing was stored.
  virtual bool SavePage(CCopyDirInfo& item) = 0;
  // item into the page's controls.
  virtual void LoadPage(const CCopyDirInfo& item) = 0;
  // The source or destination text changed: refresh what the page shows from them.
  virtual void FoldersChanged(const std::string& src, const std::string& dst) = 0;
};

// A page's caption and dialog id, in tab order.
struct CListPageInfo {
  const char* m_szCaption;
  const char* m_szId;
};
inline constexpr int kListPageCount = 11;
const std::array<CListPageInfo, kListPageCount>& ListPageInfos();

class CListPages : public QTabWidget {
  Q_OBJECT
 public:
  explicit CListPages(QWidget* parent = nullptr);

  // Puts page (a QWidget that is an IListPage) in place of the page at index.
  void SetPage(int index, QWidget* widget, IListPage* page);
  IListPage* Page(int index) const { return m_pages[index]; }

  // Every page saves into item in tab order; the first that refuses is brought to the
  // front and the saving stops there.
  bool SaveAll(CCopyDirInfo& item);
  // Only the page shown now saves into item.
  bool SaveCurrent(CCopyDirInfo& item);
  void LoadAll(const CCopyDirInfo& item);
  void FoldersChanged(const std::string& src, const std::string& dst);

 private:
  std::array<IListPage*, kListPageCount> m_pages{};
};

}  // namespace ostrivane::ui
