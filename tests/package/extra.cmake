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
# What each package exports: its entry points and the class, nothing of its insides, and every
# name of the class that the component's archive defines.
find_program(TWIRLIX_NM NAMES nm REQUIRED)
foreach(generation 7 6 5)
  add_test(NAME PackageExports.D${generation}ExportsOnlyItsEntryPointsAndTheClass
           COMMAND ${CMAKE_COMMAND} -DTOOL=${TWIRLIX_NM} -DLIBRARY=$<TARGET_FILE:PacTwirlixD${generation}>
                   -DGENERATION=${generation} -DNM=${TWIRLIX_NM} -DCOMPONENT=$<TARGET_FILE:twirlix>
                   -P ${CMAKE_CURRENT_LIST_DIR}/check_exports.cmake)
endforeach()
# The check itself, on a library that exports everything it holds (a fixture built the default
# way): it names what is beyond the package's exports. The name looked for is one the fixture
# defines itself (a module's Register), which every build exports; an inline function of the
# host's, such as a constructor, is compiled into the fixture in a debug build only.
add_test(NAME PackageExports.TheCheckNamesWhatALibraryExportsBeyondThePackages
         COMMAND ${CMAKE_COMMAND} -DTOOL=${TWIRLIX_NM} -DLIBRARY=$<TARGET_FILE:FixtureGood>
                 -DGENERATION=7 -DNM=${TWIRLIX_NM} -DCOMPONENT=$<TARGET_FILE:twirlix>
                 -P ${CMAKE_CURRENT_LIST_DIR}/check_exports.cmake)
set_tests_properties(PackageExports.TheCheckNamesWhatALibraryExportsBeyondThePackages PROPERTIES
  PASS_REGULAR_EXPRESSION "beyond[ \n]+the[ \n]+package's:.*_ZN14FixtureWidgets8RegisterEv.*missing: _ZN9Twirlixd78RegisterEv.* _ZN8TTwirlix13Rotate_CreateEv")

# The packages driven from plain C through their entry points alone: registered, freed and
# registered again in a host that stays (tests/package/register_from_c.c), and two generations
# registered at once, whose second Register reports the TTwirlix taken, on standard error.
enable_language(C)
add_executable(register_from_c ${CMAKE_CURRENT_LIST_DIR}/register_from_c.c)
twirlix_export_host(register_from_c)
set_target_properties(register_from_c PROPERTIES LINKER_LANGUAGE CXX)
# The project's warning flags, less the two that only C++ knows.
get_target_property(c_options register_from_c COMPILE_OPTIONS)
list(REMOVE_ITEM c_options -Wnon-virtual-dtor -Woverloaded-virtual)
set_target_properties(register_from_c PROPERTIES COMPILE_OPTIONS "${c_options}")
target_link_libraries(register_from_c PRIVATE ${CMAKE_DL_LIBS})
add_dependencies(register_from_c ${TWIRLIX_PACKAGE_TARGETS})
add_test(NAME PackagesFromC.RegisteredFreedAndRegisteredAgainGenerationAfterGeneration
         COMMAND register_from_c $<TARGET_FILE:PacTwirlixD5> 5 $<TARGET_FILE:PacTwirlixD6> 6
                 $<TARGET_FILE:PacTwirlixD5> 5 $<TARGET_FILE:PacTwirlixD7> 7)
add_test(NAME PackagesFromC.ASecondTTwirlixIsReportedNotRaised
         COMMAND register_from_c --both $<TARGET_FILE:PacTwirlixD5> 5 $<TARGET_FILE:PacTwirlixD6> 6)
set_tests_properties(PackagesFromC.ASecondTTwirlixIsReportedNotRaised PROPERTIES
  PASS_REGULAR_EXPRESSION
  "PacTwirlixD6: Register of Twirlixd6 failed: A class named TTwirlix already exists.*PacTwirlixD6[^\n]*: Register returned")
