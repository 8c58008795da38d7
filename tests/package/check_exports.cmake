cmake_minimum_required(VERSION 3.25)
# cmake -DTOOL=nm|objdump -DLIBRARY=PacTwirlixD7.so -DGENERATION=7
#       [-DNM=nm -DCOMPONENT=libtwirlix.a [-DSYMBOL_PREFIX=_]] -P check_exports.cmake
#
# Lists what a built package exports — the dynamic symbols it defines (`nm -D --defined-only`),
# or a DLL's export table (`objdump -p`) — and fails on any name beyond those of
# package/exports.cmake, and on an entry point that is missing. With COMPONENT, the component's
# archive, it also fails when the package exports fewer of the class's names than the archive
# defines: every member, type information and virtual table of TTwirlix that the component's
# objects define must be exported (SYMBOL_PREFIX: the decoration of names in the objects, "_" on
# 32-bit x86, which the export table does not carry).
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

# The class's names the component defines (as package/windows/make_def.cmake reads them).
set(class_names "")
if(COMPONENT)
  execute_process(COMMAND ${NM} --defined-only --extern-only --format=posix ${COMPONENT}
                  OUTPUT_VARIABLE component_listing RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${NM} could not list ${COMPONENT}")
  endif()
  set(class_patterns "")
  foreach(pattern ${TWIRLIX_PACKAGE_CLASS_EXPORTS})
    string(REPLACE "*" ".*" pattern "${pattern}")
    list(APPEND class_patterns "${pattern}")
  endforeach()
  list(JOIN class_patterns "|" class_regex)
  string(REPLACE "\n" ";" component_lines "${component_listing}")
  foreach(line ${component_lines})
    if(line MATCHES "^${SYMBOL_PREFIX}([^ ]+) [TDRB] ")
      set(name ${CMAKE_MATCH_1})
      if(name MATCHES "^(${class_regex})$")
        list(APPEND class_names ${name})
        if(NOT name IN_LIST exported)
          list(APPEND missing ${name})
        endif()
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES class_names)
  list(REMOVE_DUPLICATES missing)
  if(NOT class_names)
    message(FATAL_ERROR "${COMPONENT} defines nothing of the class: is it the component?")
  endif()
endif()

list(LENGTH exported count)
list(LENGTH beyond beyond_count)
if(beyond OR missing)
  list(JOIN beyond "\n  " beyond_text)
  list(JOIN missing " " missing_text)
  list(LENGTH missing missing_count)
  message(FATAL_ERROR "${LIBRARY} exports ${count} names; ${beyond_count} beyond the package's:\n"
                      "  ${beyond_text}\n${missing_count} missing: ${missing_text}")
endif()
if(COMPONENT)
  list(LENGTH class_names class_count)
  message(STATUS "${LIBRARY}: ${count} exports, all the package's, every one of the "
                 "${class_count} names of the class the component defines among them")
else()
  message(STATUS "${LIBRARY}: ${count} exports, all the package's")
endif()
