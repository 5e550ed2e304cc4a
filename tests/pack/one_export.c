/* A library with the archiver's command entry point and without its busy question. */
#include <stdint.h>

int Unlha(void* window, const char* commandLine, char* output, uint32_t outputSize) {
  (void)window;
  (void)commandLine;
  (void)output;
  (void)outputSize;
  return 0;
}
