#include "platform/desktop_registration.h"

#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/text.h"
#include "platform/file_io.h"
#include "platform/process.h"
#include "platform/process_paths.h"
#include "platform/system_error.h"

namespace ostrivane {
namespace {

// Present in both files: what tells our files from ones the user or another program put
// at the same place.
constexpr const char* kMarker = "X-Ostrivane-Registration";
// The update tools finish in well under a second on a user's data folder; one that
// hangs must not hold up the program's start.
constexpr uint64_t kToolTimeoutMs = 15000;
constexpr uint32_t kToolPollMs = 20;

void AddProblem(std::string& error, const std::string& problem) {
  if (!error.empty()) error += "\n";
  error += problem;
}

bool IsOurs(const std::string& content) {
  return content.find(kMarker) != std::string::npos &&
         content.find(kDocumentMimeType) != std::string::npos;
}

// The escapes of a string value in a desktop entry.
std::string DesktopValue(std::string_view text) {
  std::string value;
  for (char c : text) {
    switch (c) {
      case '\\': value += "\\\\"; break;
      case '\n': value += "\\n"; break;
      case '\t': value += "\\t"; break;
      case '\r': value += "\\r"; break;
      default: value += c;
    }
  }
  return value;
}

// A path as one argument of the Exec key: a literal "%" doubled, and the whole argument
// quoted, with its own escapes, when it holds a character the key reserves.
std::string ExecArgument(const std::string& path) {
  static constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  std::string arg;
  const bool quote = path.find_first_of(kReserved) != std::string::npos;
  if (quote) arg += '"';
  for (char c : path) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) arg += '\\';
    arg += c;
    if (c == '%') arg += '%';
  }
  if (quote) arg += '"';
  return DesktopValue(arg);
}

enum class EWrite { kSame, kWritten, kLeftAlone, kFailed };

// Puts content at path unless the file there already holds it or is not ours.
EWrite WriteOurFile(const std::string& path, const std::string& content, std::string& error) {
  std::string existing;
  if (StatPath(path).exists) {
    if (ReadWholeFile(path, existing) && existing == content) return EWrite::kSame;
    if (!IsOurs(existing)) {
      AddProblem(error, path + ": not written by this program, left as it is");
      return EWrite::kLeftAlone;
    }
  }
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  int code = 0;
  if (!WriteFileAtomically(path, content, &code)) {
    AddProblem(error, path + ": " + SystemErrorText(code));
    return EWrite::kFailed;
  }
  return EWrite::kWritten;
}

// Removes path when it is ours; true when it went.
bool RemoveOurFile(const std::string& path, std::string& error) {
  std::string existing;
  if (!StatPath(path).exists || !ReadWholeFile(path, existing) || !IsOurs(existing)) return false;
  int code = 0;
  if (!RemoveFile(path, &code)) {
    AddProblem(error, path + ": " + SystemErrorText(code));
    return false;
  }
  return true;
}

// Runs program with folder as its one argument, found on PATH, without a shell and with
// its standard streams on /dev/null; past the time limit it is stopped. A program that
// is not installed is no problem.
void RunTool(const char* program, const std::string& folder, IClock& clock, std::string& error) {
  pid_t pid = 0;
  int failure = 0;
  if (!SpawnProgram(program, {folder}, -1, EChildOutput::kDiscard, pid, &failure)) {
    if (failure != ENOENT) AddProblem(error, std::string(program) + ": " + SystemErrorText(failure));
    return;
  }
  int status = 0;
  switch (WaitWithLimit(pid, clock, kToolTimeoutMs, kToolPollMs, nullptr, &status)) {
    case EWaitEnd::kEnded:
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        AddProblem(error, std::string(program) + " " + folder + ": ended with a failure");
      }
      break;
    case EWaitEnd::kStopped:
      AddProblem(error, std::string(program) + " " + folder + ": did not end in time, stopped");
      break;
    case EWaitEnd::kLost:
      break;
  }
}

bool Exists(const std::string& path) { return StatPath(path).exists; }

}  // namespace

std::string DataHomeFolder() {
  std::string folder = EnvironmentValue("XDG_DATA_HOME");
  if (folder.empty() || folder[0] != '/') {
    const std::string home = EnvironmentValue("HOME");
    if (home.empty() || home[0] != '/') return std::string();
    folder = home;
    StripTrailingBackslash(folder);
    folder += "/.local/share";
  }
  StripTrailingBackslash(folder);
  return folder;
}

CDocumentTypeFiles DocumentTypeFiles() {
  CDocumentTypeFiles files;
  const std::string home = DataHomeFolder();
  if (home.empty()) return files;
  const std::string base = home == "/" ? std::string() : home;
  files.m_strMimeFolder = base + "/mime";
  files.m_strMimePackage = files.m_strMimeFolder + "/packages/ostrivane.xml";
  files.m_strApplicationsFolder = base + "/applications";
  files.m_strDesktopFile = files.m_strApplicationsFolder + "/ostrivane.desktop";
  return files;
}

std::string MimePackageText() {
  return std::string(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<!-- ") + kMarker + ": written by Ostrivane at every start -->\n"
         "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
         "  <mime-type type=\"" + kDocumentMimeType + "\">\n"
         "    <comment>Ostrivane Document</comment>\n"
         "    <glob pattern=\"*.qvn\"/>\n"
         "  </mime-type>\n"
         "</mime-info>\n";
}

std::string DesktopEntryText(const std::string& programPath) {
  return std::string(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=OSTRIVANE\n"
             "Exec=") + ExecArgument(programPath) + " %f\n"
         "MimeType=" + kDocumentMimeType + ";\n"
         "Terminal=false\n" + kMarker + "=true\n";
}

bool RegisterDocumentType(const std::string& programPath, IClock& clock, std::string& error) {
  error.clear();
  const CDocumentTypeFiles files = DocumentTypeFiles();
  if (files.m_strMimePackage.empty()) {
    error = "no data folder: neither XDG_DATA_HOME nor HOME names one";
    return false;
  }
  const EWrite mime = WriteOurFile(files.m_strMimePackage, MimePackageText(), error);
  const EWrite desktop = WriteOurFile(files.m_strDesktopFile, DesktopEntryText(programPath), error);
  // The caches are what the desktop reads; rebuild them when a file changed or they
  // are missing (a first start, or a user who deleted them).
  if (mime == EWrite::kWritten ||
      (mime == EWrite::kSame && !Exists(files.m_strMimeFolder + "/mime.cache"))) {
    RunTool("update-mime-database", files.m_strMimeFolder, clock, error);
  }
  if (desktop == EWrite::kWritten ||
      (desktop == EWrite::kSame && !Exists(files.m_strApplicationsFolder + "/mimeinfo.cache"))) {
    RunTool("update-desktop-database", files.m_strApplicationsFolder, clock, error);
  }
  return error.empty();
}

bool UnregisterDocumentType(IClock& clock, std::string& error) {
  error.clear();
  const CDocumentTypeFiles files = DocumentTypeFiles();
  if (files.m_strMimePackage.empty()) {
    error = "no data folder: neither XDG_DATA_HOME nor HOME names one";
    return false;
  }
  if (RemoveOurFile(files.m_strMimePackage, error)) {
    RunTool("update-mime-database", files.m_strMimeFolder, clock, error);
  }
  if (RemoveOurFile(files.m_strDesktopFile, error)) {
    RunTool("update-desktop-database", files.m_strApplicationsFolder, clock, error);
  }
  return error.empty();
}

}  // namespace ostrivane
