# twirlix_install_program(target NAME name DESCRIPTION text [COMMANDS command...])
#   Installs the program `target` and, where help2man is found, a man page made from its --help
#   and --version at build time (gzipped, as Debian keeps them), with a section that holds each
#   command's `name command --help`, one with the examples its --help ends with, and what
#   `name`.h2m beside the CMakeLists.txt adds (its EXIT STATUS and SEE ALSO). A build without help2man, or one for another
#   system, whose programs cannot run here, installs the program alone and says so.
find_program(TWIRLIX_HELP2MAN help2man)
find_program(TWIRLIX_GZIP gzip)

function(twirlix_install_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAME;DESCRIPTION" "COMMANDS")
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(CMAKE_CROSSCOMPILING)
    message(STATUS "cross-compiling: ${arg_NAME} is installed without a man page")
    return()
  endif()
  if(NOT TWIRLIX_HELP2MAN OR NOT TWIRLIX_GZIP)
    message(STATUS "help2man or gzip not found: ${arg_NAME} is installed without a man page")
    return()
  endif()
  set(page ${CMAKE_CURRENT_BINARY_DIR}/${arg_NAME}.1)
  set(static_include ${CMAKE_CURRENT_SOURCE_DIR}/${arg_NAME}.h2m)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${arg_NAME}.h2m)
  set(static_depends "")
  if(EXISTS ${static_include})
    set(static_depends ${static_include})
  endif()
  string(JOIN "," commands ${arg_COMMANDS})
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> "-DCOMMANDS=${commands}"
            -DINCLUDE=${static_include} -DOUTPUT=${include_file}
            -P ${TWIRLIX_ROOT}/cmake/man_page_commands.cmake
    # help2man reads the help and the include file in its locale's encoding, and its default
    # locale, C, makes every character beyond ASCII (the help's π) question marks.
    COMMAND ${TWIRLIX_HELP2MAN} --locale=C.UTF-8 --no-info "--name=${arg_DESCRIPTION}" --include=${include_file} --output=${page}
            $<TARGET_FILE:${target}>
    COMMAND ${CMAKE_COMMAND} -DPAGE=${page} -P ${TWIRLIX_ROOT}/cmake/man_page_examples.cmake
    COMMAND ${TWIRLIX_GZIP} -9nf ${page}
    DEPENDS ${target} ${static_depends} ${TWIRLIX_ROOT}/cmake/man_page_commands.cmake
            ${TWIRLIX_ROOT}/cmake/man_page_examples.cmake
    COMMENT "Writing the man page ${arg_NAME}.1"
    VERBATIM)
  add_custom_target(${arg_NAME}_man_page ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

# twirlix_install_man_page(page COMPONENT component): installs a man page written by hand (its
# section is its suffix, @PROJECT_VERSION@ in it the version), gzipped as Debian keeps it (-n:
# the same page gives the same bytes).
function(twirlix_install_man_page page)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "COMPONENT" "")
  get_filename_component(name ${page} NAME)
  string(REGEX REPLACE "^.*\\.([0-9])$" "\\1" section ${name})
  set(gzipped ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
  configure_file(${page} ${CMAKE_CURRENT_BINARY_DIR}/${name} @ONLY)
  execute_process(COMMAND gzip -9nc ${CMAKE_CURRENT_BINARY_DIR}/${name} OUTPUT_FILE ${gzipped}
                  COMMAND_ERROR_IS_FATAL ANY)
  install(FILES ${gzipped} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
          COMPONENT ${arg_COMPONENT})
endfunction()
