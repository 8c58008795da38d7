/* The little of <string.h> that examples/c and the compiler's own code use, from msvcrt.dll (see
 * stdio.h beside this file). */
#pragma once

#include <stddef.h>

int __cdecl strcmp(const char* a, const char* b);
size_t __cdecl strlen(const char* text);
void* __cdecl memset(void* target, int value, size_t size);
void* __cdecl memcpy(void* target, const void* source, size_t size);
