# How the C++ modules register their tests, written once.

include(GoogleTest)

# orvane_unit_tests(<target> SOURCES <file>... [LIBS <lib>...] [PREFIX <test name prefix>])
# A GoogleTest program whose cases CTest discovers one by one, labelled unit.
function(orvane_unit_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PREFIX" "SOURCES;LIBS")
  add_executable(${target} ${arg_SOURCES})
  target_link_libraries(${target} PRIVATE ${arg_LIBS} GTest::gtest_main)
  set(prefix)
  if(arg_PREFIX)
    set(prefix TEST_PREFIX ${arg_PREFIX})
  endif()
  gtest_discover_tests(${target} ${prefix} PROPERTIES LABELS unit DISCOVERY_TIMEOUT 60)
endfunction()

# orvane_fuzz_test(<target> TEST <name> SOURCES <file>... [LIBS <lib>...] SEEDS <dir> [MAX_LEN <bytes>])
# A libFuzzer target run for ten seconds as the test <name>, labelled fuzz. New inputs go to a directory
# in the build tree, so the committed seeds stay read-only.
function(orvane_fuzz_test target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TEST;SEEDS;MAX_LEN" "SOURCES;LIBS")
  add_executable(${target} ${arg_SOURCES})
  target_link_libraries(${target} PRIVATE ${arg_LIBS})
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  set(work_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_corpus)
  file(MAKE_DIRECTORY ${work_dir})
  set(max_len)
  if(arg_MAX_LEN)
    set(max_len -max_len=${arg_MAX_LEN})
  endif()
  add_test(NAME ${arg_TEST}
           COMMAND ${target} -max_total_time=10 -rss_limit_mb=1024 ${max_len} ${work_dir} ${arg_SEEDS})
  set_tests_properties(${arg_TEST} PROPERTIES LABELS fuzz)
endfunction()
