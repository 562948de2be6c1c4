# For the scripts that write what a program's link reads (cmake -P): the file is rewritten only
# when its text changes, so the program is linked again only then.
function(write_if_changed file text)
  set(previous "")
  if(EXISTS ${file})
    file(READ ${file} previous)
  endif()
  if(NOT previous STREQUAL text)
    file(WRITE ${file} "${text}")
  endif()
endfunction()
