#pragma once
// The C interface between the program and its plug-ins: the saved-parameter block and
// the signatures of the exports. Plain C, so that a plug-in written in C can include it.
// The memory behind a block belongs to the plug-in; the program creates, copies and
// frees it only through the plug-in's own functions and stores it byte for byte.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// One header or element. In memory it has the natural layout of the platform; in a
// settings document it is a 28-byte record with the address field written as 4 zero
// bytes.
typedef struct BK_SaveData {
  int32_t size;  // header: number of elements; element: number of payload bytes
  void* data;    // header: the element array; element: the payload
  int32_t param1;
  int32_t param2;
  int32_t param3;
  int32_t param4;
  int32_t param5;
} BK_SaveData;

// The version of this interface the program hands to BK_Version.
#define BK_HOST_VERSION 2

// The program's text expansion, lent to every plug-in: expands text into output (at
// most outputSize bytes, the last one a NUL), and puts the name of the last user key it
// did not find into missingKey (at most missingKeySize bytes, not terminated when the
// name fills them).
typedef void (*BK_ChangeStrFunc)(const char* text, char* output, int outputSize, char* missingKey,
                                 int missingKeySize);

// The exports of a plug-in ("*.osv", looked up by these plain names). Window handles are
// opaque pointers; texts are NUL-terminated UTF-8. An int result of 0 means stop or
// refused, anything else go on. Only BK_GetTitle and BK_GetInfo are required.
typedef void (*BK_SetChangeStrFuncProc)(BK_ChangeStrFunc func);
typedef void (*BK_GetTitleProc)(char* title);  // at least 500 bytes
typedef void (*BK_GetInfoProc)(char* info);    // 501 bytes
typedef void (*BK_FreeSaveDataProc)(BK_SaveData* header);
typedef void (*BK_CopySaveDataProc)(const BK_SaveData* source, BK_SaveData* target);
typedef void (*BK_AllocArrayProc)(BK_SaveData* header);
typedef void (*BK_AllocElementProc)(BK_SaveData* element);
typedef void (*BK_VersionProc)(int hostVersion);
typedef int (*BK_InputParamProc)(void* owner, BK_SaveData* header, int itemNumber, int itemCount);
typedef int (*BK_InputParamOKProc)(void* owner, BK_SaveData* header, int itemNumber, int itemCount);
// BK_OnStandby and BK_OnStart: the four folders are source, destination, source work
// and destination work, swapped side for side in a reverse run.
typedef int (*BK_OnStandbyProc)(void* owner, int testRun, int reverse, int itemNumber, int itemCount,
                                const char* src, const char* dst, const char* srcWork,
                                const char* dstWork, BK_SaveData* header);
typedef BK_OnStandbyProc BK_OnStartProc;
typedef void (*BK_OnFinishProc)(int itemNumber, int itemCount);
typedef int (*BK_OnCopyProc)(const char* srcFile, const char* dstFile, const char* srcFolder,
                             const char* dstFolder, const char* relativeFolder, const char* fileName);
typedef void (*BK_OnPacStartProc)(int itemNumber, int itemCount, const char* folder,
                                  const char* archive);
typedef BK_OnPacStartProc BK_OnPacFinishProc;
typedef void (*BK_OnAllPacStartProc)(const char* folder, const char* archive);
typedef BK_OnAllPacStartProc BK_OnAllPacFinishProc;
typedef void (*BK_OnEndProc)(int itemNumber, int itemCount);

#ifdef __cplusplus
}
#endif
