# One way to declare a test: add_ondril_test(name SOURCES ... [LIBS ...] [GUI] [OWN_MAIN] [LABELS ...])
# OWN_MAIN: the test brings its own main() (for example to run under the real application object).
# GUI tests need a display; scripts/test runs ctest under Xvfb so they get one.
include(GoogleTest)
find_package(GTest REQUIRED)

# One precompiled header for every test: gtest and the core Qt headers, compiled once and reused by
# each test target. QtTest stays out: it defines the test's own folders (QT_TESTCASE_BUILDDIR), which
# differ per folder, and GCC refuses a header made under other definitions.
if(ONDRIL_PCH AND NOT ONDRIL_FUZZ AND NOT TARGET ondril_test_pch)
  file(WRITE ${CMAKE_BINARY_DIR}/ondril_test_pch.cpp "// holds the tests' precompiled header\n")
  add_library(ondril_test_pch OBJECT ${CMAKE_BINARY_DIR}/ondril_test_pch.cpp)
  target_link_libraries(ondril_test_pch PRIVATE ondril_core Qt6::Gui GTest::gtest GTest::gmock)
  target_compile_options(ondril_test_pch PRIVATE -Wno-dangling-else)
  # libmpv and D-Bus bring -D_REENTRANT (a no-op for today's glibc, which features.h still reads):
  # every test defines it, so the header fits them all.
  target_compile_definitions(ondril_test_pch PRIVATE _REENTRANT)
  target_precompile_headers(ondril_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h> ${ONDRIL_PCH_CORE})
endif()

function(add_ondril_test name)
  cmake_parse_arguments(T "GUI;OWN_MAIN" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ondril_test_support GTest::gtest GTest::gmock ${T_LIBS})
  if(NOT T_OWN_MAIN)
    target_link_libraries(${name} PRIVATE ondril_test_main)
  endif()
  # gtest's EXPECT/ASSERT macros end in an if/else of their own, so `if (x) EXPECT_EQ(...);` reads as
  # a dangling else to GCC.
  target_compile_options(${name} PRIVATE -Wno-dangling-else)
  if(TARGET ondril_test_pch)
    target_precompile_headers(${name} REUSE_FROM ondril_test_pch)
    target_compile_definitions(${name} PRIVATE _REENTRANT)
  endif()
  # Most tests declare no QObject: without moc they skip a scan and an empty compile step each.
  set(needs_moc OFF)
  foreach(source IN LISTS T_SOURCES)
    get_filename_component(source ${source} ABSOLUTE)
    if(EXISTS ${source})
      file(STRINGS ${source} declares REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
      if(declares)
        set(needs_moc ON)
      endif()
    endif()
  endforeach()
  if(NOT needs_moc)
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  endif()
  # LeakSanitizer comes with AddressSanitizer on Linux; only the named third-party leaks in lsan.supp
  # are let through. Tests with a display stay off: Mesa's llvmpipe leaves LLVM state behind and
  # unloads LLVM before the report, so the leak cannot be named.
  set(asan "detect_leaks=0")
  if(ONDRIL_LEAK_CHECK AND NOT T_GUI)
    set(asan "detect_leaks=1")
    # Qt's libraries have no frame pointers, so the fast unwinder stops inside them and a Qt Quick
    # allocation could not be matched to its name in lsan.supp; screens take the slower, full unwinding.
    if("ondril_uiplugin" IN_LIST T_LIBS)
      string(APPEND asan ":fast_unwind_on_malloc=0:malloc_context_size=10")
    endif()
  endif()
  set(env "ASAN_OPTIONS=${asan}:abort_on_error=0"
          "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0"
          "UBSAN_OPTIONS=print_stacktrace=1"
          "ONDRIL_BUILD_DIR=${CMAKE_BINARY_DIR}" "ONDRIL_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  if(NOT T_GUI)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # gtest_discover_tests passes PROPERTIES on flattened, so a list-valued ENVIRONMENT would keep only its
  # first entry; `cmake -E env` in front of the test sets every one (during discovery too).
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;${env}")
  set(props TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  # Tests labelled realtime play real media on libmpv against wall-clock waits; with another test
  # beside them on two cores they starve, so ctest runs each of them alone.
  if("realtime" IN_LIST T_LABELS)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  # Listing the tests starts the binary; under sanitizers on a busy machine that takes more than the
  # default 5 s.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 PROPERTIES ${props})
endfunction()
