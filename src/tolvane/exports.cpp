// The plug-in's exports: C names the program looks up by plain name, each handing over
// to its entry point (which keeps every exception inside). The signatures are those of
// the plug-in interface; the checks below keep them so.
#include <type_traits>

#include "core/plugin_abi.h"
#include "tolvane/entry_points.h"

namespace tv = ostrivane::tolvane;

extern "C" {

// The extern "C" block keeps this name from being mangled, and default visibility keeps it
// exported even when the build hides symbols by default; the lookup by name depends on both. The
// callback the entry point returns is dropped here.
__attribute__((visibility("default"))) void BK_SetChangeStrFunc(BK_ChangeStrFunc func) { tv::SetChangeStrFunc(func); }
// title must have room for kTitleBytes (500): up to 499 characters and the NUL.
__attribute__((visibility("default"))) void BK_GetTitle(char* title) { tv::GetTitle(title); }
__attribute__((visibility("default"))) void BK_GetInfo(char* info) { tv::GetInfo(info); }
__attribute__((visibility("default"))) void BK_FreeSaveData(BK_SaveData* header) { tv::FreeSaveData(header); }
__attribute__((visibility("default"))) void BK_CopySaveData(const BK_SaveData* source, BK_SaveData* target) {
  tv::CopySaveData(source, target);
}
__attribute__((visibility("default"))) void BK_AllocArray(BK_SaveData* header) { tv::AllocArrayOf(header); }
__attribute__((visibility("default"))) void BK_AllocElement(BK_SaveData* element) { tv::AllocElementOf(element); }
__attribute__((visibility("default"))) void BK_Version(int hostVersion) { tv::Version(hostVersion); }
// 1 comes back only after the dialog ended with OK and the settings were written into header. A
// later item, a null header, a cancel, a failed write or an exception gives 0.
__attribute__((visibility("default"))) int BK_InputParam(void* owner, BK_SaveData* header, int itemNumber,
                                                         int itemCount) {
  return tv::InputParam(owner, header, itemNumber, itemCount);
}
__attribute__((visibility("default"))) int BK_InputParamOK(void* owner, BK_SaveData* header, int itemNumber,
                                                           int itemCount) {
  return tv::InputParamOK(owner, header, itemNumber, itemCount);
}
// The four texts share one type, so swapping two of them in the call would still compile and pass
// the checks below; their order has to be kept by hand.
__attribute__((visibility("default"))) int BK_OnStandby(void* owner, int testRun, int reverse, int itemNumber,
                                                        int itemCount, const char* src, const char* dst,
                                                        const char* srcWork, const char* dstWork, BK_SaveData* header) {
  return tv::OnStandby(owner, testRun, reverse, itemNumber, itemCount, src, dst, srcWork, dstWork, header);
}
// Takes the same ten arguments as BK_OnStandby, but the entry point reads none of them and answers
// 1.
__attribute__((visibility("default"))) int BK_OnStart(void* owner, int testRun, int reverse, int itemNumber,
                                                      int itemCount, const char* src, const char* dst,
                                                      const char* srcWork, const char* dstWork, BK_SaveData* header) {
  return tv::OnStart(owner, testRun, reverse, itemNumber, itemCount, src, dst, srcWork, dstWork, header);
}
__attribute__((visibility("default"))) void BK_OnFinish(int itemNumber, int itemCount) {
  tv::OnFinish(itemNumber, itemCount);
}
// Six texts of one type, again told apart by position alone.
__attribute__((visibility("default"))) int BK_OnCopy(const char* srcFile, const char* dstFile, const char* srcFolder,
                                                     const char* dstFolder, const char* relativeFolder,
                                                     const char* fileName) {
  return tv::OnCopy(srcFile, dstFile, srcFolder, dstFolder, relativeFolder, fileName);
}
__attribute__((visibility("default"))) void BK_OnEnd(int itemNumber, int itemCount) {
  tv::OnEnd(itemNumber, itemCount);
}

}  // extern "C"

// Each export has exactly the type the program looks it up as.
#define OSTRIVANE_EXPORT_IS(name) static_assert(std::is_same_v<decltype(&BK_##name), BK_##name##Proc>, #name)
// Here the macro compares the type of &BK_SetChangeStrFunc with BK_SetChangeStrFuncProc; a changed
// parameter or return type stops the build and shows the name. Since C++17 noexcept is part of a
// function's type, so adding it to an export alone would break the match too.
OSTRIVANE_EXPORT_IS(SetChangeStrFunc);
OSTRIVANE_EXPORT_IS(GetTitle);
OSTRIVANE_EXPORT_IS(GetInfo);
OSTRIVANE_EXPORT_IS(FreeSaveData);
OSTRIVANE_EXPORT_IS(CopySaveData);
OSTRIVANE_EXPORT_IS(AllocArray);
OSTRIVANE_EXPORT_IS(AllocElement);
OSTRIVANE_EXPORT_IS(Version);
OSTRIVANE_EXPORT_IS(InputParam);
OSTRIVANE_EXPORT_IS(InputParamOK);
OSTRIVANE_EXPORT_IS(OnStandby);
OSTRIVANE_EXPORT_IS(OnStart);
OSTRIVANE_EXPORT_IS(OnFinish);
OSTRIVANE_EXPORT_IS(OnCopy);
// An export without a line in this list is not checked, so a new one needs its own.
OSTRIVANE_EXPORT_IS(OnEnd);
