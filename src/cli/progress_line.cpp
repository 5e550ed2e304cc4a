/*
 * Keeps the latest state of a run from its progress reports and draws it as one line for a given
 * number of columns. Take feeds a report to the texts first and to the bar counters second; Render
 * changes nothing and works the line out anew from those members and the time it is given. Elapsed
 * times are unsigned differences, so both calls need times of one clock that does not go back.
 * Render collects the parts, drops the least needed ones, and gives the columns left over to the
 * current path.
 */
#include "cli/progress_line.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "cli/terminal_text.h"
#include "core/str_format.h"

namespace ostrivane::cli {
namespace {

// A copy shows its own percentage and the rate shows once they have run this long.
constexpr uint64_t kShowAfterMs = 1000;
// The file being worked on keeps at least this many columns before other parts go.
constexpr size_t kMinCurrentColumns = 16;
// PartsColumns counts one column for each gap, so this must stay one column wide.
constexpr const char kSeparator[] = " ";
// Its two columns are written as a plain 2 in DropToFit and Render, which must change along with
// it.
constexpr const char kCurrentSeparator[] = "  ";

// A part of the line; parts with a higher drop rank go first when the line is too long,
// rank 0 never.
struct CPart {
  std::string text;
  int dropRank;
};

// Parts of 5, 3 and 4 columns take 12 plus 2 separators, 14 in all. The empty case is apart
// because size() - 1 would wrap around.
size_t PartsColumns(const std::vector<CPart>& parts) {
  size_t columns = parts.empty() ? 0 : parts.size() - 1;  // the separators
  for (const CPart& part : parts) columns += TextColumns(part.text);
  return columns;
}

std::string JoinParts(const std::vector<CPart>& parts) {
  std::string line;
  for (const CPart& part : parts) {
    if (!line.empty()) line += kSeparator;
    line += part.text;
  }
  return line;
}

// Drops parts, highest rank first, until the parts and at least the minimum of the
// current file's columns fit width.
void DropToFit(std::vector<CPart>& parts, size_t currentColumns, size_t width) {
  // A 40-column path reserves 2 + 16 = 18, a 5-column one 7, and no path reserves nothing.
  const size_t current = currentColumns == 0 ? 0 : 2 + std::min(currentColumns, kMinCurrentColumns);
  while (PartsColumns(parts) + current > width) {
    auto highest = std::max_element(parts.begin(), parts.end(),
                                    [](const CPart& a, const CPart& b) { return a.dropRank < b.dropRank; });
    // The line may still be too long here; Render's last step deals with that.
    if (highest == parts.end() || highest->dropRank == 0) return;
    parts.erase(highest);
  }
}

}  // namespace

// Divides by 1024 until the value is below it: 1536 gives "1.5 KiB", 1048576 passes through 1024
// KiB to "1.0 MiB". Negative sizes show as "0 B", and PiB is the last unit however large the
// value.
std::string ByteSizeText(int64_t bytes) {
  static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB"};
  if (bytes < 1024) return StrPrintf("%lld B", static_cast<long long>(std::max<int64_t>(bytes, 0)));
  double value = static_cast<double>(bytes) / 1024;
  size_t unit = 0;
  while (value >= 1024 && unit + 1 < std::size(kUnits)) {
    value /= 1024;
    ++unit;
  }
  return StrPrintf("%.1f %s", value, kUnits[unit]);
}

std::string DurationText(int64_t seconds) {
  seconds = std::max<int64_t>(seconds, 0);
  // 3725 seconds give h 1, m 62 % 60 = 2 and s 5, so "1:02:05"; 65 seconds give "1:05".
  const long long h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
  return h > 0 ? StrPrintf("%lld:%02lld:%02lld", h, m, s) : StrPrintf("%lld:%02lld", m, s);
}

void CProgressLine::Take(const CProgressInfo& info, uint64_t now) {
  // Texts go first: a new file text ends the copying state, and a file progress report carrying
  // one must set it again in TakeBar.
  TakeTexts(info, now);
  TakeBar(info, now);
}

void CProgressLine::TakeTexts(const CProgressInfo& info, uint64_t now) {
  CRunPosition& p = m_position;
  // A new count text clears every other; a new side clears the phase, the folder and
  // the file; a new folder clears the file.
  if (info.count) {
    p = CRunPosition{.count = info.count};
    // The status is kept outside m_position, so the reset above does not reach it.
    m_strStatus.clear();
  }
  if (info.source || info.destination) {
    if (info.source) p.source = info.source;
    if (info.destination) p.destination = info.destination;
    m_strStatus.clear();
    p.folder.clear();
    p.file.clear();
  }
  // Set after the clearing above, so a phase that comes together with a new side is kept.
  if (info.status) m_strStatus = info.status;
  if (info.folder) {
    p.folder = info.folder;
    p.file.clear();
    m_bFileCopying = false;
  }
  if (info.file) {
    p.file = info.file;
    // The wait before the file's own percentage starts here.
    m_nFileStart = now;
    m_bFileCopying = false;
  }
}

void CProgressLine::TakeBar(const CProgressInfo& info, uint64_t now) {
  switch (info.kind) {
    case EProgressKind::kStartItemBar:
      // One unit of one: the item's size is not known yet.
      m_nUnitsTotal = info.steps == 1 && info.total == 1 ? 0 : std::max(info.total, 0);
      // What bytes means depends on the kind: the item's total here, an amount to add in an
      // advance, the current file's position in a file progress.
      m_nBytesTotal = std::max<int64_t>(info.bytes, 0);
      m_nUnits = 0;
      m_nBytes = 0;
      m_nWorkStart = now;
      m_bFileCopying = false;
      break;
    case EProgressKind::kAdvanceItemBar:
      m_nUnits += std::max(info.increment, 0);
      m_nBytes += std::max<int64_t>(info.bytes, 0);
      // The bytes just added now stand for the finished file; leaving the flag set would count its
      // copied part a second time.
      m_bFileCopying = false;
      break;
    case EProgressKind::kFileProgress:
      m_bFileCopying = true;
      m_nFileCopied = info.bytes;
      m_nFileSize = info.fileSize;
      break;
    case EProgressKind::kTexts:
    case EProgressKind::kStartListBar:
    case EProgressKind::kStepListBar:
      break;
  }
}

int64_t CProgressLine::BytesDone() const {
  // With 1000 bytes done and 300 of a 500-byte file copied this is 1300; the clamp keeps the file
  // from counting for more than its size.
  return m_nBytes + (m_bFileCopying ? std::clamp<int64_t>(m_nFileCopied, 0, m_nFileSize) : 0);
}

std::string CProgressLine::UnitsText() const {
  if (m_nUnitsTotal > 0) return StrPrintf("%lld/%lld", static_cast<long long>(m_nUnits), static_cast<long long>(m_nUnitsTotal));
  return m_nUnits > 0 ? StrPrintf("%lld", static_cast<long long>(m_nUnits)) : std::string();
}

std::string CProgressLine::BytesText() const {
  const int64_t done = BytesDone();
  if (m_nBytesTotal > 0) return ByteSizeText(done) + "/" + ByteSizeText(m_nBytesTotal);
  return done > 0 ? ByteSizeText(done) : std::string();
}

std::string CProgressLine::RateText(uint64_t now) const {
  const uint64_t elapsed = now - m_nWorkStart;
  // This wait also keeps the division below away from zero.
  if (elapsed < kShowAfterMs || BytesDone() == 0) return std::string();
  // The average since the item bar started, not the present speed: 5000000 bytes in 2000 ms are
  // 2500000 a second, "2.4 MiB/s".
  return ByteSizeText(BytesDone() * 1000 / static_cast<int64_t>(elapsed)) + "/s";
}

std::string CProgressLine::TimeLeftText(uint64_t now) const {
  const uint64_t elapsed = now - m_nWorkStart;
  const int64_t done = BytesDone();
  if (m_nBytesTotal <= 0 || elapsed < kShowAfterMs || done == 0) return std::string();
  // Assumes the rest goes at the average speed so far: 2.5 of 10 million bytes in 5000 ms leave
  // 7.5 million, so 15 seconds. Done bytes beyond the total give 0, not a negative time.
  const double seconds = static_cast<double>(m_nBytesTotal - std::min(done, m_nBytesTotal)) * elapsed / done / 1000;
  return DurationText(static_cast<int64_t>(seconds + 0.5)) + " left";
}

std::string CProgressLine::CurrentText() const {
  const CRunPosition& p = m_position;
  if (p.folder == "./" || p.folder.empty()) return ShowableText(p.file);
  if (p.file.empty()) return ShowableText(p.folder);
  return ShowableText(p.folder.back() == '/' ? p.folder + p.file : p.folder + "/" + p.file);
}

std::string CProgressLine::Render(size_t width, uint64_t now) const {
  std::vector<CPart> parts;
  // Empty texts are left out so that they cost no separator.
  const auto add = [&parts](std::string text, int dropRank) {
    if (!text.empty()) parts.push_back(CPart{ShowableText(text), dropRank});
  };
  add(m_position.count, 0);
  add(m_strStatus, 5);
  add(UnitsText(), 1);
  add(BytesText(), 2);
  add(RateText(now), 4);
  add(TimeLeftText(now), 3);
  const std::string current = CurrentText();
  std::string percent;
  if (m_bFileCopying && m_nFileSize > 0 && now - m_nFileStart >= kShowAfterMs) {
    percent = StrPrintf(" %d%%", static_cast<int>(m_nFileCopied * 100 / m_nFileSize));
  }
  DropToFit(parts, TextColumns(current) + percent.size(), width);
  std::string line = JoinParts(parts);
  const size_t used = TextColumns(line) + (line.empty() ? 0 : 2);
  // At width 60 with 30 columns of parts, used is 32; a 4-column percentage leaves the path 24.
  // Fewer than 4 columns for the path leave it out, and the test also keeps the subtraction below
  // from wrapping.
  if (!current.empty() && used + percent.size() + 4 <= width) {
    if (!line.empty()) line += kCurrentSeparator;
    line += FitLeft(current, width - used - percent.size()) + percent;
  }
  // The count text is never dropped and may alone exceed the width.
  return FitRight(line, width);
}

}  // namespace ostrivane::cli
