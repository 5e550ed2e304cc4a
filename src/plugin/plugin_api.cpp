/*
 * Opens a plug-in library, keeps the addresses of its exports and wraps the calls through them.
 * Load has to succeed first; Greet then lends the plug-in the text expansion before it asks for
 * the title. Only the title and info exports are required. The others may stay null, so each
 * wrapper tests its pointer: a run gate that is missing lets the run go on, while one that throws
 * stops it.
 */
#include "plugin/plugin_api.h"

#include <cstring>
#include <utility>
#include <vector>

#include "core/str_format.h"
#include "plugin/change_str.h"

namespace ostrivane {
namespace {

constexpr const char kCannotLoad[] = "プラグインファイルがロードできません";
constexpr const char kMissingExport[] = "%s\n関数 %s が存在しません";

// Calls into a plug-in. Whatever the plug-in throws ends at this boundary: a call that
// failed so gives the fallback, which for a gate is "stop", never "go on".
template <typename Result, typename Call>
Result Guarded(Result fallback, Call&& call) noexcept {
  // The type of the fallback fixes the result type, so a gate passing 0 gets an int back.
  try {
    return call();
  } catch (...) {
    return fallback;
  }
}

// For calls without a result: the exception is dropped and the caller is not told that the call
// failed.
template <typename Call>
void Guarded(Call&& call) noexcept {
  try {
    call();
  } catch (...) {
  }
}

// Asks a plug-in for a text into a buffer of the size the interface promises it, with
// room to spare, and takes at most limit bytes of it: a plug-in that fills the buffer
// without a terminator gives a cut text, never a read past the buffer.
template <typename Proc>
std::string AskText(Proc proc, size_t limit) {
  if (!proc) return std::string();
  // A title has limit 500 and so gets 1012 bytes. They start as zeros, so a plug-in that writes
  // nothing, or throws before writing, gives an empty text.
  std::vector<char> buffer(limit + 512, '\0');
  Guarded([&] { proc(buffer.data()); });
  buffer.back() = '\0';
  return std::string(buffer.data(), strnlen(buffer.data(), limit));
}

// Proc is deduced from the slot, so each export is cast to the type its CPginEntries field
// declares. A library function with another signature would not be noticed here.
template <typename Proc>
void Resolve(ISharedLibrary& library, const char* name, Proc& slot) {
  // The library exports functions; dlsym hands them back as data pointers.
  slot = reinterpret_cast<Proc>(library.Symbol(name));
}

}  // namespace

CPginAPI::CPginAPI(std::string name, std::string extension, std::unique_ptr<ISharedLibrary> library)
    : m_strName(std::move(name)), m_strExtension(std::move(extension)), m_library(std::move(library)) {}

CPginAPI::~CPginAPI() {
  // A Load that failed has left m_bLoaded false and needs no Close here, so a library is closed
  // once for each successful Open.
  if (m_bLoaded) m_library->Close();
}

bool CPginAPI::Load(const std::string& path, std::string& message) {
  // A second call succeeds without looking at path, and the pointers already found stay valid.
  if (m_bLoaded) return true;
  std::string reason;
  if (!m_library->Open(path, reason)) {
    // The loader's own reason is not passed on; the message holds the path and the fixed text.
    message = path + "\n" + kCannotLoad;
    return false;
  }
  ISharedLibrary& lib = *m_library;
  CPginEntries& e = m_entries;
  Resolve(lib, "BK_SetChangeStrFunc", e.setChangeStrFunc);
  Resolve(lib, "BK_GetTitle", e.getTitle);
  Resolve(lib, "BK_GetInfo", e.getInfo);
  Resolve(lib, "BK_FreeSaveData", e.freeSaveData);
  Resolve(lib, "BK_CopySaveData", e.copySaveData);
  Resolve(lib, "BK_AllocArray", e.allocArray);
  Resolve(lib, "BK_AllocElement", e.allocElement);
  Resolve(lib, "BK_Version", e.version);
  Resolve(lib, "BK_InputParam", e.inputParam);
  Resolve(lib, "BK_InputParamOK", e.inputParamOK);
  Resolve(lib, "BK_OnStandby", e.onStandby);
  Resolve(lib, "BK_OnStart", e.onStart);
  Resolve(lib, "BK_OnFinish", e.onFinish);
  Resolve(lib, "BK_OnCopy", e.onCopy);
  Resolve(lib, "BK_OnPacStart", e.onPacStart);
  Resolve(lib, "BK_OnPacFinish", e.onPacFinish);
  Resolve(lib, "BK_OnAllPacStart", e.onAllPacStart);
  Resolve(lib, "BK_OnAllPacFinish", e.onAllPacFinish);
  Resolve(lib, "BK_OnEnd", e.onEnd);
  // The title is tested first, so a library that lacks both exports is reported as lacking
  // BK_GetTitle alone.
  const char* missing = !e.getTitle ? "BK_GetTitle" : !e.getInfo ? "BK_GetInfo" : nullptr;
  if (missing) {
    message = StrPrintf(kMissingExport, path.c_str(), missing);
    // The addresses point into the library, so they are cleared before it is closed; Entries()
    // then offers none that lead into unloaded code.
    m_entries = CPginEntries();
    m_library->Close();
    return false;
  }
  m_bLoaded = true;
  return true;
}

std::string CPginAPI::Greet() {
  // The callback goes first, so the plug-in can already expand texts while it handles the version
  // or title call.
  if (m_entries.setChangeStrFunc) Guarded([&] { m_entries.setChangeStrFunc(&HostChangeStr); });
  if (m_entries.version) Guarded([&] { m_entries.version(BK_HOST_VERSION); });
  return Title();
}

std::string CPginAPI::Title() { return AskText(m_entries.getTitle, kPluginTitleBytes); }

std::string CPginAPI::Info() { return AskText(m_entries.getInfo, kPluginInfoBytes); }

void CPginAPI::AllocArray(BK_SaveData& header) {
  if (m_entries.allocArray) Guarded([&] { m_entries.allocArray(&header); });
}

void CPginAPI::AllocElement(BK_SaveData& element) {
  if (m_entries.allocElement) Guarded([&] { m_entries.allocElement(&element); });
}

void CPginAPI::CopySaveData(const BK_SaveData& source, BK_SaveData& target) {
  // Without the export, target stays exactly as the caller passed it.
  if (m_entries.copySaveData) Guarded([&] { m_entries.copySaveData(&source, &target); });
}

void CPginAPI::FreeSaveData(BK_SaveData& header) {
  if (m_entries.freeSaveData) Guarded([&] { m_entries.freeSaveData(&header); });
}

int CPginAPI::InputParam(void* owner, BK_SaveData& header, int itemNumber, int itemCount) {
  // With no settings dialog to show, the answer is the same as for a cancelled one.
  if (!m_entries.inputParam) return 0;
  return Guarded(0, [&] { return m_entries.inputParam(owner, &header, itemNumber, itemCount); });
}

int CPginAPI::InputParamOK(void* owner, BK_SaveData& header, int itemNumber, int itemCount) {
  // A plug-in without this check accepts any block, but one that throws during it counts as
  // refusing.
  if (!m_entries.inputParamOK) return 1;
  return Guarded(0, [&] { return m_entries.inputParamOK(owner, &header, itemNumber, itemCount); });
}

namespace {

// Serves both OnStandby and OnStart, which therefore need procs of one type. Apart from the two
// substitute results, the plug-in's own value is passed on unchanged.
int CallGate(BK_OnStandbyProc proc, const CPginRunArgs& a, BK_SaveData& header) {
  if (!proc) return 1;
  return Guarded(0, [&] {
    return proc(a.owner, a.testRun, a.reverse, a.itemNumber, a.itemCount, a.src, a.dst, a.srcWork, a.dstWork,
                &header);
  });
}

}  // namespace

int CPginAPI::OnStandby(const CPginRunArgs& args, BK_SaveData& header) {
  return CallGate(m_entries.onStandby, args, header);
}

int CPginAPI::OnStart(const CPginRunArgs& args, BK_SaveData& header) {
  return CallGate(m_entries.onStart, args, header);
}

void CPginAPI::OnFinish(int itemNumber, int itemCount) {
  if (m_entries.onFinish) Guarded([&] { m_entries.onFinish(itemNumber, itemCount); });
}

int CPginAPI::OnCopy(const std::string& srcFile, const std::string& dstFile, const std::string& srcFolder,
                     const std::string& dstFolder, const std::string& relativeFolder, const std::string& fileName) {
  if (!m_entries.onCopy) return 1;
  return Guarded(0, [&] {
    // The pointers belong to the caller's strings and are lent for this call only; a plug-in that
    // needs a text later has to copy it.
    return m_entries.onCopy(srcFile.c_str(), dstFile.c_str(), srcFolder.c_str(), dstFolder.c_str(),
                            relativeFolder.c_str(), fileName.c_str());
  });
}

void CPginAPI::OnPacStart(int itemNumber, int itemCount, const std::string& folder, const std::string& archive) {
  if (m_entries.onPacStart) {
    Guarded([&] { m_entries.onPacStart(itemNumber, itemCount, folder.c_str(), archive.c_str()); });
  }
}

void CPginAPI::OnPacFinish(int itemNumber, int itemCount, const std::string& folder, const std::string& archive) {
  if (m_entries.onPacFinish) {
    Guarded([&] { m_entries.onPacFinish(itemNumber, itemCount, folder.c_str(), archive.c_str()); });
  }
}

void CPginAPI::OnAllPacStart(const std::string& folder, const std::string& archive) {
  if (m_entries.onAllPacStart) Guarded([&] { m_entries.onAllPacStart(folder.c_str(), archive.c_str()); });
}

void CPginAPI::OnAllPacFinish(const std::string& folder, const std::string& archive) {
  if (m_entries.onAllPacFinish) Guarded([&] { m_entries.onAllPacFinish(folder.c_str(), archive.c_str()); });
}

void CPginAPI::OnEnd(int itemNumber, int itemCount) {
  if (m_entries.onEnd) Guarded([&] { m_entries.onEnd(itemNumber, itemCount); });
}

}  // namespace ostrivane
