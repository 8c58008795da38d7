target_link_libraries(test_capi PRIVATE twirlix_c)
# The lost-display test starts its own Xvfb (Linux only: the Windows build has the desktop).
if(NOT WIN32)
  target_sources(test_capi PRIVATE ${TWIRLIX_ROOT}/tests/support/x_server.cpp)
endif()
