#include "pack/unlha_archiver.h"

#include <cerrno>
#include <vector>

#include "core/lexical_path.h"
#include "core/str_format.h"
#include "engine/own_entries.h"
#include "platform/dir_reader.h"
#include "platform/file_ops.h"
#include "platform/file_replace.h"

namespace ostrivane {
namespace {

constexpr size_t kCopyBufferBytes = 1024 * 1024;

bool HoldsQuote(const std::string& path) { return path.find('"') != std::string::npos; }

// The folder as the archiver takes it: one "/" at its end.
std::string FolderArgument(const std::string& folder) {
  std::string text = folder;
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text == "/" ? text : text + "/";
}

std::string CommandLine(const char* format, const std::string& archive, const std::string& folder) {
  if (HoldsQuote(archive) || HoldsQuote(folder)) return std::string();
  return StrPrintf(format, archive.c_str(), FolderArgument(folder).c_str());
}

// The refusal for the first of the paths that holds a double quote; empty when none.
std::string QuoteRefusal(std::initializer_list<const std::string*> paths) {
  for (const std::string* path : paths) {
    if (HoldsQuote(*path)) return StrPrintf(kQuoteInPathFormat, path->c_str());
  }
  return std::string();
}

// Removes a leftover of the archiver's work; a file that is not there is no failure.
void DeleteQuietly(const std::string& path, IClock& clock) {
  if (PathKind(path) == EPathKind::kNothing) return;
  std::string ignored;
  static_cast<void>(DeletePathEntry(path, ignored, clock));
}

// Copies of the archive that killed runs left beside it under an aside name
// ("B<n>#@_" and the archive's name). The archive takes its name only once its copy is
// whole, so such a copy never holds the only state of anything; once the new archive is
// in place they go.
void RemoveUnfinishedCopies(const std::string& archive, IClock& clock) {
  const std::string folder = ParentPath(archive);
  const std::string name = LastComponent(archive);
  std::vector<std::string> copies;
  {
    CDirReader reader;
    if (!reader.Open(folder, clock, 0, 0)) return;
    CDirEntry entry;
    while (reader.Next(entry)) {
      if (entry.kind != EEntryKind::kFile || !IsAsideName(entry.name)) continue;
      if (entry.name.substr(entry.name.find("#@_") + 3) == name) copies.push_back(JoinPath(folder, entry.name));
    }
  }
  for (const std::string& copy : copies) DeleteQuietly(copy, clock);
}

}  // namespace

std::string PackCommandLine(const std::string& archive, const std::string& folder) {
  return CommandLine("a -rxad \"%s\" \"%s\" *.*", archive, folder);
}

std::string UnpackCommandLine(const std::string& archive, const std::string& folder) {
  return CommandLine("e -rxam \"%s\" \"%s\"", archive, folder);
}

void CUnlhaArchiver::WaitUntilFree() {
  while (m_api.GetRunning() != 0) m_clock.Sleep(kBusyWaitStepMs);
}

std::string CUnlhaArchiver::RunCommand(const std::string& line) {
  std::string reason;
  const int result = m_api.Run(line, reason);
  if (result == 0) return std::string();
  std::string text = StrPrintf(kUnlhaErrorFormat, static_cast<unsigned>(result));
  if (!reason.empty()) text += "\n" + reason;
  return text;
}

std::unique_ptr<INotice> CUnlhaArchiver::OpenCopyNotice() {
  if (!m_pNotices) return nullptr;
  return m_pNotices->OpenNotice(kArchiveCopyNotice, std::string());
}

bool CUnlhaArchiver::EnsureBuffers() {
  return m_buffers.WorkSize() != 0 || m_buffers.Allocate(kCopyBufferBytes, nullptr);
}

std::string CUnlhaArchiver::CopyArchive(const std::string& from, const std::string& to) {
  const auto notice = OpenCopyNotice();
  if (!EnsureBuffers()) return StrPrintf(kArchiveCopyFailedFormat, FileFailureDescription(ENOMEM).c_str());
  std::string error;
  if (CopyFileReplacing(from, to, m_buffers, m_clock, error)) return std::string();
  return StrPrintf(kArchiveCopyFailedFormat, error.c_str());
}

std::string CUnlhaArchiver::Pack(const std::string& folder, const std::string& archive, const std::string& work) {
  if (!m_api.Load()) return kArchiverMissing;
  WaitUntilFree();
  if (IsFolderEmpty(folder, m_clock)) {
    std::string error;
    if (PathKind(archive) == EPathKind::kNothing || DeletePathEntry(archive, error, m_clock)) return std::string();
    return error;
  }
  const std::string built = JoinPath(work, LastComponent(archive));
  std::string failure = QuoteRefusal({&folder, &built, &archive});
  if (failure.empty()) failure = PackInto(folder, archive, built);
  DeleteQuietly(built, m_clock);
  return failure;
}

std::string CUnlhaArchiver::PackInto(const std::string& folder, const std::string& archive, const std::string& built) {
  // The archiver adds to an archive that is there: the build starts from nothing.
  DeleteQuietly(built, m_clock);
  std::string failure = RunCommand(PackCommandLine(built, folder));
  if (!failure.empty()) return failure;
  failure = CopyArchive(built, archive);
  if (failure.empty()) RemoveUnfinishedCopies(archive, m_clock);
  return failure;
}

std::string CUnlhaArchiver::Extract(const std::string& archive, const std::string& into, const std::string& work) {
  if (!m_api.Load()) return kArchiverMissing;
  WaitUntilFree();
  CDirEntry entry;
  int code = 0;
  // Only an archive that is not there at all is a first run; one that cannot be looked
  // at fails below, when it is copied.
  if (!StatEntry(archive, entry, &code) && code == ENOENT) return std::string();
  const std::string copy = JoinPath(work, LastComponent(archive));
  std::string failure = QuoteRefusal({&archive, &copy, &into});
  if (failure.empty()) failure = UnpackFrom(archive, into, copy);
  DeleteQuietly(copy, m_clock);
  return failure;
}

std::string CUnlhaArchiver::UnpackFrom(const std::string& archive, const std::string& into, const std::string& copy) {
  const std::string failure = CopyArchive(archive, copy);
  return failure.empty() ? RunCommand(UnpackCommandLine(copy, into)) : failure;
}

}  // namespace ostrivane
