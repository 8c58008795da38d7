# The component on the X11 display runs on a private Xvfb. (A build without our Linux layer, the
# Windows one, has no such program.)
if(TARGET test_component_x11)
  target_sources(test_component_x11 PRIVATE ${TWIRLIX_ROOT}/tests/support/x_server.cpp)
endif()
