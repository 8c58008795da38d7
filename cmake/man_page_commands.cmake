# cmake -DPROGRAM=... -DCOMMANDS=a,b -DINCLUDE=static.h2m -DOUTPUT=... -P man_page_commands.cmake
# Writes help2man's include file for a program with commands: a COMMANDS section holding each
# command's --help as it prints it (preformatted), then the static include file, if any.
string(REPLACE "," ";" COMMANDS "${COMMANDS}")
get_filename_component(program_name ${PROGRAM} NAME_WE)
set(text "")
if(COMMANDS)
  set(text "[COMMANDS]\n")
endif()
foreach(command IN LISTS COMMANDS)
  execute_process(COMMAND ${PROGRAM} ${command} --help OUTPUT_VARIABLE help RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${command} --help failed: ${result}")
  endif()
  # roff: a backslash is written \e, and a line starting with a dot or a quote is protected.
  string(REPLACE "\\" "\\e" help "${help}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  string(APPEND text ".SS \"${program_name} ${command}\"\n.nf\n${help}.fi\n")
endforeach()
if(INCLUDE AND EXISTS ${INCLUDE})
  file(READ ${INCLUDE} static)
  string(APPEND text "${static}")
endif()
file(WRITE ${OUTPUT} "${text}")
