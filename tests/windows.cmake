# The tests of the Windows build. GoogleTest is built from Debian's sources with the cross
# compiler (Debian ships no MinGW build of it). The tests run under Wine, the emulator of the
# cross build, and are listed when ctest runs rather than at build time, so that building needs no
# Wine. Of the common tests, those that drive our own Linux layer (its handle counts, traces or
# headless display) do not build here: a source is left out when it or a header of tests/ it
# includes names that layer.
# An area whose sources are all left out has no program. A folder named windows
# (tests/platform/windows, tests/package/windows) holds what only Windows runs.
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(lib gtest gtest_main gmock gmock_main)
  # Not our code: none of our warnings, so that TWIRLIX_WERROR builds it too.
  target_compile_options(${lib} PRIVATE -w)
  if(NOT TARGET GTest::${lib})
    add_library(GTest::${lib} ALIAS ${lib})
  endif()
endforeach()

set(TWIRLIX_LINUX_LAYER_MARKERS "platform/layer\\.h|platform/layer/|make_headless_display")

# Areas that test the Linux layer or its X11 display (and the pixel rows that display converts),
# tools that need Debian's Linux-only libraries, packages loaded as ELF libraries, or the stored
# pair under POSIX faults (fork, setrlimit, tmpfs, strace); each with the areas below it.
# (tests/package/windows, under package, is built below, against TwirlixHost.dll rather than the
# static libraries.)
set(TWIRLIX_LINUX_ONLY_TEST_AREAS platform_layer platform_pixel_rows tools package
    component_effects component_failures component_x11 component_stored_pair)

function(twirlix_linux_only_area area out)
  set(${out} FALSE PARENT_SCOPE)
  foreach(linux_only ${TWIRLIX_LINUX_ONLY_TEST_AREAS})
    if(area STREQUAL linux_only OR area MATCHES "^${linux_only}_")
      set(${out} TRUE PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# A file's text without its blocks for the Linux layer alone: a header that serves both builds
# writes those parts between "#ifndef _WIN32  // Linux layer" and "#endif  // Linux layer".
function(twirlix_portable_text file out)
  file(READ ${file} text)
  set(open_mark "#ifndef _WIN32  // Linux layer")
  set(close_mark "#endif  // Linux layer")
  while(TRUE)
    string(FIND "${text}" "${open_mark}" open_at)
    if(open_at EQUAL -1)
      break()
    endif()
    string(SUBSTRING "${text}" ${open_at} -1 rest)
    string(FIND "${rest}" "${close_mark}" close_at)
    if(close_at EQUAL -1)
      message(FATAL_ERROR "${file}: \"${open_mark}\" without \"${close_mark}\"")
    endif()
    string(LENGTH "${close_mark}" close_length)
    math(EXPR after "${open_at} + ${close_at} + ${close_length}")
    string(SUBSTRING "${text}" 0 ${open_at} before)
    string(SUBSTRING "${text}" ${after} -1 behind)
    set(text "${before}${behind}")
  endwhile()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(twirlix_windows_test_sources out)
  set(kept "")
  foreach(src ${ARGN})
    twirlix_portable_text(${src} text)
    set(texts "${text}")
    get_filename_component(src_dir ${src} DIRECTORY)
    string(REGEX MATCHALL "#include \"[^\"]+\"" local_includes "${text}")
    foreach(line ${local_includes})
      string(REGEX REPLACE "#include \"([^\"]+)\"" "\\1" header "${line}")
      foreach(candidate ${src_dir}/${header} ${TWIRLIX_ROOT}/${header})
        if(candidate MATCHES "/tests/" AND EXISTS ${candidate})
          twirlix_portable_text(${candidate} header_text)
          string(APPEND texts "${header_text}")
          break()
        endif()
      endforeach()
    endforeach()
    if(NOT texts MATCHES "${TWIRLIX_LINUX_LAYER_MARKERS}")
      list(APPEND kept ${src})
    endif()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()
set(TWIRLIX_TEST_DISCOVERY DISCOVERY_MODE PRE_TEST)

# The package DLLs' test: it hosts packages, so it links the host as the DLL they import, and
# nothing of the component, which must come from the packages.
include(GoogleTest)
if(TARGET TwirlixHost)
  file(GLOB package_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/package/windows/*.cpp)
  # The entry points driven by hand serve both builds (tests/package/entry_points_test.cpp).
  list(APPEND package_test_sources ${CMAKE_CURRENT_LIST_DIR}/package/entry_points_test.cpp)
  add_executable(test_package_windows ${package_test_sources})
  target_include_directories(test_package_windows PRIVATE ${TWIRLIX_ROOT})
  target_link_libraries(test_package_windows PRIVATE TwirlixHost version GTest::gtest
                                                      GTest::gtest_main GTest::gmock)
  add_dependencies(test_package_windows ${TWIRLIX_PACKAGES})
  gtest_discover_tests(test_package_windows DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST)

  # The package DLLs driven from plain C, built with the MinGW C compiler: TwirlixHost.dll stays
  # loaded while each generation's package is registered, finalized and freed in turn. (Two
  # generations at once are left to test_package_windows, which records the report: here it
  # would be the system's modal message box.)
  enable_language(C)
  add_executable(register_from_c ${CMAKE_CURRENT_LIST_DIR}/package/register_from_c.c)
  get_target_property(c_options register_from_c COMPILE_OPTIONS)
  list(REMOVE_ITEM c_options -Wnon-virtual-dtor -Woverloaded-virtual)
  set_target_properties(register_from_c PROPERTIES COMPILE_OPTIONS "${c_options}")
  add_dependencies(register_from_c TwirlixHost ${TWIRLIX_PACKAGES})
  add_test(NAME PackagesFromC.RegisteredFreedAndRegisteredAgainGenerationAfterGeneration
           COMMAND register_from_c PacTwirlixD5.dll 5 PacTwirlixD6.dll 6 PacTwirlixD5.dll 5
                   PacTwirlixD7.dll 7)

  # What each package DLL exports: its entry points and the class, nothing of its insides, and
  # every name of the class that the component's objects define, whatever their decoration.
  find_program(TWIRLIX_OBJDUMP NAMES ${TWIRLIX_MINGW_TRIPLE}-objdump REQUIRED)
  foreach(generation 7 6 5)
    add_test(NAME PackageExports.D${generation}ExportsOnlyItsEntryPointsAndTheClass
             COMMAND ${CMAKE_COMMAND} -DTOOL=${TWIRLIX_OBJDUMP}
                     -DLIBRARY=$<TARGET_FILE:PacTwirlixD${generation}> -DGENERATION=${generation}
                     -DNM=${CMAKE_NM} -DCOMPONENT=$<TARGET_FILE:twirlix>
                     -DSYMBOL_PREFIX=${TWIRLIX_SYMBOL_PREFIX}
                     -P ${CMAKE_CURRENT_LIST_DIR}/package/check_exports.cmake)
  endforeach()
endif()

# twirlix-play's whole run on the screen: a screen test, so its name puts it in the Xvfb phase.
if(TARGET twirlix_play_windows)
  add_test(NAME WinScreen.PlayShowsAFormsWholeLife
           COMMAND twirlix_play_windows --shown-ms 200 --dobsleep-create 0 --dobsleep-close 0
                   --showings 2)
  set_tests_properties(WinScreen.PlayShowsAFormsWholeLife PROPERTIES
    PASS_REGULAR_EXPRESSION "showing 2: opening [1-9][0-9]* frames, closing [1-9][0-9]* frames")
  # What it says before it shows anything: its version, and a refused value in both languages
  # (the option names are twirlix play's, parsed by the same code).
  add_test(NAME WinTools.PlayNamesItsVersion COMMAND twirlix_play_windows --version)
  set_tests_properties(WinTools.PlayNamesItsVersion PROPERTIES
    PASS_REGULAR_EXPRESSION "twirlix-play [0-9]+\\.[0-9]+\\.[0-9]+")
  add_test(NAME WinTools.PlayRefusesAValueInBothLanguages
           COMMAND twirlix_play_windows --dobwd-create 0)
  set_tests_properties(WinTools.PlayRefusesAValueInBothLanguages PROPERTIES
    PASS_REGULAR_EXPRESSION "twirlix-play: DobwdCreate cannot be 0")
  add_test(NAME WinTools.PlayTakesTheOptionNamesOfTwirlixPlay
           COMMAND twirlix_play_windows --size 10)
  set_tests_properties(WinTools.PlayTakesTheOptionNamesOfTwirlixPlay PROPERTIES
    PASS_REGULAR_EXPRESSION "--size: '10' is not of the form WxH")
endif()
