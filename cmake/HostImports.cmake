# Script mode: what the libraries a program loads at run time (the renderer, the window) take
# from the program itself. They are linked without their platform code, so every C++ name they
# leave undefined, and none of them defines, must be defined by the program (system libraries
# give theirs with a version: name@VERSION). A program links only the members of its static
# libraries that its own code asks for, so such a name is linked by declaration, never left to
# what else happens to share an object file with what the program uses.
#   Declare:  cmake -DNM=nm -DLIBRARIES="a.so;b.so" -DOUT=file -P HostImports.cmake
#     writes a linker script for the program's link, an EXTERN and an ASSERT for each name: the
#     linker takes each name's object in, and fails when nothing defines it.
#   Check:    cmake -DNM=nm -DLIBRARIES="a.so;b.so" -DHOST=program -P HostImports.cmake
#     fails, naming them, when the built program does not export every such name.
include(${CMAKE_CURRENT_LIST_DIR}/WriteIfChanged.cmake)

# The dynamic symbol table of `file` as nm prints it ("name type [value size]" a line), each
# line after a newline so that "\nNAME " finds a name whole. With `names`, only the lines that
# may hold them: a program's table runs to megabytes, too much for CMake's strings to search.
function(symbol_table file options out)
  set(prefilter "")
  if(ARGN)
    set(prefilter COMMAND grep -F)
    foreach(name IN LISTS ARGN)
      list(APPEND prefilter -e "${name} ")
    endforeach()
  endif()
  execute_process(COMMAND ${NM} -D --format=posix ${options} ${file} ${prefilter}
    OUTPUT_VARIABLE table RESULTS_VARIABLE results)
  list(GET results 0 failed)
  if(failed)
    message(FATAL_ERROR "cannot read the symbols of ${file}")
  endif()
  set(${out} "\n${table}" PARENT_SCOPE)
endfunction()

# The names for which `table` has no line "\nNAME ".
function(names_missing_from names table out)
  set(missing "")
  foreach(name IN LISTS names)
    string(FIND "${table}" "\n${name} " at)
    if(at EQUAL -1)
      list(APPEND missing "${name}")
    endif()
  endforeach()
  set(${out} "${missing}" PARENT_SCOPE)
endfunction()

set(imports "")
set(defined "")
foreach(library IN LISTS LIBRARIES)
  symbol_table(${library} --undefined-only table)
  # An undefined name the loader must find has type "U" (not a weak "w" or "v").
  string(REGEX MATCHALL "\n_Z[^ @\n]+ U" lines "${table}")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^\n(.*) U$" "\\1" name "${line}")
    # Operators new and delete come from the C++ runtime, or from a sanitizer's runtime that
    # replaces them without a version (the thread sanitizer's): a shared library, never the
    # program's own code, so the program's link cannot be asked to define them.
    if(NOT name MATCHES "^_Z(nw|na|dl|da)")
      list(APPEND imports "${name}")
    endif()
  endforeach()
  symbol_table(${library} --defined-only own)
  string(APPEND defined "${own}")
endforeach()
list(REMOVE_DUPLICATES imports)
names_missing_from("${imports}" "${defined}" imports)
list(SORT imports)

if(DEFINED OUT)
  set(text "/* What the libraries this program loads take from it (cmake/HostImports.cmake). */\n")
  foreach(name IN LISTS imports)
    string(APPEND text "EXTERN(${name})\n")
    string(APPEND text "ASSERT(DEFINED(${name}), \"nothing linked defines ${name}, which a library the program loads takes from it\")\n")
  endforeach()
  write_if_changed(${OUT} "${text}")
elseif(DEFINED HOST)
  symbol_table(${HOST} --defined-only exported ${imports})
  names_missing_from("${imports}" "${exported}" missing)
  if(missing)
    list(JOIN missing "\n  " names)
    message(FATAL_ERROR "${HOST} does not define and export what the libraries it loads take from it:\n  ${names}")
  endif()
  list(LENGTH imports count)
  message(STATUS "${HOST} exports all ${count} names its loaded libraries take from it")
else()
  message(FATAL_ERROR "give OUT (the link options to write) or HOST (the program to check)")
endif()
