# A build without the tools still builds what they share, for its tests.
if(NOT TARGET twirlix_tools_common)
  add_subdirectory(${TWIRLIX_ROOT}/tools/common ${CMAKE_BINARY_DIR}/tools/common)
endif()
target_link_libraries(test_${area} PRIVATE twirlix_tools_common twirlix_tools_command_line
                                              twirlix_tools_properties)
