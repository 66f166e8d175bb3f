# One library a folder. Include paths start at the repository root, so every
# include names its folder: #include "engine/base/log.h".

add_library(qm_options INTERFACE)
target_include_directories(qm_options INTERFACE ${CMAKE_SOURCE_DIR})
target_compile_options(qm_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough
  # g++ 12 reports std::string inserts as overlapping copies at -O2 (a known false positive).
  $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>
  $<$<BOOL:${QM_WERROR}>:-Werror>)

if(QM_SANITIZE STREQUAL "address")
  # The sanitizers' instrumentation makes g++ see uninitialised reads inside the
  # standard library that are not there; the release build keeps the warning.
  target_compile_options(qm_options INTERFACE -Wno-maybe-uninitialized)
  target_compile_options(qm_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(qm_options INTERFACE -fsanitize=address,undefined)
elseif(QM_SANITIZE STREQUAL "thread")
  # Asio fences its handlers with atomic_thread_fence, which g++ warns TSan cannot see.
  target_compile_options(qm_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer $<$<CXX_COMPILER_ID:GNU>:-Wno-tsan>)
  target_link_options(qm_options INTERFACE -fsanitize=thread)
elseif(NOT QM_SANITIZE STREQUAL "")
  message(FATAL_ERROR "QM_SANITIZE must be empty, address or thread")
endif()

# A fuzz build instruments every library for coverage; only qm_fuzz targets link the fuzzer's main.
if(QM_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QM_FUZZ needs clang (libFuzzer)")
  endif()
  target_compile_options(qm_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(qm_options INTERFACE -fsanitize=address,undefined)
  add_custom_target(qm_fuzzers)
endif()

# qm_library(NAME folder/name SOURCES ... DEPS ...)
#   Target name is the folder path with "/" turned into "_": engine/base -> engine_base.
#   Libraries are static archives, except with QM_SHARED_LIBS (the sanitizer builds):
#   an instrumented copy of the runtime inside every test program is hundreds of
#   megabytes each, so there each library is one shared object the tests load.
function(qm_library)
  cmake_parse_arguments(QL "" "NAME" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  string(REPLACE "/" "_" target ${QL_NAME})
  if(QM_SHARED_LIBS)
    add_library(${target} SHARED ${QL_SOURCES})
  else()
    add_library(${target} STATIC ${QL_SOURCES})
  endif()
  target_link_libraries(${target} PUBLIC qm_options ${QL_DEPS} PRIVATE ${QL_PRIVATE_DEPS})
endfunction()

# The thread-sanitizer build compiles only what its tests need: the threaded ones.
add_custom_target(qm_threaded_tests)

# qm_test(NAME name SOURCES ... DEPS ... [THREADED])
#   Threaded tests also run under the thread sanitizer.
function(qm_test)
  cmake_parse_arguments(QT "THREADED" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${QT_NAME} ${QT_SOURCES})
  target_link_libraries(${QT_NAME} PRIVATE qm_options tests_support ${QT_DEPS} GTest::gtest GTest::gtest_main)
  set(labels unit)
  if(QT_THREADED)
    list(APPEND labels threaded)
    add_dependencies(qm_threaded_tests ${QT_NAME})
  endif()
  add_test(NAME ${QT_NAME} COMMAND ${QT_NAME})
  set_tests_properties(${QT_NAME} PROPERTIES LABELS "${labels}" TIMEOUT 300
    ENVIRONMENT "QM_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# qm_bench(NAME name SOURCES ... DEPS ... [ARGS ...])
#   A benchmark program with its own main; `make bench` runs every one, one at a time,
#   with ARGS on its command line, and appends its results to the run's table (bench/CMakeLists.txt).
function(qm_bench)
  cmake_parse_arguments(QB "" "NAME" "SOURCES;DEPS;ARGS" ${ARGN})
  add_executable(${QB_NAME} ${QB_SOURCES})
  target_link_libraries(${QB_NAME} PRIVATE qm_options ${QB_DEPS} benchmark::benchmark)
  add_test(NAME ${QB_NAME} COMMAND ${QB_NAME} ${QB_ARGS})
  set_tests_properties(${QB_NAME} PROPERTIES LABELS bench RUN_SERIAL ON TIMEOUT 900
    ENVIRONMENT "QM_SOURCE_DIR=${CMAKE_SOURCE_DIR};QM_BENCH_TABLE=${QM_BENCH_TABLE}" FIXTURES_REQUIRED bench_table)
endfunction()

# qm_fuzz(NAME name SOURCES ... DEPS ...)
#   A libFuzzer target (LLVMFuzzerTestOneInput). Seeds come from fuzz/corpus/<name>
#   when that folder exists; what the fuzzer finds is kept in the build folder.
function(qm_fuzz)
  cmake_parse_arguments(QF "" "NAME" "SOURCES;DEPS" ${ARGN})
  if(NOT QM_FUZZ)
    return()
  endif()
  add_executable(${QF_NAME} ${QF_SOURCES})
  target_link_libraries(${QF_NAME} PRIVATE qm_options ${QF_DEPS})
  target_link_options(${QF_NAME} PRIVATE -fsanitize=fuzzer)
  add_dependencies(qm_fuzzers ${QF_NAME})
  set(corpus ${CMAKE_BINARY_DIR}/corpus/${QF_NAME})
  set(artifacts ${CMAKE_BINARY_DIR}/crashes/${QF_NAME}/)
  file(MAKE_DIRECTORY ${corpus} ${artifacts})
  set(seeds)
  if(EXISTS ${CMAKE_SOURCE_DIR}/fuzz/corpus/${QF_NAME})
    set(seeds ${CMAKE_SOURCE_DIR}/fuzz/corpus/${QF_NAME})
  endif()
  add_test(NAME ${QF_NAME}
    COMMAND ${QF_NAME} -max_total_time=${QM_FUZZ_SECONDS} -artifact_prefix=${artifacts} ${corpus} ${seeds})
  math(EXPR limit "${QM_FUZZ_SECONDS} + 120")
  set_tests_properties(${QF_NAME} PROPERTIES LABELS fuzz TIMEOUT ${limit})
endfunction()
