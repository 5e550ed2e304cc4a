/*
 * Turns the program's calls into work on the one CTolvaneApp object: settings blocks are filled,
 * copied and freed, the dialog is run, and copied files are fed to the current run. OnStandby for
 * item 1 starts that run; OnCopy, OnFinish and the OnStandby calls of later items look it up and
 * skip their work when there is none; OnEnd finishes and drops it. Block and text pointers may be
 * null and are checked first. Calls that show something or touch the run go through Guarded, which
 * swaps an escaped exception for a fallback result.
 */
#include "tolvane/entry_points.h"

#include <cstdio>
#include <exception>

#include "tolvane/save_block.h"
#include "tolvane/set_param.h"
#include "tolvane/settings.h"
#include "tolvane/texts.h"
#include "tolvane/tolvane_app.h"

namespace ostrivane::tolvane {
namespace {

// A std::string must not be built from a null pointer, so a null text becomes an empty one.
std::string Text(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

// Runs an entry point's body; an exception that escapes it is told to the user (when
// it can be) and turned into the fallback result, so none crosses into the program.
template <class Result, class Body>
Result Guarded(Result fallback, Body body) noexcept {
  try {
    return body();
  } catch (const std::exception& failure) {
    // Showing the message can throw too, and this function is noexcept: without the inner try that
    // would end the process.
    try {
      ShowRunError(CTolvaneApp::Instance().Front(), nullptr, failure.what());
    } catch (...) {
    }
  } catch (...) {
  }
  return fallback;
}

template <class Body>
void GuardedVoid(Body body) noexcept {
  // The 0 only gives Guarded a result type; it is dropped on both paths.
  Guarded(0, [&] {
    body();
    return 0;
  });
}

}  // namespace

BK_ChangeStrFunc SetChangeStrFunc(BK_ChangeStrFunc callback) noexcept {
  CTolvaneApp::Instance().Expansion().SetCallback(callback);
  return callback;
}

// 1 counts as outdated, 2 and above as current. GetTitle reads the flag, so this call affects the
// notice only when it comes first.
void Version(int hostVersion) noexcept { CTolvaneApp::Instance().m_bHostCurrent = hostVersion > 1; }

void GetTitle(char* title) noexcept {
  GuardedVoid([&] {
    CTolvaneApp& app = CTolvaneApp::Instance();
    if (app.m_bNoticePending && !app.m_bHostCurrent) {
      // Cleared before the notice opens, so one that throws is not tried again at the next call.
      app.m_bNoticePending = false;
      app.Front().ShowOutdatedHost();
    }
    if (title != nullptr) std::snprintf(title, kTitleBytes, kTitleFormat, kFormatVersion, __DATE__);
  });
}

void GetInfo(char* info) noexcept {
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
    CTolvaneApp& app = CTolvaneApp::Instance();
    if (itemNumber != 1) {
      app.Front().ShowMessage(owner, std::string(), kOnlyFirstItem, EMsgIcon::kError, EMsgButtons::kOk);
      return 0;
    }
    if (header == nullptr) return 0;
    CSetParam form(ReadSettings(*header).settings, app.Expansion(), app.Clock());
    if (!app.Front().EditSettings(owner, form)) return 0;
    if (!WriteSettings(form.Result(), *header)) return 0;
    app.RememberEdited(*header);
    return 1;
  });
}

int InputParamOK(void* owner, BK_SaveData* header, int itemNumber, int itemCount) noexcept {
  CTolvaneApp& app = CTolvaneApp::Instance();
  // The dialog opens for item 1 alone, so other items get a copy of the remembered block; with
  // none remembered theirs stays as it is.
  if (itemNumber != 1 && header != nullptr && app.m_bHasLastEdited) CopyBlock(app.m_lastEdited, *header);
  return 1;
}

int OnStandby(void* owner, int testRun, int reverse, int itemNumber, int itemCount, const char* src, const char* dst,
              const char* srcWork, const char* dstWork, BK_SaveData* header) noexcept {
  return Guarded(0, [&] {
    CTolvaneApp& app = CTolvaneApp::Instance();
    if (itemNumber == 1) {
      const BK_SaveData empty{};
      if (!app.StartRun(owner, header != nullptr ? *header : empty)) return 0;
    }
    CTolvaneRun* run = app.Run();
    // When only items 2 and 3 take part, no run was started; they get 1, the same answer as from a
    // Standby that succeeded.
    if (run == nullptr) return 1;
    return run->Standby(Text(src), Text(dstWork)) ? 1 : 0;
  });
}

int OnStart(void*, int, int, int, int, const char*, const char*, const char*, const char*, BK_SaveData*) noexcept {
  return 1;
}

int OnCopy(const char* srcFile, const char* dstFile, const char* srcFolder, const char* dstFolder,
           const char* relativeFolder, const char* fileName) noexcept {
  return Guarded(1, [&] {
    CTolvaneRun* run = CTolvaneApp::Instance().Run();
    if (run != nullptr && dstFile != nullptr && fileName != nullptr) {
      run->Copied(dstFile, Text(relativeFolder), fileName);
    }
    return 1;
  });
}

void OnFinish(int itemNumber, int itemCount) noexcept {
  GuardedVoid([&] {
    CTolvaneRun* run = CTolvaneApp::Instance().Run();
    if (run != nullptr) run->Finish();
  });
}

void OnEnd(int itemNumber, int itemCount) noexcept {
  GuardedVoid([&] {
    CTolvaneApp& app = CTolvaneApp::Instance();
    CTolvaneRun* run = app.Run();
    if (run == nullptr) return;
    // Every item's BK_OnEnd comes after the whole run: the first one ends it, whether or
    // not the last item ticks the plug-in, so the gathered files are always packed and
    // their work folder always goes.
    run->End();
    // With three items the first call gets here; the other two find no run and return above.
    app.EndRun();
  });
}

}  // namespace ostrivane::tolvane
