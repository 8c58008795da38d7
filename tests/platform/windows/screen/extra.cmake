# The program whose exit the screen tests watch (fixtures/exit_after_closing.cpp), and the same
# test under a window manager: openbox started on the test's display (tests/platform/windows/
# screen/under_openbox.sh).
add_executable(exit_after_closing ${CMAKE_CURRENT_LIST_DIR}/fixtures/exit_after_closing.cpp)
target_link_libraries(exit_after_closing PRIVATE twirlix)
add_dependencies(test_${area} exit_after_closing)
target_compile_definitions(test_${area} PRIVATE
  EXIT_AFTER_CLOSING_FILE="$<TARGET_FILE_NAME:exit_after_closing>")
find_program(TWIRLIX_OPENBOX NAMES openbox)
if(TWIRLIX_OPENBOX AND TWIRLIX_WINE)
  add_test(NAME WinScreen.UnderOpenbox.AProgramThatEndsRightAfterItsClosingLeavesTheDesktopAsItWas
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/under_openbox.sh ${TWIRLIX_OPENBOX} ${TWIRLIX_WINE}
                   $<TARGET_FILE:test_${area}>
                   --gtest_filter=WinScreen.AProgramThatEndsRightAfterItsClosingLeavesTheDesktopAsItWas)
endif()
