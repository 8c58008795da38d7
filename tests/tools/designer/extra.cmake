# The designer's tests run the designer program on the real packages, and load the form files it
# writes through the packages themselves: a program that hosts packages (the whole host,
# exported), told where the packages and the designer were built. It reads back the PNG the
# designer draws with libpng. A build without the tools has no designer, and no such tests.
twirlix_export_host(test_${area})
add_dependencies(test_${area} ${TWIRLIX_PACKAGE_TARGETS})
target_compile_definitions(test_${area} PRIVATE
  PACKAGE_D7_FILE="$<TARGET_FILE:PacTwirlixD7>"
  PACKAGE_D6_FILE="$<TARGET_FILE:PacTwirlixD6>"
  PACKAGE_D5_FILE="$<TARGET_FILE:PacTwirlixD5>")
if(TARGET twirlix-designer)
  add_dependencies(test_${area} twirlix-designer)
  target_compile_definitions(test_${area} PRIVATE
    DESIGNER_FILE="$<TARGET_FILE:twirlix-designer>")
else()
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/designer_test.cpp PROPERTIES
    HEADER_FILE_ONLY ON)
endif()
find_package(PNG REQUIRED)
target_link_libraries(test_${area} PRIVATE PNG::PNG)
