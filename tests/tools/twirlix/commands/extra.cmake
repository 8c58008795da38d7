# The commands' tests run the twirlix program; play runs it on a private Xvfb.
include(${TWIRLIX_ROOT}/tests/tools/twirlix/fixtures/tool_tests.cmake)
twirlix_tool_run_test(test_${area})
target_sources(test_${area} PRIVATE ${TWIRLIX_ROOT}/tests/support/x_server.cpp)
# The man page, where the build makes one (help2man found): its sections are checked too.
if(TARGET twirlix_man_page)
  add_dependencies(test_${area} twirlix_man_page)
  target_compile_definitions(test_${area} PRIVATE
    TWIRLIX_MAN_PAGE="$<TARGET_FILE_DIR:twirlix_tool>/twirlix.1.gz")
endif()
# The bash completion the build writes from its template.
if(TARGET twirlix_bash_completion)
  add_dependencies(test_${area} twirlix_bash_completion)
  target_compile_definitions(test_${area} PRIVATE
    TWIRLIX_BASH_COMPLETION="$<TARGET_PROPERTY:twirlix_bash_completion,OUTPUT_FILE>")
endif()
