cmake_minimum_required(VERSION 3.25)
# cmake -DTOOL=nm|objdump -DLIBRARY=PacTwirlixD7.so -DGENERATION=7 -P check_exports.cmake
#
# Lists what a built package exports — the dynamic symbols it defines (`nm -D --defined-only`),
# or a DLL's export table (`objdump -p`) — and fails on any name beyond those of
# package/exports.cmake, and on an entry point that is missing.
include(${CMAKE_CURRENT_LIST_DIR}/../../package/exports.cmake)

get_filename_component(tool_name ${TOOL} NAME)
if(tool_name MATCHES "objdump")
  execute_process(COMMAND ${TOOL} -p ${LIBRARY} OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
else()
  execute_process(COMMAND ${TOOL} -D --defined-only --format=posix ${LIBRARY}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
endif()
if(failed)
  message(FATAL_ERROR "${TOOL} could not list ${LIBRARY}")
endif()

set(exported "")
string(REPLACE "\n" ";" lines "${listing}")
if(tool_name MATCHES "objdump")
  # The name pointer table: lines "\t[   0] Finalize", up to the next empty line.
  set(in_table FALSE)
  foreach(line ${lines})
    if(line MATCHES "Ordinal/Name Pointer\\] Table")
      set(in_table TRUE)
    elseif(in_table AND line MATCHES "^\t\\[ *[0-9]+\\] ([^ ]+)$")
      list(APPEND exported ${CMAKE_MATCH_1})
    elseif(in_table AND line STREQUAL "")
      break()
    endif()
  endforeach()
else()
  foreach(line ${lines})
    if(line MATCHES "^([^ ]+) [A-Za-z] ")
      list(APPEND exported ${CMAKE_MATCH_1})
    endif()
  endforeach()
endif()

twirlix_package_exports_regex(${GENERATION} allowed)
set(beyond "")
foreach(name ${exported})
  if(NOT name MATCHES "${allowed}")
    list(APPEND beyond ${name})
  endif()
endforeach()
set(missing "")
foreach(entry ${TWIRLIX_PACKAGE_C_EXPORTS} "_ZN9Twirlixd${GENERATION}8RegisterEv"
        _ZN8TTwirlix11StaticClassEv)
  if(NOT entry IN_LIST exported)
    list(APPEND missing ${entry})
  endif()
endforeach()

list(LENGTH exported count)
list(LENGTH beyond beyond_count)
if(beyond OR missing)
  list(JOIN beyond "\n  " beyond_text)
  list(JOIN missing " " missing_text)
  message(FATAL_ERROR "${LIBRARY} exports ${count} names; ${beyond_count} beyond the package's:\n"
                      "  ${beyond_text}\nmissing: ${missing_text}")
endif()
message(STATUS "${LIBRARY}: ${count} exports, all the package's")
