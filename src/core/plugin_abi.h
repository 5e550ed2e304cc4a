#pragma once
// The C interface between the program and its plug-ins: the saved-parameter block.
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

#ifdef __cplusplus
}
#endif
