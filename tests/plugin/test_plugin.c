/* The plug-ins the tests load, one source built several ways:
 *   TEST_PLUGIN_MINIMAL    only BK_GetTitle and BK_GetInfo;
 *   TEST_PLUGIN_NO_INFO    only BK_GetTitle (lacks a required export);
 *   TEST_PLUGIN_LONG_TITLE as minimal, with a title of 500 bytes and no terminator;
 *   otherwise every export, each call written as one line (the plug-in's name, the
 *   export's name without "BK_", its arguments) to the file that $OSV_TEST_RECORD names.
 * With TEST_PLUGIN_REFUSING the gate named by $OSV_TEST_REFUSE ("standby", "start" or
 * "copy") returns 0, and BK_InputParamOK refuses the item number $OSV_TEST_REFUSE_ITEM. */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/plugin_abi.h"

#define EXPORT __attribute__((visibility("default")))

#ifdef TEST_PLUGIN_LONG_TITLE
/* Fills the whole 500 bytes the interface promises, without a terminator. */
EXPORT void BK_GetTitle(char* title) { memset(title, 'T', 500); }
#else
EXPORT void BK_GetTitle(char* title) { snprintf(title, 500, "%s title", TEST_PLUGIN_NAME); }
#endif

#ifndef TEST_PLUGIN_NO_INFO
EXPORT void BK_GetInfo(char* info) { snprintf(info, 501, "%s: a plug-in the tests load", TEST_PLUGIN_NAME); }
#endif

#if !defined(TEST_PLUGIN_MINIMAL) && !defined(TEST_PLUGIN_NO_INFO) && !defined(TEST_PLUGIN_LONG_TITLE)

static BK_ChangeStrFunc g_changeStr;

static void Record(const char* format, ...) {
  const char* path = getenv("OSV_TEST_RECORD");
  if (!path || !*path) return;
  FILE* file = fopen(path, "a");
  if (!file) return;
  va_list args;
  va_start(args, format);
  fprintf(file, "%s ", TEST_PLUGIN_NAME);
  vfprintf(file, format, args);
  fputc('\n', file);
  va_end(args);
  fclose(file);
}

static int Refuses(const char* gate) {
#ifdef TEST_PLUGIN_REFUSING
  const char* refuse = getenv("OSV_TEST_REFUSE");
  return refuse && strcmp(refuse, gate) == 0;
#else
  (void)gate;
  return 0;
#endif
}

EXPORT void BK_SetChangeStrFunc(BK_ChangeStrFunc func) {
  g_changeStr = func;
  Record("SetChangeStrFunc");
}

EXPORT void BK_Version(int version) { Record("Version %d", version); }

EXPORT void BK_FreeSaveData(BK_SaveData* header) {
  if (header->size > 0 && header->data) {
    BK_SaveData* elements = (BK_SaveData*)header->data;
    for (int i = 0; i < header->size; ++i) {
      if (elements[i].size > 0) free(elements[i].data);
    }
    free(header->data);
  }
  header->data = NULL;
  header->size = 0;
}

EXPORT void BK_AllocArray(BK_SaveData* header) {
  header->data = header->size > 0 ? calloc((size_t)header->size, sizeof(BK_SaveData)) : NULL;
}

EXPORT void BK_AllocElement(BK_SaveData* element) {
  element->data = element->size > 0 ? malloc((size_t)element->size) : NULL;
}

EXPORT void BK_CopySaveData(const BK_SaveData* source, BK_SaveData* target) {
  BK_FreeSaveData(target);
  *target = *source;
  target->data = NULL;
  if (source->size <= 0 || !source->data) return;
  BK_AllocArray(target);
  const BK_SaveData* from = (const BK_SaveData*)source->data;
  BK_SaveData* to = (BK_SaveData*)target->data;
  for (int i = 0; i < source->size; ++i) {
    to[i] = from[i];
    to[i].data = NULL;
    if (from[i].size <= 0) continue;
    BK_AllocElement(&to[i]);
    memcpy(to[i].data, from[i].data, (size_t)from[i].size);
  }
}

/* The settings dialog: the block becomes one element holding $OSV_TEST_INPUT (or
 * "set"), and param1 counts the presses; $OSV_TEST_CANCEL set cancels. */
EXPORT int BK_InputParam(void* owner, BK_SaveData* header, int item, int count) {
  Record("InputParam %d/%d", item, count);
  const char* text = getenv("OSV_TEST_INPUT");
  if (!text) text = "set";
  BK_FreeSaveData(header);
  header->param1 += 1;
  header->size = 1;
  BK_AllocArray(header);
  BK_SaveData* element = (BK_SaveData*)header->data;
  element->size = (int32_t)strlen(text);
  BK_AllocElement(element);
  memcpy(element->data, text, strlen(text));
  return getenv("OSV_TEST_CANCEL") ? 0 : 1;
}

EXPORT int BK_InputParamOK(void* owner, BK_SaveData* header, int item, int count) {
  Record("InputParamOK %d/%d", item, count);
  header->param2 += 1;
#ifdef TEST_PLUGIN_REFUSING
  const char* refuse = getenv("OSV_TEST_REFUSE_ITEM");
  if (refuse && atoi(refuse) == item) return 0;
#endif
  return 1;
}

static int Gate(const char* name, const char* gate, int test, int reverse, int item, int count, const char* src, const char* dst,
                const char* srcWork, const char* dstWork, BK_SaveData* header) {
  Record("%s %d/%d test=%d reverse=%d %s|%s|%s|%s block=%d", name, item, count, test, reverse, src, dst, srcWork,
         dstWork, header->size);
  return Refuses(gate) ? 0 : 1;
}

EXPORT int BK_OnStandby(void* owner, int test, int reverse, int item, int count, const char* src, const char* dst,
                        const char* srcWork, const char* dstWork, BK_SaveData* header) {
  return Gate("OnStandby", "standby", test, reverse, item, count, src, dst, srcWork, dstWork, header);
}

EXPORT int BK_OnStart(void* owner, int test, int reverse, int item, int count, const char* src, const char* dst,
                      const char* srcWork, const char* dstWork, BK_SaveData* header) {
  return Gate("OnStart", "start", test, reverse, item, count, src, dst, srcWork, dstWork, header);
}

EXPORT void BK_OnFinish(int item, int count) { Record("OnFinish %d/%d", item, count); }

EXPORT int BK_OnCopy(const char* srcFile, const char* dstFile, const char* srcFolder, const char* dstFolder,
                     const char* rel, const char* name) {
  Record("OnCopy %s|%s|%s|%s|%s|%s", srcFile, dstFile, srcFolder, dstFolder, rel, name);
  return Refuses("copy") ? 0 : 1;
}

EXPORT void BK_OnPacStart(int item, int count, const char* folder, const char* archive) {
  Record("OnPacStart %d/%d %s|%s", item, count, folder, archive);
}

EXPORT void BK_OnPacFinish(int item, int count, const char* folder, const char* archive) {
  Record("OnPacFinish %d/%d %s|%s", item, count, folder, archive);
}

EXPORT void BK_OnAllPacStart(const char* folder, const char* archive) {
  Record("OnAllPacStart %s|%s", folder, archive);
}

EXPORT void BK_OnAllPacFinish(const char* folder, const char* archive) {
  Record("OnAllPacFinish %s|%s", folder, archive);
}

EXPORT void BK_OnEnd(int item, int count) {
  /* The program's expansion is at hand to the end of a run. */
  char expanded[64] = "";
  char missing[64] = "";
  if (g_changeStr) g_changeStr("<{no such key}x", expanded, sizeof expanded, missing, sizeof missing);
  Record("OnEnd %d/%d expand=%s missing=%s", item, count, expanded, missing);
}

#endif
