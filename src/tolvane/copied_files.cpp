#include "tolvane/copied_files.h"

#include <cerrno>

#include "core/lexical_path.h"
#include "core/str_format.h"
#include "pack/unlha_archiver.h"
#include "platform/file_copy.h"
#include "platform/file_ops.h"
#include "platform/file_replace.h"
#include "platform/process_paths.h"
#include "platform/split_path.h"
#include "tolvane/expansion.h"
#include "tolvane/texts.h"

namespace ostrivane::tolvane {
namespace {

constexpr int kListStep = 200;
constexpr char kWorkPattern[] = "def_lz%d";
constexpr char kGathered[] = "files";
constexpr char kBuilt[] = "archive.lzh";
constexpr size_t kCopyBufferBytes = 1048576;

// The work folder's clean-up reports through the plug-in's own front.
class CFrontMessages final : public IMessageHost {
 public:
  CFrontMessages(ITolvaneFront& front, void* owner) : m_front(front), m_owner(owner) {}
  EMsgAnswer ShowMessage(const std::string& text, EMsgIcon icon, EMsgButtons buttons) override {
    return m_front.ShowMessage(m_owner, std::string(), text, icon, buttons);
  }

 private:
  ITolvaneFront& m_front;
  void* m_owner;
};

// A place below the work folder: no component may climb out of it.
bool StaysInside(const std::string& relative) {
  size_t begin = 0;
  while (begin <= relative.size()) {
    size_t end = relative.find('/', begin);
    if (end == std::string::npos) end = relative.size();
    if (relative.compare(begin, end - begin, "..") == 0) return false;
    begin = end + 1;
  }
  return true;
}

bool ParentOf(const std::string& path, std::string& parent) {
  CSplitPath split;
  if (split.Split(path).empty()) return false;
  parent = split.m_strParent;
  return true;
}

}  // namespace

CCopiedFiles::~CCopiedFiles() { RemoveWorkFolder(); }

void CCopiedFiles::Prepare(void* owner) {
  m_bArchiver = m_archiver.Load();
  if (!m_bArchiver) m_front.ShowMessage(owner, std::string(), kArchiverRequired, EMsgIcon::kError, EMsgButtons::kOk);
  m_arrPending.RemoveAll();
  m_arrPending.SetSize(0, kListStep);
}

void CCopiedFiles::Record(const std::string& written, const std::string& relativeFolder, const std::string& fileName) {
  CPacFile file;
  file.m_strSource = written;
  file.m_strTarget = JoinPath(relativeFolder, fileName);
  m_arrPending.Add(file);
}

bool CCopiedFiles::EnsureWorkFolder(void* owner) {
  if (!m_strWork.empty()) return true;
  int error = EEXIST;
  std::string path;
  // A name someone takes between the search and the creation is passed over.
  while (error == EEXIST && UniqueNumberedPath(TempFolder(), kWorkPattern, path)) {
    error = 0;
    if (m_work.CreateAndRemember(path, &error)) {
      m_strWork = path;
      return true;
    }
  }
  m_front.ShowMessage(owner, std::string(), StrPrintf(kCopyFailed, path.c_str(), SystemErrorText(error).c_str()),
                      EMsgIcon::kInformation, EMsgButtons::kOk);
  return false;
}

void CCopiedFiles::Gather(void* owner) {
  if (m_bArchiver && !m_arrPending.IsEmpty() && EnsureWorkFolder(owner)) {
    CNoticeScope notice(m_front, owner, kCopyingNotice);
    for (const CPacFile& file : m_arrPending) GatherOne(owner, file);
  }
  // Each file is gathered once: the next item's call has only its own.
  m_arrPending.RemoveAll();
}

void CCopiedFiles::GatherOne(void* owner, const CPacFile& file) {
  const std::string gathered = JoinPath(m_strWork, kGathered);
  const std::string target = JoinPath(gathered, file.m_strTarget);
  std::string parent;
  std::string error;
  int failure = 0;
  bool copied =
      StaysInside(file.m_strTarget) && ParentOf(target, parent) && CreateFolderPath(parent, m_strWork, &failure);
  if (!copied) error = SystemErrorText(failure != 0 ? failure : EINVAL);
  CDirEntry entry;
  CDirEntry earlier;
  if (copied && StatEntry(file.m_strSource, entry, &failure) && entry.kind == EEntryKind::kLink) {
    // A link is gathered as a link (the archiver keeps links), never followed.
    std::string ignored;
    if (PathKind(target) != EPathKind::kNothing) static_cast<void>(DeletePathEntry(target, ignored, m_clock));
    copied = CopyLink(file.m_strSource, target, CCopyTimes{}, error);
  } else if (copied && StatEntry(target, earlier)) {
    // An earlier item gathered the same place: replaced in one step, so its copy stays
    // when this one fails.
    copied = CopyReplacing(file.m_strSource, target, error);
  } else if (copied) {
    // A free place in the private work folder, which goes with the run: the copy needs
    // neither an aside file nor a flush to the disk, only the file's times.
    CSourceStatus status;
    const CCopyTimes times{.m_ftWrite = entry.writeTime, .m_ftAccess = entry.accessTime};
    copied = EnsureBuffers(error) && CopyFileData(file.m_strSource, target, status, times, error, m_work.Buffers(),
                                                  m_clock, &failure);
    if (!copied && error.empty()) error = SystemErrorText(failure);
  }
  if (!copied) {
    m_front.ShowMessage(owner, std::string(),
                        StrPrintf(kCopyFailed, file.m_strSource.c_str(), target.c_str()) + "\n" + error,
                        EMsgIcon::kInformation, EMsgButtons::kOk);
  }
}

bool CCopiedFiles::EnsureBuffers(std::string& error) {
  CCopyBuffers& buffers = m_work.Buffers();
  if (buffers.WorkSize() != 0 || buffers.Allocate(kCopyBufferBytes, nullptr)) return true;
  error = SystemErrorText(ENOMEM);
  return false;
}

bool CCopiedFiles::CopyReplacing(const std::string& source, const std::string& target, std::string& error) {
  return EnsureBuffers(error) && CopyFileReplacing(source, target, m_work.Buffers(), m_clock, error);
}

void CCopiedFiles::Pack(void* owner, const std::string& folder, const std::string& name) {
  const std::string dated = Dated(name, m_clock);
  static_cast<void>(CreateFolderPath(folder, folder));
  {
    CNoticeScope notice(m_front, owner, kPackingNotice);
    // Without the archiver nothing was gathered, and nothing is there to pack.
    if (m_bArchiver && !m_strWork.empty()) PackInto(owner, JoinPath(folder, dated) + ".LZH");
  }
  RemoveWorkFolder();
}

void CCopiedFiles::PackInto(void* owner, const std::string& archive) {
  while (m_archiver.GetRunning() != 0) m_clock.Sleep(kBusyWaitStepMs);
  const std::string built = JoinPath(m_strWork, kBuilt);
  std::string error;
  if (PathKind(archive) != EPathKind::kNothing &&
      m_front.ShowMessage(owner, kCaption, StrPrintf(kArchiveExists, archive.c_str()), EMsgIcon::kQuestion,
                          EMsgButtons::kYesNo) == EMsgAnswer::kNo &&
      !CopyReplacing(archive, built, error)) {
    // The files are added to a copy of the archive there, so it stays whole meanwhile.
    m_front.ShowMessage(owner, kCaption, StrPrintf(kArchivePlaceFailed, archive.c_str(), error.c_str()),
                        EMsgIcon::kError, EMsgButtons::kOk);
    return;
  }
  const std::string command = PackCommandLine(built, JoinPath(m_strWork, kGathered));
  if (command.empty()) {
    m_front.ShowMessage(owner, kCaption, StrPrintf(kQuoteInPathFormat, archive.c_str()), EMsgIcon::kError,
                        EMsgButtons::kOk);
    return;
  }
  std::string output;
  const int result = m_archiver.Run(command, output);
  if (result != 0) {
    m_front.ShowMessage(owner, std::string(), StrPrintf(kUnlhaErrorFormat, static_cast<unsigned>(result)),
                        EMsgIcon::kError, EMsgButtons::kOk);
    return;
  }
  if (!CopyReplacing(built, archive, error)) {
    m_front.ShowMessage(owner, kCaption, StrPrintf(kArchivePlaceFailed, archive.c_str(), error.c_str()),
                        EMsgIcon::kError, EMsgButtons::kOk);
  }
}

void CCopiedFiles::RemoveWorkFolder() {
  CFrontMessages messages(m_front, nullptr);
  m_work.CleanUp(messages);
  m_strWork.clear();
}

}  // namespace ostrivane::tolvane
