#include "settings/defaults_file.h"

#include <cerrno>
#include <exception>
#include <utility>

#include "core/lexical_path.h"
#include "core/str_format.h"
#include "core/text.h"
#include "core/try_err.h"
#include "diag/trace_log.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "platform/system_error.h"
#include "settings/archive_stream.h"
#include "settings/copy_list_io.h"

namespace ostrivane {
namespace {

// The entries an empty history starts with, in the order they are added; each add goes
// to the front, so a history lists its seeds in the reverse of this order. They are
// user texts, kept as the Windows program offered them.
struct CSeed {
  EInputHistory history;
  const char* text;
};
constexpr CSeed kSeeds[] = {
    {kHistorySrcDir, "c:\\work"},
    {kHistoryDstDir, "<?:\\<]"},
    {kHistoryDstDir, "E:\\"},
    {kHistoryCopyMask, "*.cpp *.c"},
    {kHistoryCopyMask, "*.cpp *.c *.h *.inl"},
    {kHistoryNoCopyMask, "*.obj *.exe"},
    {kHistoryIgnoreMask, "*.obj *.exe"},
    {kHistoryIgnoreMask, "*.exe *.ncb *.sbr *.cnt *.ilk Debug*\\ Release*\\"},
};

// The version of a file that has no settings version of its own: its content is read
// as this settings version.
constexpr int32_t kFileVersionWithoutContentVersion = 6;

void ReadHistory(CArchiveReader& in, CInputHistory& history) {
  const uint32_t count = in.ReadCount();
  in.Require(count);  // every entry takes at least its length byte
  for (uint32_t i = 0; i < count; ++i) history.Add(CInputBak{in.ReadString()});
}

// Errors that can pass while another program holds the file for a moment or a network
// file system recovers. Waiting cannot mend any other (no such folder, a folder in the
// way, a full disk), so those fail at once instead of holding up start-up or closing
// for a minute.
bool MayPass(int error) {
  return error == EACCES || error == EBUSY || error == EAGAIN || error == ETXTBSY ||
         error == ETIMEDOUT || error == EINTR;
}

bool Confirmed(IMessageHost& host, const char* question) {
  return host.ShowMessage(question, EMsgIcon::kQuestion, EMsgButtons::kYesNo) == EMsgAnswer::kYes;
}

}  // namespace

CDefaultsFile::CDefaultsFile(std::string path, IClock& clock, const CDefaultsLinks& links)
    : m_strPath(std::move(path)),
      m_clock(clock),
      m_pPlugins(links.plugins),
      m_pTrace(links.trace),
      m_pHost(links.host),
      m_bQuiet(links.quiet) {}

std::string CDefaultsFile::PathIn(const std::string& settingsFolder) {
  return JoinPath(settingsFolder, kFileName);
}

bool CDefaultsFile::Read() {
  // Nothing there (or a folder in its place) is no failure: the seeds and the default
  // favourite.
  const CPathStat stat = StatPath(m_strPath);
  const bool present = stat.exists && !stat.isFolder;
  const bool ok = Guarded([&] {
    Empty();
    if (!present) {
      Seed();
      return;
    }
    std::string bytes;
    if (!ReadFile(bytes)) throw CTryErr(StrPrintf(kMsgReadOpen, m_strPath.c_str()), 1);
    Load(bytes);
  });
  // A file that cannot be read would fail again at every start: it goes.
  if (!ok && present) static_cast<void>(RemoveFile(m_strPath));  // a file that stays fails as before
  return ok;
}

bool CDefaultsFile::ReadFromBytes(std::string_view bytes) {
  return Guarded([&] {
    Empty();
    Load(bytes);
  });
}

bool CDefaultsFile::Write() {
  return Guarded([&] {
    const std::string bytes = Serialize();
    // The whole file is written first, every entry included; only then are the
    // histories cut in memory.
    if (!WriteFile(bytes)) throw CTryErr(StrPrintf(kMsgWriteOpen, m_strPath.c_str()), 1);
    CutHistories();
  });
}

std::string CDefaultsFile::Serialize() const {
  CArchiveWriter out;
  out.WriteString(kMagic);
  out.WriteInt32(kFileVersion);
  out.WriteInt32(kContentVersion);
  WriteCopyItem(out, m_favourite);
  for (const CInputHistory& history : m_hist) {
    out.WriteCount(static_cast<uint32_t>(history.GetSize()));
    for (const CInputBak& entry : history) out.WriteString(entry.m_strText);
  }
  return out.Bytes();
}

void CDefaultsFile::Load(std::string_view bytes) {
  Parse(bytes);
  Seed();
  CutHistories();
}

void CDefaultsFile::Parse(std::string_view bytes) {
  CArchiveReader in(bytes);
  const std::string magic = in.ReadString();
  const int32_t version = in.ReadInt32();
  if (magic != kMagic) throw CTryErr(StrPrintf(kMsgDamaged, m_strPath.c_str()), 0);
  if (version == kFileVersion) {
    m_nReadVersion = in.ReadInt32();
  } else if (version == kFileVersionWithoutContentVersion) {
    m_nReadVersion = kFileVersionWithoutContentVersion;
  } else {
    throw CTryErr(StrPrintf(kMsgBadVersion, m_strPath.c_str()), 0);
  }
  ReadCopyItem(in, m_favourite, m_nReadVersion, m_pPlugins);
  for (CInputHistory& history : m_hist) ReadHistory(in, history);
}

// The file may be held by another program for a moment (a backup, a synchronising
// tool, a network file system that answers late): an error that may pass is tried
// again until the time is up.
bool CDefaultsFile::ReadFile(std::string& bytes) {
  const uint64_t start = m_clock.TickCount();
  for (;;) {
    if (ReadRegularFile(m_strPath, bytes, &m_nOpenError)) return true;
    if (!MayPass(m_nOpenError) || TimeIsUp(m_clock, start, kOpenTimeoutMs)) return false;
    m_clock.Sleep(kOpenRetryMs);
  }
}

bool CDefaultsFile::WriteFile(std::string_view bytes) {
  const uint64_t start = m_clock.TickCount();
  for (;;) {
    if (WriteFileAtomically(m_strPath, bytes, &m_nOpenError, ELinkAtPath::kFollow)) return true;
    if (!MayPass(m_nOpenError) || TimeIsUp(m_clock, start, kOpenTimeoutMs)) return false;
    m_clock.Sleep(kOpenRetryMs);
  }
}

bool CDefaultsFile::Guarded(const std::function<void()>& step) {
  try {
    step();
    return true;
  } catch (const CTryErr& own) {
    // The program's own texts are for the trace only; the user just goes on without
    // the defaults.
    if (m_pTrace) {
      m_pTrace->WriteStampedLine(own.m_strMessage);
      if (own.m_nAppend) m_pTrace->WriteLine(SystemErrorText(m_nOpenError));
    }
  } catch (const std::exception& failure) {
    Show(PlatformFailureText(failure, kBoundaryQuorvelinDoc));
  } catch (...) {
    Show(PlatformFailureText(std::current_exception(), kBoundaryQuorvelinDoc));
  }
  Empty();
  return false;
}

void CDefaultsFile::Show(const std::string& text) {
  if (m_pHost && !m_bQuiet) m_pHost->ShowMessage(text, EMsgIcon::kError, EMsgButtons::kOk);
}

void CDefaultsFile::Empty() {
  m_favourite.ResetSettings();
  for (CInputHistory& history : m_hist) history.RemoveAll();
}

void CDefaultsFile::Seed() {
  bool wasEmpty[kHistoryCount];
  for (int i = 0; i < kHistoryCount; ++i) wasEmpty[i] = m_hist[i].IsEmpty();
  for (const CSeed& seed : kSeeds) {
    if (wasEmpty[seed.history]) AddHistory(seed.history, seed.text);
  }
}

void CDefaultsFile::CutHistories() {
  for (CInputHistory& history : m_hist) {
    if (history.GetSize() > kHistoryLimit) history.SetSize(kHistoryLimit);
  }
}

void CDefaultsFile::AddHistory(EInputHistory which, std::string_view text) {
  if (which < 0 || which >= kHistoryCount) return;
  if (Trim(text, true).empty()) return;
  CInputHistory& history = m_hist[which];
  for (int i = 0; i < history.GetSize(); ++i) {
    if (EqualsNoCase(history[i].m_strText, text)) {
      history.RemoveAt(i);
      break;
    }
  }
  history.InsertAt(0, CInputBak{std::string(text)});
}

bool CDefaultsFile::StoreFavourite(const CCopyDirInfo& editCopy, IMessageHost& host) {
  if (!Confirmed(host, kAskStore)) return false;
  m_favourite = editCopy;
  return true;
}

bool CDefaultsFile::RecallFavourite(CCopyDirInfo& editCopy, const std::string& srcDir,
                                    const std::string& dstDir, IMessageHost& host,
                                    const std::function<void()>& onChanged) {
  if (!Confirmed(host, kAskRecall)) return false;
  editCopy.CopyFrom(m_favourite, srcDir, dstDir);
  if (onChanged) onChanged();
  return true;
}

bool CDefaultsFile::ResetToInitial(CCopyDirInfo& editCopy, const std::string& srcDir,
                                   const std::string& dstDir, IMessageHost& host,
                                   const std::function<void()>& onChanged) {
  if (!Confirmed(host, kAskReset)) return false;
  const CCopyDirInfo initial;
  editCopy.CopyFrom(initial, srcDir, dstDir);
  if (onChanged) onChanged();
  if (Confirmed(host, kAskStoreInitial)) m_favourite = initial;
  return true;
}

}  // namespace ostrivane
