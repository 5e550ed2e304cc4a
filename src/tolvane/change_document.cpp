#include "tolvane/change_document.h"

#include "core/lexical_path.h"
#include "core/str_format.h"
#include "core/text.h"
#include "platform/file_io.h"
#include "platform/file_ops.h"
#include "platform/line_reader.h"
#include "platform/process.h"
#include "platform/process_paths.h"
#include "platform/program_run.h"
#include "tolvane/expansion.h"
#include "tolvane/texts.h"

namespace ostrivane::tolvane {
namespace {

constexpr char kDiffName[] = "diff";
// The document is written in pieces of about this size.
constexpr size_t kWriteChunk = 65536;

// The report's texts ("Only in", "Binary files") are the ones the exclusion strings
// expect, whatever language the desktop speaks; the names in it stay as they are.
std::vector<CEnvironmentChange> DiffEnvironment() {
  std::vector<CEnvironmentChange> changes{{"LANGUAGE", "", true}, {"LC_MESSAGES", "C", false}};
  const std::string all = EnvironmentValue("LC_ALL");
  if (!all.empty()) {
    changes.push_back({"LC_ALL", "", true});
    changes.push_back({"LC_CTYPE", all, false});
  }
  return changes;
}

bool Excluded(const std::string& line, const std::vector<std::string>& exclusions) {
  for (const std::string& exclusion : exclusions) {
    if (line.compare(0, exclusion.size(), exclusion) == 0) return true;
  }
  return false;
}

// Writes the kept lines of the raw report into the document, creating it (or, when
// append, adding to it) only once there is a line to write. False when the document
// could not be written completely; opened tells whether it was opened at all.
class CFilteredDocument {
 public:
  CFilteredDocument(const std::string& path, bool append, IClock& clock)
      : m_path(path), m_append(append), m_clock(clock) {}

  // False, with the errno in error, when the line cannot be written.
  bool Add(const std::string& line, int& error) {
    if (!m_file.IsOpen() && !Open(error)) return false;
    m_pending += line;
    m_pending += "\r\n";
    return m_pending.size() < kWriteChunk || Flush(error);
  }
  bool Finish(int& error) {
    if (!m_file.IsOpen()) return true;
    return Flush(error) && m_file.CloseWritten(&error);
  }
  bool Opened() const { return m_bOpened; }
  bool OpenFailed() const { return m_bOpenFailed; }

 private:
  bool Open(int& error) {
    const EOpenMode mode = m_append ? EOpenMode::kAppend : EOpenMode::kWrite;
    m_bOpened = OpenRetry(m_file, m_path, mode, 0, m_clock, &error) == EOpenResult::kOpened;
    m_bOpenFailed = !m_bOpened;
    return m_bOpened;
  }
  bool Flush(int& error) {
    const bool written = m_file.Write(m_pending, &error);
    m_pending.clear();
    return written;
  }

  std::string m_path;
  bool m_append;
  IClock& m_clock;
  CFileHandle m_file;
  std::string m_pending;
  bool m_bOpened = false;
  bool m_bOpenFailed = false;
};

}  // namespace

std::vector<std::string> SplitDiffOptions(const std::string& options) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  char quote = '\0';
  for (char c : options) {
    if (quote != '\0') {
      if (c == quote) {
        quote = '\0';
      } else {
        word += c;
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
      inWord = true;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  for (std::string& each : words) {
    if (each == "--dos") each = "--strip-trailing-cr";
  }
  return words;
}

std::string DiffProgramPath(const std::string& folderSetting) {
  const std::string folder = Trim(folderSetting);
  if (!folder.empty()) return JoinPath(folder, kDiffName);
  const std::string found = FindProgramOnPath(kDiffName);
  return found.empty() ? std::string(kDiffName) : found;
}

bool DiffProgramExists(const std::string& path) { return IsRunnableFile(path); }

bool CChangeDocuments::Write(const CDocumentJob& job, const std::string& oldSide, const std::string& newSide) {
  const std::string document = JoinPath(job.folder, Dated(job.name, m_clock));
  const std::string raw = document + "_w";
  const bool reported = RunDiff(job, oldSide, newSide, raw);
  const bool filtered = reported && Filter(job, raw, document);
  static_cast<void>(RemoveFile(raw));
  return filtered;
}

bool CChangeDocuments::RunDiff(const CDocumentJob& job, const std::string& oldSide, const std::string& newSide,
                               const std::string& raw) {
  CFileHandle rawFile;
  int error = 0;
  if (OpenRetry(rawFile, raw, EOpenMode::kWrite, 0, m_clock, &error) != EOpenResult::kOpened) {
    ShowRunError(m_front, m_owner, StrPrintf(kCannotCreate, raw.c_str()));
    return false;
  }
  std::vector<std::string> arguments = job.options;
  // A link in either tree is compared as a link, never followed out of it.
  arguments.insert(arguments.end(), {"--no-dereference", "--", oldSide, newSide});
  CProgramEnd end;
  const bool ran = RunProgramToFile(job.diffProgram, arguments, rawFile.Fd(), DiffEnvironment(), end, &error);
  rawFile.Close();
  if (ran && end.exitCode < 2) return true;
  // 0: no differences, 1: differences; anything else is trouble, which it has told us.
  ShowRunError(m_front, m_owner,
               ran ? StrPrintf(kDiffFailed, end.exitCode, job.diffProgram.c_str(), end.errorText.c_str())
                   : StrPrintf(kDiffNotStarted, job.diffProgram.c_str(), SystemErrorText(error).c_str()));
  return false;
}

bool CChangeDocuments::Filter(const CDocumentJob& job, const std::string& raw, const std::string& document) {
  CFileHandle rawRead;
  int error = 0;
  if (OpenRetry(rawRead, raw, EOpenMode::kRead, 0, m_clock, &error) != EOpenResult::kOpened) {
    ShowOpenFailure(raw);
    return true;
  }
  CFilteredDocument out(document, m_written.count(document) != 0, m_clock);
  CLineReader reader(rawRead.Fd());
  std::string line;
  bool written = true;
  while (written && reader.Next(line)) {
    if (!Excluded(line, job.exclusions)) written = out.Add(line, error);
  }
  written = written && out.Finish(error);
  if (out.Opened()) m_written.insert(document);
  if (out.OpenFailed()) {
    ShowOpenFailure(document);
    return true;
  }
  if (written && !reader.Failed()) return true;
  // Part of the report is missing: copying on would overwrite what it should record.
  const int code = reader.Failed() ? reader.Error() : error;
  ShowRunError(m_front, m_owner, StrPrintf(kCannotCreate, document.c_str()) + "\n" + SystemErrorText(code));
  return false;
}

void CChangeDocuments::ShowOpenFailure(const std::string& path) {
  m_front.ShowMessage(m_owner, kDiffCaption, StrPrintf(kCannotOpen, path.c_str()), EMsgIcon::kError, EMsgButtons::kOk);
}

}  // namespace ostrivane::tolvane
