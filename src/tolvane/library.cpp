/*
 * Keeps the plug-in's state in one CTolvaneLibrary object and answers the program's calls from it.
 * The object holds the front, the clock, the expansion callback, an archiver made on first use,
 * the block last remembered and the current run. OnStandby for item 1 starts a run, calls about
 * copied files and finished items go to it, and OnEnd ends it; without a run those calls skip
 * their work. The run is handed references to the archiver, front and clock, so it is dropped
 * before the archiver is replaced or the object goes.
 */
#include "tolvane/library.h"

#include <cstdio>
#include <exception>

#include "core/lexical_path.h"
#include "platform/file_ops.h"
#include "platform/module_path.h"
#include "tolvane/save_block.h"
#include "tolvane/settings.h"
#include "tolvane/settings_form.h"
#include "tolvane/stderr_front.h"
#include "tolvane/texts.h"

namespace ostrivane::tolvane {
namespace {

std::string Text(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

// The archiver library this plug-in ships with lies beside it; a plug-in built into a
// test or loaded from elsewhere falls back to the program's folder.
std::string DefaultArchiverPath() {
  // The address of this very function tells which loaded module holds the code, so the plug-in's
  // own folder is found, not the program's.
  const std::string folder = FolderOfModuleHolding(reinterpret_cast<const void*>(&DefaultArchiverPath));
  const std::string beside = folder.empty() ? std::string() : JoinPath(folder, UNLHA32_LIBRARY_NAME);
  // An unknown folder leaves beside empty and goes straight to the fallback, as does a folder
  // without the library.
  if (!beside.empty() && PathKind(beside) != EPathKind::kNothing) return beside;
  return LibraryPathBesideProgram();
}

// Runs an entry point's body; an exception that escapes it is told to the user (when
// it can be) and turned into the fallback result, so none crosses into the program.
template <class Result, class Body>
Result Guarded(Result fallback, Body body) noexcept {
  try {
    return body();
  } catch (const std::exception& failure) {
    // The front can throw as well, and an exception leaving a noexcept function ends the process,
    // so a failure to report is swallowed.
    try {
      CTolvaneLibrary::Instance().Front().ShowMessage(nullptr, kCaption, std::string(kCaption) + "\n" + failure.what(),
                                                      EMsgIcon::kError, EMsgButtons::kOk);
    } catch (...) {
    }
  } catch (...) {
  }
  return fallback;
}

template <class Body>
void GuardedVoid(Body body) noexcept {
  Guarded(0, [&] {
    body();
    return 0;
  });
}

// Both a dialog ended with OK and the start of a run come here, so InputParamOK hands out
// whichever block was used last.
void RememberEdited(const BK_SaveData& block) {
  CTolvaneLibrary& library = CTolvaneLibrary::Instance();
  CopyBlock(block, library.m_lastEdited);
  library.m_bHasLastEdited = true;
}

}  // namespace

CTolvaneLibrary& CTolvaneLibrary::Instance() {
  // Built on the first call, whichever entry point makes it; the language guarantees a single
  // construction even when threads race for it.
  static CTolvaneLibrary library;
  return library;
}

// Members are initialised in the order the class declares them, so m_pStderrFront has to be
// declared before m_pFront, which takes its pointer.
CTolvaneLibrary::CTolvaneLibrary()
    : m_pStderrFront(std::make_unique<CStderrFront>()), m_pFront(m_pStderrFront.get()), m_pClock(&m_systemClock) {}

CTolvaneLibrary::~CTolvaneLibrary() {
  // The run goes first, while the archiver, front and clock it was given still exist.
  m_pRun.reset();
  FreeBlock(m_lastEdited);
}

// Null brings back the standard-error front. The pointer is not owned, so the caller keeps the
// front alive while it is set or a run started with it remains.
void CTolvaneLibrary::SetFront(ITolvaneFront* front) { m_pFront = front != nullptr ? front : m_pStderrFront.get(); }
void CTolvaneLibrary::SetClock(IClock* clock) { m_pClock = clock != nullptr ? clock : &m_systemClock; }

void CTolvaneLibrary::SetArchiverPath(const std::string& path) {
  // The run was given a reference to the archiver, so it has to go before the archiver does. The
  // next Archiver() call builds one for the new path.
  m_pRun.reset();
  m_pArchiver.reset();
  m_strArchiverPath = path;
}

CUnlhaAPI& CTolvaneLibrary::Archiver() {
  if (!m_pArchiver) {
    // An empty path means none was chosen; the default is worked out once and then kept until
    // SetArchiverPath changes it.
    if (m_strArchiverPath.empty()) m_strArchiverPath = DefaultArchiverPath();
    m_pArchiver = std::make_unique<CUnlhaAPI>(m_archiverLibrary, m_strArchiverPath);
  }
  return *m_pArchiver;
}

bool CTolvaneLibrary::StartRun(void* owner, const BK_SaveData& block) {
  // A run that never got its OnEnd is dropped here, so it cannot overlap the new one, and after a
  // failed start Run() gives null.
  m_pRun.reset();
  RememberEdited(block);
  auto run = std::make_unique<CTolvaneRun>(owner, Archiver(), Front(), Clock());
  // The run stays local until it is initialised; on failure it is destroyed on return, and
  // OnStandby answers 0.
  if (!run->Initialise(block, m_expansion)) return false;
  m_pRun = std::move(run);
  return true;
}

void CTolvaneLibrary::EndRun() { m_pRun.reset(); }

BK_ChangeStrFunc SetChangeStrFunc(BK_ChangeStrFunc callback) noexcept {
  CTolvaneLibrary::Instance().Expansion().SetCallback(callback);
  return callback;
}

void Version(int hostVersion) noexcept { CTolvaneLibrary::Instance().m_bHostCurrent = hostVersion > 1; }

void GetTitle(char* title) noexcept {
  GuardedVoid([&] {
    CTolvaneLibrary& library = CTolvaneLibrary::Instance();
    if (library.m_bNoticePending && !library.m_bHostCurrent) {
      library.m_bNoticePending = false;
      library.Front().ShowOutdatedHost();
    }
    if (title != nullptr) std::snprintf(title, kTitleBytes, kTitleFormat, kFormatVersion, __DATE__);
  });
}

void GetInfo(char* info) noexcept {
  // Going through "%s" keeps a percent sign in the description from being read as a format; at
  // most 500 characters and the NUL are written.
  if (info != nullptr) std::snprintf(info, kInfoBytes, "%s", kDescription);
}

void FreeSaveData(BK_SaveData* header) noexcept {
  if (header != nullptr) FreeBlock(*header);
}

void CopySaveData(const BK_SaveData* source, BK_SaveData* target) noexcept {
  if (source != nullptr && target != nullptr) CopyBlock(*source, *target);
}

void AllocArrayOf(BK_SaveData* header) noexcept {
  if (header != nullptr) AllocArray(*header);
}

void AllocElementOf(BK_SaveData* element) noexcept {
  if (element != nullptr) AllocElement(*element);
}

int InputParam(void* owner, BK_SaveData* header, int itemNumber, int itemCount) noexcept {
  return Guarded(0, [&] {
    CTolvaneLibrary& library = CTolvaneLibrary::Instance();
    if (itemNumber != 1) {
      library.Front().ShowMessage(owner, std::string(), kOnlyFirstItem, EMsgIcon::kError, EMsgButtons::kOk);
      return 0;
    }
    if (header == nullptr) return 0;
    CSettingsForm form(ReadSettings(*header).settings, library.Expansion(), library.Clock());
    if (!library.Front().EditSettings(owner, form)) return 0;
    if (!WriteSettings(form.Values(), *header)) return 0;
    // Comes after the write, so a cancelled dialog or a failed write leaves the remembered block
    // as it was.
    RememberEdited(*header);
    return 1;
  });
}

int InputParamOK(void* owner, BK_SaveData* header, int itemNumber, int itemCount) noexcept {
  CTolvaneLibrary& library = CTolvaneLibrary::Instance();
  if (itemNumber != 1 && header != nullptr && library.m_bHasLastEdited) CopyBlock(library.m_lastEdited, *header);
  return 1;
}

int OnStandby(void* owner, int testRun, int reverse, int itemNumber, int itemCount, const char* src, const char* dst,
              const char* srcWork, const char* dstWork, BK_SaveData* header) noexcept {
  return Guarded(0, [&] {
    CTolvaneLibrary& library = CTolvaneLibrary::Instance();
    if (itemNumber == 1) {
      // A null header is replaced by a zeroed block, so StartRun has a block to read and remember.
      const BK_SaveData empty{};
      if (!library.StartRun(owner, header != nullptr ? *header : empty)) return 0;
    }
    CTolvaneRun* run = library.Run();
    if (run == nullptr) return 1;
    return run->Standby(Text(src), Text(dstWork)) ? 1 : 0;
  });
}

int OnStart(void*, int, int, int, int, const char*, const char*, const char*, const char*, BK_SaveData*) noexcept {
  return 1;
}

int OnCopy(const char* srcFile, const char* dstFile, const char* srcFolder, const char* dstFolder,
           const char* relativeFolder, const char* fileName) noexcept {
  // The fallback equals the normal result: a failure while recording is shown to the user, but the
  // answer stays 1.
  return Guarded(1, [&] {
    CTolvaneRun* run = CTolvaneLibrary::Instance().Run();
    if (run != nullptr && dstFile != nullptr && fileName != nullptr) {
      run->Copied(dstFile, Text(relativeFolder), fileName);
    }
    return 1;
  });
}

void OnFinish(int itemNumber, int itemCount) noexcept {
  GuardedVoid([&] {
    CTolvaneRun* run = CTolvaneLibrary::Instance().Run();
    if (run != nullptr) run->Finish();
  });
}

void OnEnd(int itemNumber, int itemCount) noexcept {
  GuardedVoid([&] {
    CTolvaneLibrary& library = CTolvaneLibrary::Instance();
    CTolvaneRun* run = library.Run();
    if (run == nullptr) return;
    // Every item's BK_OnEnd comes after the whole run: the first one ends it, whether or
    // not the last item ticks the plug-in, so the gathered files are always packed and
    // their work folder always goes.
    run->End();
    // End works on the run object, so the object is dropped only afterwards; OnEnd calls for
    // further items then find null and return.
    library.EndRun();
  });
}

}  // namespace ostrivane::tolvane
