# The component on the X11 display runs on a private Xvfb.
target_sources(test_component_x11 PRIVATE ${TWIRLIX_ROOT}/tests/support/x_server.cpp)
