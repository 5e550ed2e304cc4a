// A plug-in written in C++ whose calls throw: the program must stop each exception at
// the boundary and take the call as refused.
#include <cstdio>
#include <stdexcept>

#include "core/plugin_abi.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT void BK_GetTitle(char* title) { std::snprintf(title, 500, "thrower"); }
EXPORT void BK_GetInfo(char*) { throw std::runtime_error("no description"); }
EXPORT void BK_Version(int) { throw std::runtime_error("version"); }
EXPORT void BK_AllocArray(BK_SaveData*) { throw std::bad_alloc(); }
EXPORT int BK_InputParam(void*, BK_SaveData*, int, int) { throw std::runtime_error("dialog"); }
EXPORT int BK_OnStart(void*, int, int, int, int, const char*, const char*, const char*, const char*, BK_SaveData*) {
  throw 42;
}
EXPORT int BK_OnCopy(const char*, const char*, const char*, const char*, const char*, const char*) {
  throw std::logic_error("copy");
}
EXPORT void BK_OnEnd(int, int) { throw std::runtime_error("end"); }
