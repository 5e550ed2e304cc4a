#include "ui/list_pages.h"

#include <QFontMetrics>
#include <QWidget>

namespace ostrivane::ui {
namespace {

// Holds the place of a page that is not built yet: it shows nothing and leaves the
// options of the edit copy untouched.
class CPlaceholderPage final : public QWidget, public IListPage {
 public:
  explicit CPlaceholderPage(QWidget* parent) : QWidget(parent) {
    // The room a settings page needs, in the form's font, so the form keeps its size
    // when the pages arrive.
    const QFontMetrics metrics(font());
    setMinimumSize(metrics.averageCharWidth() * kPageChars, metrics.height() * kPageLines);
  }
  bool SavePage(CCopyDirInfo&) override { return true; }
  void LoadPage(const CCopyDirInfo&) override {}
  void FoldersChanged(const std::string&, const std::string&) override {}

 private:
  static constexpr int kPageChars = 72;
  static constexpr int kPageLines = 11;
};

}  // namespace

const std::array<CListPageInfo, kListPageCount>& ListPageInfos() {
  static const std::array<CListPageInfo, kListPageCount> infos = {{
      {"一般", "130"},
      {"拡張１", "165"},
      {"拡張２", "173"},
      {"上書", "167"},
      {"削除", "168"},
      {"属性", "169"},
      {"圧縮", "176"},
      {"世代管理", "172"},
      {"エラー", "170"},
      {"ログ", "171"},
      {"プラグイン", "175"},
  }};
  return infos;
}

CListPages::CListPages(QWidget* parent) : QTabWidget(parent) {
  setObjectName("1017");
  setUsesScrollButtons(false);  // every caption stays in sight
  for (int i = 0; i < kListPageCount; ++i) {
    auto* page = new CPlaceholderPage(this);
    page->setObjectName(ListPageInfos()[i].m_szId);
    addTab(page, ListPageInfos()[i].m_szCaption);
    m_pages[i] = page;
  }
  setCurrentIndex(0);
}

void CListPages::SetPage(int index, QWidget* widget, IListPage* page) {
  const CListPageInfo& info = ListPageInfos()[index];
  widget->setObjectName(info.m_szId);
  QWidget* old = this->widget(index);
  const int current = currentIndex();
  removeTab(index);
  insertTab(index, widget, info.m_szCaption);
  setCurrentIndex(current);
  m_pages[index] = page;
  delete old;
}

bool CListPages::SaveAll(CCopyDirInfo& item) {
  for (int i = 0; i < kListPageCount; ++i) {
    if (!m_pages[i]->SavePage(item)) {
      setCurrentIndex(i);
      return false;
    }
  }
  return true;
}

bool CListPages::SaveCurrent(CCopyDirInfo& item) { return m_pages[currentIndex()]->SavePage(item); }

void CListPages::LoadAll(const CCopyDirInfo& item) {
  for (IListPage* page : m_pages) page->LoadPage(item);
}

void CListPages::FoldersChanged(const std::string& src, const std::string& dst) {
  for (IListPage* page : m_pages) page->FoldersChanged(src, dst);
}

}  // namespace ostrivane::ui
