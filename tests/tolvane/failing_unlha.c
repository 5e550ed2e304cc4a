/* An archiver library whose every command fails with a write error. */
#include <stdint.h>

int Unlha(void* window, const char* commandLine, char* output, uint32_t outputSize) {
  (void)window;
  (void)commandLine;
  if (output != 0 && outputSize > 0) output[0] = '\0';
  return 0x8008;
}

int UnlhaGetRunning(void) { return 0; }
