# The X11 display tests start their own Xvfb; the server fixture is shared with the tools tests.
target_sources(test_platform_x11 PRIVATE ${TWIRLIX_ROOT}/tests/support/x_server.cpp)
