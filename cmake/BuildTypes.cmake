# Warnings are errors in every build type we make ourselves.
set(KDM_WARNINGS -Wall -Wextra -Werror -Wno-missing-field-initializers)
# GCC 12's flow-based warnings give known false positives inside libstdc++ once the optimiser or
# the sanitizers are on (-Wrestrict, -Wstringop-overflow, -Wstringop-overread and -Warray-bounds
# in std::string concatenation at -O3, -Wmaybe-uninitialized in <regex> and varargs under
# -fsanitize). The Debug build keeps them; the optimised ones do not.
# Clang asks for braces around each member of a nested aggregate (Rect{x, y, w, h}); GCC does not,
# and the flat form is the one this code uses.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  list(APPEND KDM_WARNINGS -Wno-missing-braces)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND KDM_WARNINGS
       $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict>
       $<$<NOT:$<CONFIG:Debug>>:-Wno-stringop-overflow>
       $<$<NOT:$<CONFIG:Debug>>:-Wno-stringop-overread>
       $<$<NOT:$<CONFIG:Debug>>:-Wno-array-bounds>
       $<$<NOT:$<CONFIG:Debug>>:-Wno-maybe-uninitialized>)
endif()

set(CMAKE_CXX_FLAGS_DEBUG "-O0 -g" CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_DEBUG "-O0 -g" CACHE STRING "" FORCE)
# Line tables (-g1) are all a sanitizer report needs to name files and lines; full debug info
# costs a fifth of the sanitizer build's compile time. Debug keeps it for the debugger. The
# sanitizer build is not optimised: optimising is two fifths of its compile time, while its tests
# spend their time waiting on the app's timers, not computing (they take as long either way), and
# the sanitizers check unoptimised code as well.
# Stack-use-after-return is checked only when ASAN_OPTIONS asks for it (detect_stack_use_after_return,
# off by default in the run-time of both compilers, and nothing here turns it on), yet by default
# every function with locals is compiled with the code that would do it: a branch and a fake-stack
# frame each. Leaving that code out checks exactly as much and compiles the sanitizer build faster.
set(kdm_asan_stack_flag "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(kdm_asan_stack_flag " -fsanitize-address-use-after-return=never")
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(kdm_asan_stack_flag " --param=asan-use-after-return=0")
endif()
set(CMAKE_CXX_FLAGS_ASAN
    "-O0 -g1 -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined${kdm_asan_stack_flag}"
    CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_ASAN "${CMAKE_CXX_FLAGS_ASAN}" CACHE STRING "" FORCE)
# The sanitizers' static data is mostly pointers, so a position-independent test binary carries
# about as many bytes of relocations as of data. LLVM's linker links a sanitizer test binary in a
# third of the time GNU ld takes (about 1.8 s against 5.8 s each, and there are dozens), so it is
# used wherever it is installed; Debian's lld cannot pack relative relocations in a form the C
# library accepts, so it compresses the debug sections instead, which keeps the binaries about as
# small as GNU ld's packed ones. GNU ld packs the relocations where it and the C library know them.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" KDM_HAVE_LLD)
set(kdm_binary_size_flags "")
if(KDM_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
  set(kdm_binary_size_flags " -Wl,--compress-debug-sections=zlib")
else()
  check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" KDM_PACKED_RELOCATIONS)
  if(KDM_PACKED_RELOCATIONS)
    set(kdm_binary_size_flags " -Wl,-z,pack-relative-relocs")
  endif()
endif()
# The sanitizer build's programs are linked at a fixed address: position-independent, a test binary
# carries a relocation for each of those pointers (about 50 MB of them), which the linker writes and
# the loader applies at every start of a test; without them each link takes a fifth less time.
set(CMAKE_EXE_LINKER_FLAGS_ASAN "-fsanitize=address,undefined -no-pie${kdm_binary_size_flags}" CACHE STRING "" FORCE)
set(CMAKE_SHARED_LINKER_FLAGS_ASAN "-fsanitize=address,undefined" CACHE STRING "" FORCE)
set(CMAKE_CXX_FLAGS_TSAN "-O1 -g -fsanitize=thread -fno-omit-frame-pointer" CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_TSAN "${CMAKE_CXX_FLAGS_TSAN}" CACHE STRING "" FORCE)
set(CMAKE_EXE_LINKER_FLAGS_TSAN "-fsanitize=thread${kdm_binary_size_flags}" CACHE STRING "" FORCE)
set(CMAKE_SHARED_LINKER_FLAGS_TSAN "-fsanitize=thread" CACHE STRING "" FORCE)
mark_as_advanced(CMAKE_CXX_FLAGS_ASAN CMAKE_C_FLAGS_ASAN CMAKE_CXX_FLAGS_TSAN CMAKE_C_FLAGS_TSAN
                 CMAKE_EXE_LINKER_FLAGS_ASAN CMAKE_SHARED_LINKER_FLAGS_ASAN
                 CMAKE_EXE_LINKER_FLAGS_TSAN CMAKE_SHARED_LINKER_FLAGS_TSAN)
