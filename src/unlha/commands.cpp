/*
 * Carries out parsed archiver commands and collects their report in out. RunCommandLine parses the
 * line, RunCommand picks the function for its kind, and a failure comes back as an error code with
 * its text added to the report. Adding builds a whole new archive: fresh entries first, then the
 * old ones whose paths were not packed again, and only Commit replaces the old file. The loops
 * over an archive end when Next returns false, which means either its end or a failure, so error
 * is checked after each of them.
 */
#include "unlha/commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>

#include "unlha/archive_reader.h"
#include "unlha/archive_writer.h"
#include "unlha/extract_target.h"
#include "unlha/listing.h"
#include "unlha/pack_tree.h"
#include "unlha/wildcard.h"

namespace ostrivane::unlha {
namespace {

// Compares files by device and inode, so another spelling of the path or a hard link still
// matches. A default id is not valid and matches nothing.
struct CFileId {
  dev_t device = 0;
  ino_t inode = 0;
  bool valid = false;

  bool Is(const struct stat& st) const { return valid && st.st_dev == device && st.st_ino == inode; }
};

// For a path that does not exist the id is not valid, which RunAdd takes as "no archive to add
// to".
CFileId IdOf(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return CFileId();
  return CFileId{st.st_dev, st.st_ino, true};
}

// Turns "out//" into "out" but leaves "/" and an empty name as they are.
std::string WithoutTrailingSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// A true result with packed false means the file was passed over without an error: it is gone, is
// not a regular file, or is one of the two archives.
bool PackFile(CArchiveWriter& writer, const CEntryMeta& meta, int folderFd, const std::string& name,
              const CFileId& skip1, const CFileId& skip2, bool& packed, CArchiverError& error) {
  packed = false;
  // The name may have come to mean something else since the folder was read. O_NOFOLLOW makes a
  // symbolic link fail to open, and O_NONBLOCK keeps a FIFO from blocking the open; the fstat
  // below then judges the file actually opened.
  const int fd = openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return true;  // gone since the folder was read
    return error.SetSystem(UNLHA_ERROR_READ, "cannot open " + meta.m_strPath, errno);
  }
  struct stat st {};
  bool ok = fstat(fd, &st) == 0;
  if (!ok) error.SetSystem(UNLHA_ERROR_READ, "cannot look at " + meta.m_strPath, errno);
  // The archive being written, or the one being added to, is never packed into itself.
  if (ok && S_ISREG(st.st_mode) && !skip1.Is(st) && !skip2.Is(st)) {
    ok = writer.AddFile(meta, fd, static_cast<uint64_t>(st.st_size), error);
    packed = ok;
  }
  close(fd);
  return ok;
}

// Entries of the archive that was there and is added to, when this run did not pack
// the same path again.
bool KeepOldEntries(const std::string& archive, const std::set<std::string>& packed, CArchiveWriter& writer,
                    CArchiverError& error) {
  CArchiveReader reader;
  if (!reader.Open(archive, error)) return false;
  CArchiveEntry entry;
  while (reader.Next(entry, error)) {
    // The new version is already in the archive, so copying the old one would leave two entries
    // for one path.
    if (packed.count(entry.m_meta.m_strPath)) continue;
    // Spans header and data: with the header at 100, the data at 160 and 40 packed bytes, 160 + 40
    // - 100 gives 100 bytes to copy from offset 100.
    const uint64_t length = entry.m_nDataOffset + entry.m_nPacked - entry.m_nHeaderOffset;
    if (!writer.AddRaw(reader.Fd(), entry.m_nHeaderOffset, length, error)) return false;
  }
  return !error.Failed();
}

// Any early return destroys the uncommitted writer, which removes the temporary file and leaves
// the old archive in place.
bool RunAdd(const CCommand& command, std::string& out, CArchiverError& error, const CLh5Tuning& tuning) {
  const CFileId oldArchive = IdOf(command.m_strArchive);
  CArchiveWriter writer(tuning);
  if (!writer.Create(command.m_strArchive, error)) return false;
  // Can only be taken after Create, which makes the file. The walk may come across it when the
  // archive lies inside the packed folder.
  const CFileId temporary = IdOf(writer.TemporaryPath());
  CPackSelection selection;
  selection.m_bRecurse = command.m_bRecurse;
  selection.m_bKeepPaths = command.m_bKeepPaths;
  selection.m_arrPatterns = command.m_arrPatterns;
  std::set<std::string> packedPaths;  // only needed to add to an existing archive
  size_t count = 0;
  const bool walked = WalkPackTree(
      WithoutTrailingSlash(command.m_strFolder), selection,
      [&](const CEntryMeta& meta, int folderFd, const std::string& name) {
        // Stays true for header-only entries, which are never passed over; PackFile sets it for
        // files.
        bool packed = true;
        const bool ok = meta.m_kind == EEntryKind::kFile
                            ? PackFile(writer, meta, folderFd, name, oldArchive, temporary, packed, error)
                            : writer.AddHeaderOnly(meta, error);
        if (ok && packed) {
          ++count;
          if (oldArchive.valid) packedPaths.insert(meta.m_strPath);
        }
        return ok;
      },
      error);
  if (!walked) return false;
  // Has to run before Commit, while the path still names the old archive.
  if (oldArchive.valid && !KeepOldEntries(command.m_strArchive, packedPaths, writer, error)) return false;
  if (!writer.Commit(error)) return false;
  // Counts the entries packed in this run, not the old ones carried over.
  out += std::to_string(count) + " entries packed into " + command.m_strArchive + "\n";
  return true;
}

std::string LastName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool RunExtract(const CCommand& command, std::string& out, CArchiverError& error) {
  CArchiveReader reader;
  if (!reader.Open(command.m_strArchive, error)) return false;
  CExtractTarget target;
  if (!target.Open(WithoutTrailingSlash(command.m_strFolder), error)) return false;
  // "x" keeps paths whatever the switch says; "e" does so only with -x.
  const bool keepPaths = command.m_bKeepPaths || command.m_bExtractCommand;
  size_t count = 0;
  CArchiveEntry entry;
  while (reader.Next(entry, error)) {
    const CEntryMeta& meta = entry.m_meta;
    if (!SelectedByPatterns(command.m_arrPatterns, meta.m_strPath)) continue;
    // Without paths, files go straight into the target folder: "a/b.txt" is unpacked as "b.txt",
    // and a folder entry has nothing to add.
    if (!keepPaths && meta.m_kind == EEntryKind::kFolder) continue;
    const std::string path = keepPaths ? meta.m_strPath : LastName(meta.m_strPath);
    // Takes the reader along because the data belongs to the entry Next returned last; it must be
    // used before the next call.
    if (!target.Extract(path, meta, reader, error)) return false;
    ++count;
  }
  if (error.Failed() || !target.Finish(error)) return false;
  // Names asked for and not found are a mistake in the command, not an empty result.
  if (count == 0 && !command.m_arrPatterns.empty())
    return error.Set(UNLHA_ERROR_COMMAND, "no entry of " + command.m_strArchive + " matches the names given");
  out += std::to_string(count) + " entries unpacked from " + command.m_strArchive + "\n";
  return true;
}

bool RunListOrTest(const CCommand& command, std::string& out, CArchiverError& error) {
  CArchiveReader reader;
  if (!reader.Open(command.m_strArchive, error)) return false;
  CListing listing;
  size_t tested = 0;
  CArchiveEntry entry;
  while (reader.Next(entry, error)) {
    if (!SelectedByPatterns(command.m_arrPatterns, entry.m_meta.m_strPath)) continue;
    if (command.m_kind == ECommand::kTest) {
      // The sink throws the data away; the test is ReadData's own check of length and CRC. The
      // first broken entry ends the run.
      if (!reader.ReadData([](const uint8_t*, size_t) { return true; }, error)) return false;
      out += "OK  " + entry.m_meta.m_strPath + "\n";
      ++tested;
    } else {
      listing.Add(entry, out);
    }
  }
  if (error.Failed()) return false;
  if (command.m_kind == ECommand::kList) {
    listing.Finish(out);
  } else {
    out += std::to_string(tested) + " entries tested\n";
  }
  return true;
}

}  // namespace

bool RunCommand(const CCommand& command, std::string& out, CArchiverError& error, const CLh5Tuning& tuning) {
  switch (command.m_kind) {
    case ECommand::kAdd: return RunAdd(command, out, error, tuning);
    case ECommand::kExtract: return RunExtract(command, out, error);
    case ECommand::kList:
    case ECommand::kTest: return RunListOrTest(command, out, error);
  }
  // Reached only when m_kind holds a value outside the enumeration.
  return error.Set(UNLHA_ERROR_COMMAND, "unknown command");
}

int RunCommandLine(std::string_view line, std::string& out) {
  CArchiverError error;
  CCommand command;
  if (ParseCommandLine(line, command, error) && RunCommand(command, out, error)) return UNLHA_OK;
  // What was reported before the failure, such as the "OK" lines of a test, stays in out ahead of
  // the error text.
  out += error.m_strText + "\n";
  return error.m_nCode;
}

}  // namespace ostrivane::unlha
