#pragma once
// The program keeps its texts as UTF-8 std::string; Qt keeps QString. These are the one
// place the two meet.
#include <QString>
#include <string>
#include <string_view>

namespace ostrivane::ui {

inline QString ToQt(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string FromQt(const QString& text) {
  return text.toUtf8().toStdString();
}

}  // namespace ostrivane::ui
