# The X11 display tests start their own Xvfb; the server fixture is shared with the tools tests.
# (A build without our Linux layer, the Windows one, has no such program.)
if(TARGET test_platform_layer_displays_x11)
  target_sources(test_platform_layer_displays_x11 PRIVATE ${TWIRLIX_ROOT}/tests/support/x_server.cpp)
endif()
