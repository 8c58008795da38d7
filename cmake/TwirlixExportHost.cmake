# twirlix_export_host(target): makes `target` a program that can load packages. It contains the
# host and platform libraries whole and exports their symbols, so that a package's references to
# them bind to the program's own at load time (see host/packages/package_loader.h). Such a
# program must not link Twirlix::twirlix itself: the packages bring the component.
#
# Used inside the project and installed with its CMake package, for programs of one's own that
# host the installed packages.
#
# The static archives, also where the libraries are shared: a shared library exports only its
# public face, and a package needs the rest of the host too.
#
# On Windows a DLL cannot leave references for its host program to bind: the packages import the
# host from TwirlixHost.dll, so `target` links that DLL (Twirlix::package_host), and shares its
# class registry, palette and Display with them. It must not link Twirlix::host or
# Twirlix::twirlix as well, whose DLLs hold a registry of their own: the loader refuses a package
# then (host/packages/package_loader.h).
function(twirlix_export_host target)
  if(WIN32)
    target_link_libraries(${target} PRIVATE Twirlix::package_host)
    return()
  endif()
  set(host Twirlix::host)
  set(platform Twirlix::platform)
  if(TARGET Twirlix::host_static)
    set(host Twirlix::host_static)
    set(platform Twirlix::platform_static)
  endif()
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  target_link_libraries(${target} PRIVATE ${host} ${platform})
  target_link_options(${target} PRIVATE
    "LINKER:--whole-archive" "$<TARGET_FILE:${host}>" "$<TARGET_FILE:${platform}>"
    "LINKER:--no-whole-archive")
endfunction()
