include(${TWIRLIX_ROOT}/tests/tools/twirlix/fixtures/tool_tests.cmake)
twirlix_tool_run_test(test_${area})
