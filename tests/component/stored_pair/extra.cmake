# The stored pair's tests run a writer as a process of its own (under strace, or to be killed).
add_executable(pair_form_writer ${CMAKE_CURRENT_LIST_DIR}/fixtures/pair_form_writer.cpp)
target_link_libraries(pair_form_writer PRIVATE twirlix)
add_dependencies(test_component_stored_pair pair_form_writer)
target_compile_definitions(test_component_stored_pair
                           PRIVATE PAIR_FORM_WRITER="$<TARGET_FILE:pair_form_writer>")
