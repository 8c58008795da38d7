# The component on the X11 display runs on a private Xvfb, beside a small X client that repaints
# its window 60 times a second. (A build without our Linux layer, the Windows one, has no such
# program.)
if(TARGET test_component_x11)
  target_sources(test_component_x11 PRIVATE ${TWIRLIX_ROOT}/tests/support/x_server.cpp)
  if(TWIRLIX_X11)
    find_package(X11 REQUIRED)
    add_executable(twirlix_x_ticker ${TWIRLIX_ROOT}/tests/support/x_ticker.cpp)
    target_link_libraries(twirlix_x_ticker PRIVATE X11::X11)
    add_dependencies(test_component_x11 twirlix_x_ticker)
    target_compile_definitions(test_component_x11
                               PRIVATE TWIRLIX_X_TICKER="$<TARGET_FILE:twirlix_x_ticker>")
  endif()
endif()
