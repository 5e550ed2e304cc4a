# The layers of src/ and what each one may see.
#
# Sources include "core/text.h" or "engine/folder.h", relative to src/. No target gets
# src/ itself as an include root: every layer gets a view of its own in the build tree,
# layers/<layer>/src, holding links to the folders of src/ that it may use, and that view
# is its include root. An include of a layer above it is "not found", and its library
# links only the libraries of the layers below it (src/layers.txt).
#
# Tests get a second root, layers/<layer>/tests: links to the test folders of the same
# layers and to the helpers of tests/support/<layer>/ for each of them, which tests
# include as "support/temp_dir.h". The views hold links, not copies, so the compiler,
# ninja's header dependencies and the compiler cache all read the real files.

set(OSTRIVANE_LAYER_VIEWS ${PROJECT_BINARY_DIR}/layers)
# The view of tests that drive the whole program (tests/e2e): every layer.
set(OSTRIVANE_WHOLE_VIEW whole-program)

# Reads the table of layers into OSTRIVANE_LAYERS (lowest first) and, for each layer,
# OSTRIVANE_LAYER_<layer>_ON (the layers it is built on) and OSTRIVANE_LAYER_<layer>_SEES
# (itself and every layer below it, lowest first).
function(ostrivane_read_layers table)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  file(STRINGS ${table} lines)
  set(layers)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(REGEX MATCHALL "[^ \t]+" words "${line}")
    if(NOT words)
      continue()
    endif()
    list(POP_FRONT words name)
    if(name IN_LIST layers OR name STREQUAL "support" OR name STREQUAL OSTRIVANE_WHOLE_VIEW)
      message(FATAL_ERROR "${table}: the layer name ${name} is taken")
    endif()
    if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/src/${name})
      message(FATAL_ERROR "${table}: there is no folder src/${name}")
    endif()
    set(below)
    foreach(on IN LISTS words)
      if(NOT on IN_LIST layers)
        message(FATAL_ERROR "${table}: ${name} is built on ${on}, which is not a layer declared before it")
      endif()
      list(APPEND below ${sees_${on}})
    endforeach()
    # Lowest first, in the order of the table.
    set(sees_${name})
    foreach(layer IN LISTS layers)
      if(layer IN_LIST below)
        list(APPEND sees_${name} ${layer})
      endif()
    endforeach()
    list(APPEND sees_${name} ${name})
    list(APPEND layers ${name})
    set(OSTRIVANE_LAYER_${name}_ON ${words} PARENT_SCOPE)
    set(OSTRIVANE_LAYER_${name}_SEES ${sees_${name}} PARENT_SCOPE)
  endforeach()
  set(OSTRIVANE_LAYERS ${layers} PARENT_SCOPE)
endfunction()

# Makes the include roots of one view: links to src/<layer>, tests/<layer> and the
# helpers of tests/support/<layer>/ for every layer named.
function(ostrivane_make_view view)
  set(root ${OSTRIVANE_LAYER_VIEWS}/${view})
  # Links that a changed table no longer allows must go; REMOVE_RECURSE removes links,
  # never what they point to.
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/src ${root}/tests/support)
  foreach(layer IN LISTS ARGN)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${layer} ${root}/src/${layer} SYMBOLIC)
    if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/${layer})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/tests/${layer} ${root}/tests/${layer} SYMBOLIC)
    endif()
    file(GLOB helpers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/support/${layer}/*.h)
    foreach(helper IN LISTS helpers)
      get_filename_component(file ${helper} NAME)
      if(EXISTS ${root}/tests/support/${file})
        message(FATAL_ERROR "tests/support: two helpers are named ${file}")
      endif()
      file(CREATE_LINK ${helper} ${root}/tests/support/${file} SYMBOLIC)
    endforeach()
  endforeach()
endfunction()

# Reads src/layers.txt and makes the view of every layer and the whole-program view.
function(ostrivane_layers)
  ostrivane_read_layers(${PROJECT_SOURCE_DIR}/src/layers.txt)
  foreach(layer IN LISTS OSTRIVANE_LAYERS)
    ostrivane_make_view(${layer} ${OSTRIVANE_LAYER_${layer}_SEES})
    set(OSTRIVANE_LAYER_${layer}_ON ${OSTRIVANE_LAYER_${layer}_ON} PARENT_SCOPE)
    set(OSTRIVANE_LAYER_${layer}_SEES ${OSTRIVANE_LAYER_${layer}_SEES} PARENT_SCOPE)
  endforeach()
  ostrivane_make_view(${OSTRIVANE_WHOLE_VIEW} ${OSTRIVANE_LAYERS})
  set(OSTRIVANE_LAYERS ${OSTRIVANE_LAYERS} PARENT_SCOPE)
endfunction()

# The library of one layer, ostrivane_<layer>: every .cpp file of src/<layer>/ but those
# named by EXCLUDE (a program's main file). It links the libraries of the layers it is
# built on and the outside libraries named by LIBS.
function(ostrivane_module name)
  cmake_parse_arguments(M "" "" "LIBS;EXCLUDE" ${ARGN})
  if(NOT name IN_LIST OSTRIVANE_LAYERS)
    message(FATAL_ERROR "${name} is not a layer of src/layers.txt")
  endif()
  set(folder ${PROJECT_SOURCE_DIR}/src/${name})
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  foreach(file IN LISTS M_EXCLUDE)
    list(REMOVE_ITEM sources ${folder}/${file})
  endforeach()
  set(deps)
  foreach(below IN LISTS OSTRIVANE_LAYER_${name}_ON)
    list(APPEND deps ostrivane_${below})
  endforeach()
  if(sources)
    add_library(ostrivane_${name} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(ostrivane_${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(ostrivane_${name} ${scope} ${OSTRIVANE_LAYER_VIEWS}/${name}/src)
  target_link_libraries(ostrivane_${name} ${scope} ${deps} ${M_LIBS})
endfunction()

# The test helpers of one layer, ostrivane_test_support_<layer>, from
# tests/support/<layer>/: they see what the layer's own tests see.
function(ostrivane_test_support layer)
  set(folder ${PROJECT_SOURCE_DIR}/tests/support/${layer})
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  set(libs ostrivane_${layer} GTest::gtest)
  foreach(below IN LISTS OSTRIVANE_LAYER_${layer}_SEES)
    if(NOT below STREQUAL layer AND TARGET ostrivane_test_support_${below})
      list(APPEND libs ostrivane_test_support_${below})
    endif()
  endforeach()
  set(target ostrivane_test_support_${layer})
  if(sources)
    add_library(${target} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} ${OSTRIVANE_LAYER_VIEWS}/${layer}/tests)
  target_link_libraries(${target} ${scope} ${libs})
endfunction()

# One GoogleTest executable per test folder, <name>_tests, every test case its own CTest
# test. A folder named after a layer tests that layer: it links the layer's library and
# sees that layer and those below it. Any other folder holds whole-program tests, which
# see every layer and link what LIBS names. The environment points HOME, XDG_* and
# OSTRIVANE_HOME into the build tree so that no test can reach the real home, and the
# plug-in folder to one that holds none, so that the plug-ins built beside the programs
# change no document a test writes; tests that need their own folders or plug-ins make
# them.
function(ostrivane_tests name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  if(name IN_LIST OSTRIVANE_LAYERS)
    set(view ${name})
    set(layers ${OSTRIVANE_LAYER_${name}_SEES})
    set(libs ostrivane_${name})
  else()
    set(view ${OSTRIVANE_WHOLE_VIEW})
    set(layers ${OSTRIVANE_LAYERS})
    set(libs)
  endif()
  foreach(layer IN LISTS layers)
    if(TARGET ostrivane_test_support_${layer})
      list(APPEND libs ostrivane_test_support_${layer})
    endif()
  endforeach()
  set(target ${name}_tests)
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE
    ${OSTRIVANE_LAYER_VIEWS}/${view}/src ${OSTRIVANE_LAYER_VIEWS}/${view}/tests)
  target_link_libraries(${target} PRIVATE ${libs} ${T_LIBS} GTest::gmock GTest::gtest_main)
  set(home ${PROJECT_BINARY_DIR}/test-home)
  set(env
    "HOME=${home}" "XDG_CONFIG_HOME=${home}/config" "XDG_DATA_HOME=${home}/data"
    "XDG_CACHE_HOME=${home}/cache" "XDG_RUNTIME_DIR=${home}/run" "OSTRIVANE_HOME=${home}/ostrivane"
    "TZ=Asia/Tokyo" "LC_ALL=C.UTF-8" "OSTRIVANE_BIN=${PROJECT_BINARY_DIR}/bin"
    "OSTRIVANE_PLUGIN_DIR=${home}/no-plugins")
  # Run through env(1) so the whole environment reaches every test process.
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "/usr/bin/env;${env}")
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST)
endfunction()
