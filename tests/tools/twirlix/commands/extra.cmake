# The commands' tests run the twirlix program; play runs it on a private Xvfb.
include(${TWIRLIX_ROOT}/tests/tools/twirlix/fixtures/tool_tests.cmake)
twirlix_tool_run_test(test_${area})
target_sources(test_${area} PRIVATE ${TWIRLIX_ROOT}/tests/support/x_server.cpp)
