include(${TWIRLIX_ROOT}/tests/tools/twirlix/fixtures/tool_tests.cmake)
twirlix_tool_parts_test(test_${area})
