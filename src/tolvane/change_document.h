#pragma once
// The change document: before an item is copied, GNU diff compares the destination
// (the old side) with the source (the new side), and its report, less the lines that
// begin with an exclusion string, goes into one text document. The tool is started
// with an argument vector, never through a shell, its output going into a raw file
// beside the document.
#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "tolvane/front.h"

namespace ostrivane::tolvane {

// The options text split into words: blanks separate, double or single quotes keep
// blanks inside a word (the quotes themselves go), nothing else is interpreted. The
// Windows option "--dos", which GNU diff does not know, becomes "--strip-trailing-cr".
std::vector<std::string> SplitDiffOptions(const std::string& options);

// The diff program of the tool-folder setting: trimmed, not expanded; empty means the
// "diff" found on PATH, else folder/diff. The path to report when it is missing is
// what is returned then ("diff" when PATH has none).
std::string DiffProgramPath(const std::string& folderSetting);
// True when the path names a program that can run (a folder does not count).
bool DiffProgramExists(const std::string& path);

struct CDocumentJob {
  std::string diffProgram;
  std::vector<std::string> options;  // as SplitDiffOptions gives them
  std::vector<std::string> exclusions;
  std::string folder;  // expanded
  std::string name;    // expanded, its date-time codes still to fill
};

// The documents of one run. Two items handled within the same second name the same
// document: the later one adds to it instead of replacing it.
class CChangeDocuments {
 public:
  // owner: the window the messages belong to.
  CChangeDocuments(ITolvaneFront& front, void* owner, IClock& clock) : m_front(front), m_owner(owner), m_clock(clock) {}

  // Compares oldSide with newSide and writes the document. False, after a message, when
  // the run must stop: the raw file cannot be made, the tool cannot be started, it
  // failed (exit code 2 or more), or the document could not be written whole. A
  // document that cannot be opened is reported and the run goes on.
  bool Write(const CDocumentJob& job, const std::string& oldSide, const std::string& newSide);

 private:
  // The tool's report into the raw file.
  bool RunDiff(const CDocumentJob& job, const std::string& oldSide, const std::string& newSide, const std::string& raw);
  // The report's kept lines into the document.
  bool Filter(const CDocumentJob& job, const std::string& raw, const std::string& document);
  void ShowOpenFailure(const std::string& path);

  ITolvaneFront& m_front;
  void* m_owner;
  IClock& m_clock;
  std::set<std::string> m_written;
};

}  // namespace ostrivane::tolvane
