# One static library per source folder. The sources are every .cpp file of the folder;
# DEPS names the ostrivane modules below this one, which is how the build keeps the
# layers pointing one way.
function(ostrivane_module name)
  cmake_parse_arguments(M "" "" "DEPS;LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(deps)
  foreach(dep IN LISTS M_DEPS)
    list(APPEND deps ostrivane_${dep})
  endforeach()
  if(sources)
    add_library(ostrivane_${name} STATIC ${sources})
    target_include_directories(ostrivane_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(ostrivane_${name} PUBLIC ${deps} ${M_LIBS})
  else()
    add_library(ostrivane_${name} INTERFACE)
    target_include_directories(ostrivane_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(ostrivane_${name} INTERFACE ${deps} ${M_LIBS})
  endif()
endfunction()

# One GoogleTest executable per module test folder; every test case is its own CTest
# test. The environment points HOME, XDG_* and OSTRIVANE_HOME into the build tree so
# that no test can reach the real home; tests that need their own folders make them.
function(ostrivane_tests name)
  cmake_parse_arguments(T "" "" "DEPS;LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(target ${name}_tests)
  add_executable(${target} ${sources})
  set(deps)
  foreach(dep IN LISTS T_DEPS)
    list(APPEND deps ostrivane_${dep})
  endforeach()
  target_link_libraries(${target} PRIVATE ${deps} ${T_LIBS} ostrivane_test_support
                        GTest::gmock GTest::gtest_main)
  set(home ${PROJECT_BINARY_DIR}/test-home)
  set(env
    "HOME=${home}" "XDG_CONFIG_HOME=${home}/config" "XDG_DATA_HOME=${home}/data"
    "XDG_CACHE_HOME=${home}/cache" "XDG_RUNTIME_DIR=${home}/run" "OSTRIVANE_HOME=${home}/ostrivane"
    "TZ=Asia/Tokyo" "LC_ALL=C.UTF-8" "OSTRIVANE_BIN=${PROJECT_BINARY_DIR}/bin")
  # Run through env(1) so the whole environment reaches every test process.
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "/usr/bin/env;${env}")
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST)
endfunction()
