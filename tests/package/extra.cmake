# test_package loads the real packages, and small fixture packages, as shared libraries: it is a
# program that hosts packages (the whole host, exported), and it knows where the libraries were
# built.
twirlix_export_host(test_package)

# Fixture packages made from one source: a well-formed one, a twin holding the same modules, one
# whose Register raises, and one built against another table layout; and a library that is no
# package at all.
set(fixture_dir ${CMAKE_CURRENT_LIST_DIR}/fixtures)
function(package_fixture name)
  add_library(${name} SHARED ${fixture_dir}/fixture_package.cpp)
  target_include_directories(${name} PRIVATE ${TWIRLIX_ROOT})
  target_compile_definitions(${name} PRIVATE FIXTURE_NAME=${name} ${ARGN})
  set_target_properties(${name} PROPERTIES PREFIX "")
  add_dependencies(test_package ${name})
  target_compile_definitions(test_package PRIVATE
    ${name}_FILE="$<TARGET_FILE:${name}>")
endfunction()
package_fixture(FixtureGood)
package_fixture(FixtureTwin)
package_fixture(FixtureFailing FIXTURE_REGISTER_FAILS=1)
package_fixture(FixtureOldLayout FIXTURE_LAYOUT=0)

add_library(NotAPackage SHARED ${fixture_dir}/not_a_package.cpp)
set_target_properties(NotAPackage PROPERTIES PREFIX "")
add_dependencies(test_package NotAPackage)

add_dependencies(test_package ${TWIRLIX_PACKAGE_TARGETS})
target_compile_definitions(test_package PRIVATE
  PACKAGE_D7_FILE="$<TARGET_FILE:PacTwirlixD7>"
  PACKAGE_D6_FILE="$<TARGET_FILE:PacTwirlixD6>"
  PACKAGE_D5_FILE="$<TARGET_FILE:PacTwirlixD5>"
  NOT_A_PACKAGE_FILE="$<TARGET_FILE:NotAPackage>")
