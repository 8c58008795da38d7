cmake_minimum_required(VERSION 3.25)
# cmake -DNM=... -DOBJECTS=a.obj|b.obj -DGENERATION=7 -DOUTPUT=PacTwirlixD7.def
#       [-DSYMBOL_PREFIX=_] -P make_def.cmake
#
# Writes the module-definition file of a package DLL: the exports of package/exports.cmake, with
# the class's members found among the component's objects (the defined external symbols that
# nm lists). On i686 every C and C++ name carries one leading underscore in the objects that the
# export table does not (SYMBOL_PREFIX=_): it is dropped here. On x86-64 names are undecorated.
include(${CMAKE_CURRENT_LIST_DIR}/../exports.cmake)

string(REPLACE "|" ";" objects "${OBJECTS}")
execute_process(COMMAND ${NM} --defined-only --extern-only --format=posix ${objects}
                OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} could not list the component's objects")
endif()

twirlix_package_exports_regex(${GENERATION} wanted)
twirlix_package_exports(${GENERATION} exports)
set(names "")
foreach(export ${exports})
  if(NOT export MATCHES "\\*")
    list(APPEND names ${export})  # named exactly: defined in the package's own modules
  endif()
endforeach()
string(REPLACE "\n" ";" lines "${listing}")
foreach(line ${lines})
  # "name type value size"; object headers ("file.obj:") have no type.
  if(line MATCHES "^${SYMBOL_PREFIX}([^ ]+) [TDRB] ")
    set(name ${CMAKE_MATCH_1})
    if(name MATCHES "${wanted}")
      list(APPEND names ${name})
    endif()
  endif()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
list(JOIN names "\n  " body)
file(WRITE ${OUTPUT}.new "EXPORTS\n  ${body}\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
