# The stored pair's tests run a writer of the pair as a child process, which they kill or run
# twice at once; it is built beside the test program.
add_executable(pair_writer ${CMAKE_CURRENT_LIST_DIR}/fixtures/pair_writer.cpp)
target_link_libraries(pair_writer PRIVATE twirlix)
target_include_directories(pair_writer PRIVATE ${TWIRLIX_ROOT})
add_dependencies(test_${area} pair_writer)
