/*
 * Builds the version dialog and the texts it shows. The version numbers and the home page are
 * macros that the build can define; the values here stand in when it does not.
 */
#include "ui/version_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/str_format.h"
#include "ui/qt_text.h"

#ifndef OSTRIVANE_VERSION_NUMBERS
// Expands to the four arguments of FormatProductVersion, so a definition from the build must also
// be four integers separated by commas.
#define OSTRIVANE_VERSION_NUMBERS 0, 0, 0, 0
#endif
#ifndef OSTRIVANE_HOMEPAGE
#define OSTRIVANE_HOMEPAGE ""
#endif

namespace ostrivane::ui {

std::string FormatProductVersion(int major, int minor, int build, int revision) {
  // A build number of 260 is shown as 4.
  return StrPrintf("%d.%d.%d.%d", major, minor, build & 0xFF, revision & 0xFF);
}

std::string ProductVersion() { return FormatProductVersion(OSTRIVANE_VERSION_NUMBERS); }

std::string HomePage() { return OSTRIVANE_HOMEPAGE; }

CVersionDialog::CVersionDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("100");
  setWindowTitle(QString::fromUtf8("ﾊﾞｰｼﾞｮﾝ情報"));

  auto* icon = new QLabel(this);
  // The icon is three text lines high, so it follows the font size.
  const int side = fontMetrics().height() * 3;
  icon->setPixmap(QApplication::windowIcon().pixmap(side, side));
  icon->setAlignment(Qt::AlignTop);

  auto* version = new QLabel(ToQt(StrPrintf("OSTRIVANE Version %s", ProductVersion().c_str())), this);
  version->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* link = new QLabel(this);
  link->setObjectName("1278");
  // Escaped because the address is placed in HTML twice, as the link's target and as its text.
  const QString page = ToQt(HomePage()).toHtmlEscaped();
  link->setText(QString("<a href=\"%1\">%1</a>").arg(page));
  link->setTextFormat(Qt::RichText);
  link->setOpenExternalLinks(true);

  auto* close = new QPushButton(QString::fromUtf8("閉じる"), this);
  close->setObjectName("1");
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  auto* texts = new QVBoxLayout;
  texts->addWidget(version);
  texts->addWidget(link);
  texts->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(icon);
  top->addSpacing(fontMetrics().averageCharWidth() * 2);
  top->addLayout(texts, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(buttons);
  // The dialog keeps the size its contents ask for and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace ostrivane::ui
