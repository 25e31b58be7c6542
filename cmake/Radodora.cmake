# Helpers shared by every library, layer, executable and test of the project.

set(RADODORA_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)

# Common settings of our own targets.
function(radodora_target_defaults target)
  target_compile_options(${target} PRIVATE ${RADODORA_WARNINGS})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}" "${PROJECT_BINARY_DIR}/generated")
endfunction()

# The application, its tests and its benchmarks allocate through tcmalloc: a folder scan makes
# tens of thousands of small objects, and glibc's allocator makes it markedly slower. Linked even
# though nothing names its symbols, so that its malloc takes the place of the C library's.
find_library(RADODORA_TCMALLOC NAMES tcmalloc_minimal libtcmalloc_minimal.so.4 REQUIRED)
function(radodora_use_allocator target)
  if(RADODORA_SANITIZE)
    return()  # the sanitizer's allocator must see every allocation
  endif()
  target_link_libraries(${target} PRIVATE "-Wl,--push-state,--no-as-needed" "${RADODORA_TCMALLOC}"
                                          "-Wl,--pop-state")
endfunction()

# radodora_library(<name> [REGISTER] SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
#
# A static library. With REGISTER the library defines
#   extern "C" void radodora_register_<name>();
# an idempotent registration call (class tables, named operations) that every executable linking
# the library makes from main; a library calls the registration of the libraries it needs itself.
function(radodora_library name)
  cmake_parse_arguments(ARG "REGISTER;NO_UNITY" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  radodora_target_defaults(${name})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  if(RADODORA_UNITY_BUILD AND NOT ARG_NO_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
  if(ARG_REGISTER)
    set_property(GLOBAL APPEND PROPERTY RADODORA_REGISTERED_LIBRARIES ${name})
  endif()
endfunction()

# Writes a source file that calls the registration of each registering library in LIBS.
function(radodora_registration_source out_var target)
  get_property(registered GLOBAL PROPERTY RADODORA_REGISTERED_LIBRARIES)
  set(decls "")
  set(calls "")
  foreach(lib IN LISTS ARGN)
    if(lib IN_LIST registered)
      string(APPEND decls "extern \"C\" void radodora_register_${lib}();\n")
      string(APPEND calls "  radodora_register_${lib}();\n")
    endif()
  endforeach()
  set(file "${PROJECT_BINARY_DIR}/generated/registration/${target}_registration.cpp")
  file(GENERATE OUTPUT "${file}" CONTENT
"// Generated: the registration calls of the libraries this executable links.\n${decls}\nextern \"C\" void radodora_register_linked_libraries() {\n${calls}}\n")
  set(${out_var} "${file}" PARENT_SCOPE)
endfunction()

# Test code (test sources, the test precompiled header, the test mains and support) is compiled
# without optimisation: most of its compile time is optimising gtest's and the toolkit's templates
# for code that runs once, while the libraries it tests stay optimised as shipped. The level is
# the same for every target that reuses the test precompiled header (GCC rejects a header built at
# another level).
set(RADODORA_TEST_OPTIMIZATION "-O0" CACHE STRING "Optimisation of test sources (libraries keep -O2)")
# A test executable's sources are compiled in batches of this many (a unity build): every source
# pays the same fixed cost (loading the precompiled header, instantiating what its headers leave
# to the end of the file, code for the same inline functions), which a batch pays once. 0 or 1
# compiles each source on its own.
set(RADODORA_TEST_UNITY_BATCH "8" CACHE STRING "Test sources per unity batch (0 or 1: none)")
function(radodora_test_code target)
  target_compile_options(${target} PRIVATE ${RADODORA_TEST_OPTIMIZATION})
endfunction()

# radodora_test(<name> LABEL <label> [GUI|WEB] [OFFSCREEN|PRIVATE_DISPLAY] SOURCES ... LIBS ...)
#
# One GoogleTest executable; every test in it becomes a CTest test carrying the label. The shared
# test main sets the "test" build mode and a temporary HOME and XDG folders per fixture. GUI gives
# it a QApplication on the offscreen platform; WEB a QApplication for web views, with the web
# layer's schemes registered first, on the display of the run (scripts/test.sh runs the suite
# under Xvfb; without a display it falls back to offscreen). OFFSCREEN keeps a WEB executable
# offscreen even under a display: tests that press keys need the keyboard focus, which parallel
# tests on one shared display server would take from each other. PRIVATE_DISPLAY runs a GUI or
# WEB executable on an X server of its own (Xvfb, started by its main; offscreen, its tests
# skipped, without one): tests of what passes between X clients, such as the clipboard.
function(radodora_test name)
  cmake_parse_arguments(ARG "GUI;WEB;OFFSCREEN;PRIVATE_DISPLAY" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_LABEL)
    message(FATAL_ERROR "radodora_test(${name}) needs a LABEL")
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  radodora_registration_source(reg_src ${name} ${ARG_LIBS})
  add_executable(${name} ${ARG_SOURCES} ${reg_src})
  radodora_target_defaults(${name})
  if(ARG_WEB AND ARG_PRIVATE_DISPLAY)
    set(main_lib radodora_test_main_web_private_display)
  elseif(ARG_PRIVATE_DISPLAY)
    set(main_lib radodora_test_main_gui_private_display)
  elseif(ARG_WEB AND ARG_OFFSCREEN)
    set(main_lib radodora_test_main_web_offscreen)
  elseif(ARG_WEB)
    set(main_lib radodora_test_main_web)
  elseif(ARG_GUI)
    set(main_lib radodora_test_main_gui)
  else()
    set(main_lib radodora_test_main_core)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${main_lib} radodora_test_support GTest::gtest GTest::gmock)
  radodora_use_allocator(${name})
  radodora_test_code(${name})
  if(RADODORA_TEST_UNITY_BATCH GREATER 1)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON
                                             UNITY_BUILD_BATCH_SIZE ${RADODORA_TEST_UNITY_BATCH})
  endif()
  target_precompile_headers(${name} REUSE_FROM radodora_test_pch)
  # Listing the tests starts the executable; one linking the web engine takes seconds on a busy
  # machine, past the default limit of five. The environment a test needs is set by the test
  # mains (tests/support), not here: discovered tests get only the first variable of a list.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${ARG_LABEL}" TIMEOUT ${ARG_TIMEOUT})
endfunction()

# radodora_benchmark(<name> [GUI|WEB] SOURCES ... LIBS ...)
#
# GUI gives the benchmark main a QApplication (offscreen unless QT_QPA_PLATFORM says otherwise);
# WEB the same with the web layer's schemes registered before it, for benchmarks of web views.
function(radodora_benchmark name)
  cmake_parse_arguments(ARG "GUI;WEB" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  radodora_registration_source(reg_src ${name} ${ARG_LIBS})
  add_executable(${name} ${ARG_SOURCES} ${reg_src})
  radodora_target_defaults(${name})
  if(ARG_WEB)
    set(main_lib radodora_bench_main_web)
  elseif(ARG_GUI)
    set(main_lib radodora_bench_main_gui)
  else()
    set(main_lib radodora_bench_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${main_lib} benchmark::benchmark)
  radodora_use_allocator(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
endfunction()
