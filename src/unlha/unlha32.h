/* The LZH archiver library, libunlha32.so: the two entry points a program looks up
 * after loading it by name (dlopen, then dlsym of "Unlha" and "UnlhaGetRunning").
 *
 * Commands (one line of text, UTF-8; names with blanks in double quotes):
 *   a [-switches] ARCHIVE [BASE/] [PATTERN...]  pack the files under BASE/ (every file
 *       when no pattern is given or the pattern is *.*) into ARCHIVE, each at its path
 *       below BASE/, folders, links, permission bits and times included. Entries of an
 *       existing ARCHIVE that are not packed again are kept.
 *   e|x [-switches] ARCHIVE [TARGET/] [PATTERN...]  unpack into TARGET/ (the current
 *       folder when none is given), created when missing.
 *   l|v [-switches] ARCHIVE [PATTERN...]  list the entries into the output buffer.
 *   t [-switches] ARCHIVE [PATTERN...]     test every entry's data against its CRC.
 * Switches: -r (recurse into folders), -x (keep the paths below BASE/; e always keeps
 * them with -x and x always), -a (every file, hidden ones too: always so here), -d
 * (folder entries: always stored, so empty folders are kept), -m (no questions: none
 * are ever asked), -n (no progress: none is shown). A digit after a switch gives its
 * value, 0 turning it off ("-x0").
 *
 * No exception, signal or exit leaves the library: every failure is a return code. */
#ifndef OSTRIVANE_UNLHA32_H
#define OSTRIVANE_UNLHA32_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define UNLHA32_LIBRARY_NAME "libunlha32.so"

/* Result codes of Unlha. */
#define UNLHA_OK 0
#define UNLHA_ERROR_COMMAND 0x8001         /* the command line cannot be understood */
#define UNLHA_ERROR_ALREADY_RUNNING 0x8002 /* another command runs in this process */
#define UNLHA_ERROR_NOT_ARCHIVE 0x8003     /* missing, or not an LZH archive */
#define UNLHA_ERROR_BROKEN_ARCHIVE 0x8004  /* a damaged or truncated header */
#define UNLHA_ERROR_DATA 0x8005            /* data that fails its CRC or length */
#define UNLHA_ERROR_UNSAFE_PATH 0x8006     /* a name that leaves the target folder */
#define UNLHA_ERROR_READ 0x8007            /* a file or folder to pack cannot be read */
#define UNLHA_ERROR_WRITE 0x8008           /* the archive or a file cannot be written */
#define UNLHA_ERROR_NAME 0x8009            /* a name that cannot be stored exactly */
#define UNLHA_ERROR_METHOD 0x800A          /* a compression method not known here */
#define UNLHA_ERROR_MEMORY 0x800B          /* out of memory */
#define UNLHA_ERROR_INTERNAL 0x800C        /* any other failure */

/* Runs one command. window is unused (pass NULL). When output is not NULL, the
 * command's text (a listing, or the reason for a failure) is written there, cut to
 * outputSize - 1 bytes and ended with a NUL. Returns UNLHA_OK or one of the codes. */
int Unlha(void* window, const char* commandLine, char* output, uint32_t outputSize);

/* Non-zero while a command of this library runs in the process. */
int UnlhaGetRunning(void);

typedef int (*PFN_Unlha)(void* window, const char* commandLine, char* output, uint32_t outputSize);
typedef int (*PFN_UnlhaGetRunning)(void);

#ifdef __cplusplus
}
#endif

#endif /* OSTRIVANE_UNLHA32_H */
