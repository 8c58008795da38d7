/* A plain C program that drives the packages through their exported entry points alone, as a
 * program of its own that loads them does: for each library named on the command line, in turn,
 * it loads the library, reads its table, calls Initialize and the Register of its registration
 * module (looked up by its qualified name), then Finalize, and frees the library. The host stays
 * in the process throughout (on Windows TwirlixHost.dll, loaded first and never freed; on Linux
 * the program itself), so whatever a package leaves registered in it outlives the package.
 *
 * With "--both" first, it keeps the first two packages loaded and registered at once instead: the
 * second Register finds a TTwirlix registered already, which must be reported, not raised into
 * this C code. Exits 0 when every step returned.
 *
 * usage: register_from_c [--both] PACKAGE GENERATION [PACKAGE GENERATION ...] */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
typedef HMODULE library_t;
static library_t open_library(const char* file) {
  return LoadLibraryExA(file, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
}
static void* find_symbol(library_t library, const char* name) {
  return (void*)GetProcAddress(library, name);
}
static void close_library(library_t library) {
  FreeLibrary(library);
}
#else
#include <dlfcn.h>
typedef void* library_t;
static library_t open_library(const char* file) {
  return dlopen(file, RTLD_NOW | RTLD_LOCAL);
}
static void* find_symbol(library_t library, const char* name) {
  return dlsym(library, name);
}
static void close_library(library_t library) {
  dlclose(library);
}
#endif

typedef const void* (*table_proc)(void);
typedef void (*entry_proc)(void);

struct package {
  const char* file;
  library_t library;
  entry_proc initialize, register_proc, finalize;
};

static void fail(const char* file, const char* what) {
  fprintf(stderr, "%s: %s\n", file, what);
  exit(1);
}

/* Loads the package, reads its table and initialises it. */
static void load(struct package* package, const char* file, const char* generation) {
  char register_name[64];
  table_proc table;
  package->file = file;
  package->library = open_library(file);
  if (package->library == NULL) fail(file, "cannot load it");
  table = (table_proc)find_symbol(package->library, "GetPackageInfoTable");
  package->initialize = (entry_proc)find_symbol(package->library, "Initialize");
  package->finalize = (entry_proc)find_symbol(package->library, "Finalize");
  /* The mangled name of Twirlixd<generation>::Register(). */
  snprintf(register_name, sizeof register_name, "_ZN9Twirlixd%s8RegisterEv", generation);
  package->register_proc = (entry_proc)find_symbol(package->library, register_name);
  if (table == NULL || package->initialize == NULL || package->finalize == NULL ||
      package->register_proc == NULL)
    fail(file, "it lacks an entry point");
  if (table() == NULL) fail(file, "GetPackageInfoTable gave no table");
  package->initialize();
}

static void unload(struct package* package) {
  package->finalize();
  close_library(package->library);
  printf("%s: finalized and freed\n", package->file);
}

int main(int argc, char** argv) {
  int first = 1;
  int both = 0;
  int i;
#ifdef _WIN32
  if (LoadLibraryA("TwirlixHost.dll") == NULL) fail("TwirlixHost.dll", "cannot load it");
#endif
  if (argc > 1 && strcmp(argv[1], "--both") == 0) {
    both = 1;
    first = 2;
  }
  if (argc < first + 2 || (argc - first) % 2 != 0) {
    fprintf(stderr, "usage: register_from_c [--both] PACKAGE GENERATION ...\n");
    return 2;
  }
  if (both) {
    struct package a, b;
    if (argc - first < 4) fail(argv[0], "--both needs two packages");
    load(&a, argv[first], argv[first + 1]);
    load(&b, argv[first + 2], argv[first + 3]);
    a.register_proc();
    printf("%s: registered\n", a.file);
    b.register_proc();
    printf("%s: Register returned\n", b.file);
    unload(&b);
    unload(&a);
    return 0;
  }
  for (i = first; i + 1 < argc; i += 2) {
    struct package package;
    load(&package, argv[i], argv[i + 1]);
    package.register_proc();
    printf("%s: registered\n", package.file);
    unload(&package);
  }
  return 0;
}
