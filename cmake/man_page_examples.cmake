# cmake -DPAGE=program.1 -P man_page_examples.cmake
# help2man fills the examples at the end of a program's --help into the DESCRIPTION as running
# text, which joins two commands into one line and breaks a continued one; the page holds them
# preformatted in its EXAMPLES section instead (man_page_commands.cmake), so the DESCRIPTION's
# copy goes.
file(READ ${PAGE} page)
string(FIND "${page}" ".SS \"examples:\"\n" start)
if(start EQUAL -1)
  return()
endif()
string(SUBSTRING "${page}" ${start} -1 rest)
string(FIND "${rest}" "\n.SH " end)
if(end EQUAL -1)
  message(FATAL_ERROR "${PAGE}: no section after the examples")
endif()
math(EXPR end "${end} + 1")
string(SUBSTRING "${rest}" ${end} -1 after)
string(SUBSTRING "${page}" 0 ${start} before)
file(WRITE ${PAGE} "${before}${after}")
