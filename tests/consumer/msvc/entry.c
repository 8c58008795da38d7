/* The start of a console program built with clang in MSVC mode and lld-link where no MSVC C
 * runtime is installed (/nodefaultlib): the system's msvcrt.dll gives the arguments and ends the
 * process, flushing its streams. What MSVC's own startup code would do beyond that (static
 * constructors, security cookie, floating-point setup) a C99 program like examples/c needs none
 * of; `_fltused` is the symbol the compiler asks for once floating point is used. */
#include <stddef.h>

int main(int argc, char** argv);
int __cdecl __getmainargs(int* argc, char*** argv, char*** environment, int wildcards,
                          int* startup);
__declspec(noreturn) void __cdecl exit(int code);

int _fltused = 0;

void __cdecl mainCRTStartup(void);
void __cdecl mainCRTStartup(void) {
  int argc = 0;
  char** argv = NULL;
  char** environment = NULL;
  int startup = 0;
  __getmainargs(&argc, &argv, &environment, 0, &startup);
  exit(main(argc, argv));
}
