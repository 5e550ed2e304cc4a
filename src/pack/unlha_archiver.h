#pragma once
// Packing a folder into an LZH archive placed in a destination, and unpacking an
// archive into a folder, through the archiver library: what a run does with the archive
// of an item that packs.
#include <string>

#include "engine/run_archiver.h"
#include "engine/run_host.h"
#include "pack/unlha_api.h"
#include "platform/clock.h"
#include "platform/file_copy.h"

namespace ostrivane {

inline constexpr char kUnlhaErrorFormat[] = "UNLHA32.DLL ｴﾗｰ[%X]";
inline constexpr char kArchiveCopyFailedFormat[] = "圧縮ﾌｧｲﾙのｺﾋﾟｰに失敗\n%s";
inline constexpr char kArchiveCopyNotice[] = "圧縮ファイルコピー中...";
// A path the archiver's command line cannot carry (it quotes names with double quotes).
inline constexpr char kQuoteInPathFormat[] = "圧縮ツールに渡せない文字「\"」がパスに含まれています\n%s";
// How long the wait for a busy library sleeps between its questions.
inline constexpr uint32_t kBusyWaitStepMs = 1000;

// The archiver's command lines for an archive and a folder (given without a trailing
// "/"); empty when a path holds a double quote.
std::string PackCommandLine(const std::string& archive, const std::string& folder);
std::string UnpackCommandLine(const std::string& archive, const std::string& folder);

class CUnlhaArchiver final : public IRunArchiver {
 public:
  // notices: where the archive copy's notice is shown; null shows none.
  CUnlhaArchiver(CUnlhaAPI& api, IClock& clock, IRunHost* notices) : m_api(api), m_clock(clock), m_pNotices(notices) {}

  bool Available() override { return m_api.Load(); }
  // Unpacks archive into the folder into through a copy in work. No archive there is
  // not a failure (the item's first run); an archive that is there but cannot be read
  // is one.
  std::string Extract(const std::string& archive, const std::string& into, const std::string& work) override;
  // Packs folder into an archive built in work, then puts it in archive's place in one
  // step; an empty folder deletes archive instead.
  std::string Pack(const std::string& folder, const std::string& archive, const std::string& work) override;

 private:
  void WaitUntilFree();
  // Runs a command line; empty on success, else the library's error.
  std::string RunCommand(const std::string& line);
  std::unique_ptr<INotice> OpenCopyNotice();
  bool EnsureBuffers();
  // Copies an archive whole under the copy notice, the target replaced in one step;
  // empty on success, else the failure as it is reported.
  std::string CopyArchive(const std::string& from, const std::string& to);
  std::string PackInto(const std::string& folder, const std::string& archive, const std::string& built);
  std::string UnpackFrom(const std::string& archive, const std::string& into, const std::string& copy);

  CUnlhaAPI& m_api;
  IClock& m_clock;
  IRunHost* m_pNotices;
  CCopyBuffers m_buffers;
};

}  // namespace ostrivane
