# The fuzzing build: every unit is compiled with GCC's coverage instrumentation
# (fuzz/coverage.c turns it into AFL++ edges), so the fuzz targets are
# coverage-guided while the GB2312 literals still go through GCC.
# Included by the top CMakeLists before the first folder.
find_file(STOREDOC_AFL_RUNTIME afl-compiler-rt.o PATHS /usr/lib/afl /usr/local/lib/afl NO_DEFAULT_PATH)
find_file(STOREDOC_AFL_DRIVER libAFLDriver.a PATHS /usr/lib/afl /usr/local/lib/afl NO_DEFAULT_PATH)
find_program(STOREDOC_AFL_FUZZ afl-fuzz)
if(NOT STOREDOC_AFL_RUNTIME OR NOT STOREDOC_AFL_DRIVER OR NOT STOREDOC_AFL_FUZZ)
  message(FATAL_ERROR "The fuzz targets need AFL++ (Debian package afl++): run scripts/install-deps.sh, "
                      "or configure with -DSTOREDOC_FUZZ=OFF")
endif()

# Built before the instrumentation is switched on: the hooks must not call themselves.
# They run at every block, so they are optimised and left out of the sanitizers
# whatever the build type.
add_library(fuzz_coverage STATIC ${CMAKE_CURRENT_LIST_DIR}/coverage.c)
target_compile_options(fuzz_coverage PRIVATE -O2 -fno-sanitize=all)
add_compile_options(-fsanitize-coverage=trace-pc,trace-cmp)
# Optimised a little, as fuzzing builds are: at -O0 every inline helper of the
# standard library (a unique_ptr's operator[], a string's size) is a traced
# call of its own, which took most of the time of the report reader's target.
add_compile_options(-O1)
link_libraries(fuzz_coverage)
