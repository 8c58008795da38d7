# The MinGW runtime DLLs (C++ library, GCC support, threads) that every program and DLL of the
# Windows build needs: one copy per process, so that exceptions, strings and heap blocks may
# cross from one DLL to another. Windows and Wine look for a program's DLLs beside it first.

# twirlix_mingw_runtime_dlls(out): their paths, as the cross compiler names them. GCC's support
# DLL is named after its unwinder: DWARF on i686 (libgcc_s_dw2-1), SEH on x86-64
# (libgcc_s_seh-1); whichever the compiler has.
function(twirlix_mingw_runtime_dlls out)
  set(dlls "")
  foreach(names IN ITEMS libstdc++-6.dll "libgcc_s_dw2-1.dll|libgcc_s_seh-1.dll"
                         libwinpthread-1.dll)
    string(REPLACE "|" ";" names "${names}")
    set(found "")
    foreach(name IN LISTS names)
      execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name}
                      OUTPUT_VARIABLE dll OUTPUT_STRIP_TRAILING_WHITESPACE)
      if(IS_ABSOLUTE "${dll}" AND EXISTS "${dll}")
        set(found ${dll})
        break()
      endif()
    endforeach()
    if(NOT found)
      list(JOIN names " or " wanted)
      message(FATAL_ERROR "MinGW runtime DLL not found: ${wanted}")
    endif()
    list(APPEND dlls ${found})
  endforeach()
  set(${out} ${dlls} PARENT_SCOPE)
endfunction()

# twirlix_copy_mingw_runtime(directory): puts them beside the programs in `directory`.
function(twirlix_copy_mingw_runtime directory)
  twirlix_mingw_runtime_dlls(dlls)
  file(COPY ${dlls} DESTINATION ${directory})
endfunction()
