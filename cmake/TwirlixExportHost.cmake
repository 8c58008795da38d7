# twirlix_export_host(target): makes `target` a program that can load packages. It contains the
# host and platform libraries whole and exports their symbols, so that a package's references to
# them bind to the program's own at load time (see host/packages/package_loader.h). Such a
# program must not link Twirlix::twirlix itself: the packages bring the component.
#
# Used inside the project and installed with its CMake package, for programs of one's own that
# host the installed packages.
function(twirlix_export_host target)
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  target_link_libraries(${target} PRIVATE Twirlix::host Twirlix::platform)
  target_link_options(${target} PRIVATE
    "LINKER:--whole-archive" "$<TARGET_FILE:Twirlix::host>" "$<TARGET_FILE:Twirlix::platform>"
    "LINKER:--no-whole-archive")
endfunction()
