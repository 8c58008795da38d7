# A kernel without openat2 (before Linux 5.6): the store's names are then resolved part by part
# with O_NOFOLLOW. The trust cases run again with every openat2 refused as such a kernel refuses
# it, under strace's fault injection.
find_program(STRACE strace)
if(STRACE)
  add_test(NAME StoreTrustWithoutOpenat2
           COMMAND ${STRACE} -f -qq -o /dev/null -e trace=openat2 -e inject=openat2:error=ENOSYS
                   $<TARGET_FILE:test_${area}>
                   --gtest_filter=StoreTrust.*:-StoreTrust.AStoppedHolder*)
  # LeakSanitizer cannot look into a traced process; the same cases untraced look for leaks.
  set_tests_properties(StoreTrustWithoutOpenat2 PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()
