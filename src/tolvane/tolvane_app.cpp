/*
 * Holds the objects a run needs and controls when they are made and destroyed. The archiver is
 * created on first use and kept for later runs. StartRun hands it to a new run together with the
 * front and the clock, and stores that run only once its checks have passed.
 */
#include "tolvane/tolvane_app.h"

#include "core/lexical_path.h"
#include "platform/file_ops.h"
#include "platform/module_path.h"
#include "tolvane/save_block.h"
#include "tolvane/stderr_front.h"
#include "tolvane/texts.h"

namespace ostrivane::tolvane {
namespace {

// The archiver library this plug-in ships with lies beside it; a plug-in built into a
// test or loaded from elsewhere falls back to the program's folder.
std::string DefaultArchiverPath() {
  const std::string folder = FolderOfModuleHolding(reinterpret_cast<const void*>(&DefaultArchiverPath));
  const std::string beside = folder.empty() ? std::string() : JoinPath(folder, UNLHA32_LIBRARY_NAME);
  if (!beside.empty() && PathKind(beside) != EPathKind::kNothing) return beside;
  return LibraryPathOfProgram();
}

}  // namespace

CTolvaneApp& CTolvaneApp::Instance() {
  static CTolvaneApp app;
  return app;
}

CTolvaneApp::CTolvaneApp()
    : m_pStderrFront(std::make_unique<CStderrFront>()), m_pFront(m_pStderrFront.get()), m_pClock(&m_systemClock) {}

CTolvaneApp::~CTolvaneApp() {
  // Ends the run while the remembered block and the archiver still exist.
  m_pRun.reset();
  FreeBlock(m_lastEdited);
}

void CTolvaneApp::SetFront(ITolvaneFront* front) { m_pFront = front != nullptr ? front : m_pStderrFront.get(); }
void CTolvaneApp::SetClock(IClock* clock) { m_pClock = clock != nullptr ? clock : &m_systemClock; }

void CTolvaneApp::SetArchiverPath(const std::string& path) {
  // The run was given the archiver, so it ends first. The next Archiver() call builds a new one,
  // and an empty path makes it look for the default again.
  m_pRun.reset();
  m_pArchiver.reset();
  m_strArchiverPath = path;
}

CUnlhaAPI& CTolvaneApp::Archiver() {
  if (!m_pArchiver) {
    if (m_strArchiverPath.empty()) m_strArchiverPath = DefaultArchiverPath();
    m_pArchiver = std::make_unique<CUnlhaAPI>(m_archiverLibrary, m_strArchiverPath);
  }
  return *m_pArchiver;
}

bool CTolvaneApp::StartRun(void* owner, const BK_SaveData& block) {
  m_pRun.reset();
  // Done before the checks, so a block that fails them is still remembered, while Run() stays
  // null.
  RememberEdited(block);
  auto run = std::make_unique<CTolvaneRun>(owner, Archiver(), Front(), Clock());
  if (!run->Initialise(block, m_expansion)) return false;
  m_pRun = std::move(run);
  return true;
}

void CTolvaneApp::RememberEdited(const BK_SaveData& block) {
  CopyBlock(block, m_lastEdited);
  m_bHasLastEdited = true;
}

void CTolvaneApp::EndRun() { m_pRun.reset(); }

}  // namespace ostrivane::tolvane
