/* The little of <stdio.h> that examples/c uses, for a C program built with clang in MSVC mode
 * where no MSVC C runtime is installed: the functions come from the system's msvcrt.dll (through
 * the import library made from msvcrt.def beside this folder), declared as that DLL has them. */
#pragma once

typedef struct msvcrt_file {
  char* ptr;
  int count;
  char* base;
  int flags;
  int file;
  int charbuf;
  int bufsiz;
  char* tmpfname;
} FILE;

/* The DLL's table of its three standard streams. */
FILE* __cdecl __iob_func(void);
#define stdout (&__iob_func()[1])
#define stderr (&__iob_func()[2])

int __cdecl printf(const char* format, ...);
int __cdecl fprintf(FILE* stream, const char* format, ...);
