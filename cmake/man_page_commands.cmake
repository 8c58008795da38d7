# cmake -DPROGRAM=... -DCOMMANDS=a,b -DINCLUDE=static.h2m -DOUTPUT=... -P man_page_commands.cmake
# Writes help2man's include file for a program with commands: a COMMANDS section holding each
# command's --help as it prints it (preformatted), an EXAMPLES section holding the examples its
# --help ends with (preformatted, so that each runs as written when copied from the page; see
# man_page_examples.cmake for the DESCRIPTION's copy), then the static include file, if any.
string(REPLACE "," ";" COMMANDS "${COMMANDS}")
get_filename_component(program_name ${PROGRAM} NAME_WE)

# roff: a backslash is written \e, and a line starting with a dot or a quote is protected.
function(roff_text text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(text "")
if(COMMANDS)
  set(text "[COMMANDS]\n")
endif()
foreach(command IN LISTS COMMANDS)
  execute_process(COMMAND ${PROGRAM} ${command} --help OUTPUT_VARIABLE help RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${command} --help failed: ${result}")
  endif()
  roff_text("${help}" help)
  string(APPEND text ".SS \"${program_name} ${command}\"\n.nf\n${help}.fi\n")
endforeach()

execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed: ${result}")
endif()
string(FIND "${help}" "\nexamples:\n" at)
if(NOT at EQUAL -1)
  math(EXPR at "${at} + 11")
  string(SUBSTRING "${help}" ${at} -1 examples)
  roff_text("${examples}" examples)
  string(APPEND text "[EXAMPLES]\n.nf\n${examples}.fi\n")
endif()

if(INCLUDE AND EXISTS ${INCLUDE})
  file(READ ${INCLUDE} static)
  string(APPEND text "${static}")
endif()
file(WRITE ${OUTPUT} "${text}")
