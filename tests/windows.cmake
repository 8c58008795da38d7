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

# Areas that test the Linux layer or its X11 display, tools that need Debian's Linux-only
# libraries, packages loaded as ELF libraries, or the stored pair under POSIX faults (fork,
# setrlimit, tmpfs, strace); each with the areas below it.
# (tests/package/windows, under package, is built below, against TwirlixHost.dll rather than the
# static libraries.)
set(TWIRLIX_LINUX_ONLY_TEST_AREAS platform_layer tools package component_effects
    component_failures component_x11 component_stored_pair)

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
  add_executable(test_package_windows ${package_test_sources})
  target_include_directories(test_package_windows PRIVATE ${TWIRLIX_ROOT})
  target_link_libraries(test_package_windows PRIVATE TwirlixHost version GTest::gtest
                                                     GTest::gtest_main GTest::gmock)
  add_dependencies(test_package_windows ${TWIRLIX_PACKAGES})
  gtest_discover_tests(test_package_windows DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST)
endif()

# twirlix-play's whole run on the screen: a screen test, so its name puts it in the Xvfb phase.
if(TARGET twirlix_play_windows)
  add_test(NAME WinScreen.PlayShowsAFormsWholeLife
           COMMAND twirlix_play_windows --shown-ms 200 --frame-pause 0 --showings 2)
  set_tests_properties(WinScreen.PlayShowsAFormsWholeLife PROPERTIES
    PASS_REGULAR_EXPRESSION "showing 2: opening [1-9][0-9]* frames, closing [1-9][0-9]* frames")
endif()
