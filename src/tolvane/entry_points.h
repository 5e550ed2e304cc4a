#pragma once
// The functions behind the fifteen exports, one each. Every one is safe to call in any
// order and with any block the program hands over, and none lets an exception out.
#include <cstddef>

#include "core/plugin_abi.h"

namespace ostrivane::tolvane {

// The entry points, one per export.
BK_ChangeStrFunc SetChangeStrFunc(BK_ChangeStrFunc callback) noexcept;
void GetTitle(char* title) noexcept;
void GetInfo(char* info) noexcept;
void FreeSaveData(BK_SaveData* header) noexcept;
void CopySaveData(const BK_SaveData* source, BK_SaveData* target) noexcept;
void AllocArrayOf(BK_SaveData* header) noexcept;
void AllocElementOf(BK_SaveData* element) noexcept;
void Version(int hostVersion) noexcept;
int InputParam(void* owner, BK_SaveData* header, int itemNumber, int itemCount) noexcept;
int InputParamOK(void* owner, BK_SaveData* header, int itemNumber, int itemCount) noexcept;
int OnStandby(void* owner, int testRun, int reverse, int itemNumber, int itemCount, const char* src, const char* dst,
              const char* srcWork, const char* dstWork, BK_SaveData* header) noexcept;
int OnStart(void* owner, int testRun, int reverse, int itemNumber, int itemCount, const char* src, const char* dst,
            const char* srcWork, const char* dstWork, BK_SaveData* header) noexcept;
void OnFinish(int itemNumber, int itemCount) noexcept;
int OnCopy(const char* srcFile, const char* dstFile, const char* srcFolder, const char* dstFolder,
           const char* relativeFolder, const char* fileName) noexcept;
void OnEnd(int itemNumber, int itemCount) noexcept;

// The bytes an entry point may write for the title (BK_GetTitle) and the description
// (BK_GetInfo), its NUL included.
inline constexpr size_t kTitleBytes = 500;
inline constexpr size_t kInfoBytes = 501;

}  // namespace ostrivane::tolvane
