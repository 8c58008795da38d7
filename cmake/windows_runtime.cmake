# The MinGW runtime DLLs (C++ library, GCC support, threads) that every program and DLL of the
# Windows build needs: one copy per process, so that exceptions, strings and heap blocks may
# cross from one DLL to another. Windows and Wine look for a program's DLLs beside it first.

# twirlix_mingw_runtime_dlls(out): their paths, as the cross compiler names them.
function(twirlix_mingw_runtime_dlls out)
  set(dlls "")
  foreach(name IN ITEMS libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name}
                    OUTPUT_VARIABLE dll OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${dll}" OR NOT EXISTS "${dll}")
      message(FATAL_ERROR "MinGW runtime DLL not found: ${name}")
    endif()
    list(APPEND dlls ${dll})
  endforeach()
  set(${out} ${dlls} PARENT_SCOPE)
endfunction()

# twirlix_copy_mingw_runtime(directory): puts them beside the programs in `directory`.
function(twirlix_copy_mingw_runtime directory)
  twirlix_mingw_runtime_dlls(dlls)
  file(COPY ${dlls} DESTINATION ${directory})
endfunction()
