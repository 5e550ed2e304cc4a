#pragma once
// The progress line of ostrivane-cli: what the run's reports say about where it is, and
// the one line drawn from that for a terminal: the item and its phase, the files and
// bytes done of the item's total, the rate and the time left, and the file being worked
// on, with its own percentage once its copy takes more than a second. The line fits the
// given width in display columns (wide characters count two), so it never wraps.
#include <cstdint>
#include <string>

#include "engine/progress.h"

namespace ostrivane::cli {

// Where the run is, as its texts last said: the item's count text, its two folders, the
// folder relative to the from side ("./" at its root) and the file.
struct CRunPosition {
  std::string count;
  std::string source;
  std::string destination;
  std::string folder;
  std::string file;
};

class CProgressLine {
 public:
  // Takes one report, made at now (milliseconds of a monotonic clock).
  void Take(const CProgressInfo& info, uint64_t now);
  // The line for at most width columns at now.
  std::string Render(size_t width, uint64_t now) const;
  const CRunPosition& Position() const { return m_position; }

 private:
  void TakeTexts(const CProgressInfo& info, uint64_t now);
  void TakeBar(const CProgressInfo& info, uint64_t now);
  // The bytes of the item done, counting the part of the current file copied so far.
  int64_t BytesDone() const;
  std::string UnitsText() const;
  std::string BytesText() const;
  std::string RateText(uint64_t now) const;
  std::string TimeLeftText(uint64_t now) const;
  // The folder and file being worked on, as one path relative to the from side.
  std::string CurrentText() const;

  CRunPosition m_position;
  std::string m_strStatus;
  int64_t m_nUnits = 0;
  int64_t m_nUnitsTotal = 0;   // 0 while the item's size is not known
  int64_t m_nBytes = 0;        // the bytes of the files done
  int64_t m_nBytesTotal = 0;   // 0 while not known
  uint64_t m_nWorkStart = 0;   // when the item bar last started
  uint64_t m_nFileStart = 0;   // when the current file text came
  bool m_bFileCopying = false;  // a report within the current file came
  int64_t m_nFileCopied = 0;
  int64_t m_nFileSize = 0;
};

// Sizes as people read them: "512 B", "1.5 KiB", "20.0 MiB", "1.2 GiB".
std::string ByteSizeText(int64_t bytes);
// Seconds as "m:ss", or "h:mm:ss" from an hour on.
std::string DurationText(int64_t seconds);

}  // namespace ostrivane::cli
