# What a package exports, and nothing more: the three C entry points of the package mechanism,
# its registration module's Register (by qualified name), and the class TTwirlix — its class
# reference and methods, its type information and its virtual table — which applications built
# with run-time packages use. The effect engine, the package's own modules and every inline or
# template copy of the host and the standard library stay inside.
#
# Linux: a version script makes every other symbol local. Windows: a module-definition file lists
# the exports, made at build time from the component's objects (package/windows/make_def.cmake),
# so that a method added to the class is exported without a list kept by hand; with a .def the
# linker exports nothing else. tests/package/check_exports.cmake lists a built package's exports
# and fails on anything beyond these.
#
# The patterns are mangled names, "*" meaning any rest: "_ZN8TTwirlix*" is every member of
# TTwirlix (_ZNK8TTwirlix* the const ones), and nothing of any other class.
set(TWIRLIX_PACKAGE_C_EXPORTS GetPackageInfoTable Initialize Finalize)
set(TWIRLIX_PACKAGE_CLASS_EXPORTS "_ZN8TTwirlix*" "_ZNK8TTwirlix*" _ZTI8TTwirlix _ZTS8TTwirlix
    _ZTV8TTwirlix)

# The exports of the package of one generation, in `out`.
function(twirlix_package_exports generation out)
  set(${out} ${TWIRLIX_PACKAGE_C_EXPORTS} "_ZN9Twirlixd${generation}8RegisterEv"
      ${TWIRLIX_PACKAGE_CLASS_EXPORTS} PARENT_SCOPE)
endfunction()

# The same list as one regular expression that a whole symbol name must match.
function(twirlix_package_exports_regex generation out)
  twirlix_package_exports(${generation} exports)
  set(alternatives "")
  foreach(export ${exports})
    string(REPLACE "*" ".*" alternative "${export}")
    list(APPEND alternatives "${alternative}")
  endforeach()
  list(JOIN alternatives "|" joined)
  set(${out} "^(${joined})$" PARENT_SCOPE)
endfunction()
