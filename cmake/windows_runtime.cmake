# Puts the MinGW runtime DLLs (C++ library, GCC support, threads) beside the programs, where
# Windows and Wine look for a program's DLLs first.
function(twirlix_copy_mingw_runtime directory)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                  OUTPUT_VARIABLE stdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libgcc_s_dw2-1.dll
                  OUTPUT_VARIABLE gcc OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll
                  OUTPUT_VARIABLE pthread OUTPUT_STRIP_TRAILING_WHITESPACE)
  foreach(dll ${stdcxx} ${gcc} ${pthread})
    if(NOT IS_ABSOLUTE ${dll} OR NOT EXISTS ${dll})
      message(FATAL_ERROR "MinGW runtime DLL not found: ${dll}")
    endif()
    file(COPY ${dll} DESTINATION ${directory})
  endforeach()
endfunction()
