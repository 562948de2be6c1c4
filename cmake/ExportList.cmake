# Script mode: writes the list of symbols the client program exports to the libraries it loads at
# run time (the renderer, the window). They take their platform code from the program, so every
# symbol they use or define must resolve to the program's one copy (one copy of every singleton);
# nothing else needs exporting, and an export of all of the program's symbols costs every start a
# table of some 19,000 names to map and search.
#   cmake -DNM=nm -DOUT=file -DLIBRARIES="a.so;b.so" -P ExportList.cmake
# A name the program does not define is ignored by the linker.
include(${CMAKE_CURRENT_LIST_DIR}/WriteIfChanged.cmake)
set(names "")
foreach(library IN LISTS LIBRARIES)
  execute_process(COMMAND ${NM} -D --format=posix ${library} OUTPUT_VARIABLE table RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot read the symbols of ${library}")
  endif()
  string(REPLACE "\n" ";" lines "${table}")
  foreach(line IN LISTS lines)
    # "name type [value size]"; versioned names (name@VERSION) belong to system libraries.
    if(line MATCHES "^([^ @]+) [A-Za-z]")
      list(APPEND names "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
set(text "{\n")
foreach(name IN LISTS names)
  string(APPEND text "  ${name};\n")
endforeach()
string(APPEND text "};\n")
write_if_changed(${OUT} "${text}")
