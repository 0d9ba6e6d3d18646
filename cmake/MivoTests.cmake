# Every source compiles on its own, not only inside its batch: MIVO_CHECK_ALONE gives each
# target whose sources are batched a check `<target>_alone` that compiles each of those sources
# alone for its syntax only (cmake/syntax_only.sh: no code, an empty object, so that a source is
# checked again only when it or a header it includes changed). The target `mivo_sources_alone`
# builds them all; the test `sources_alone` builds it at the lowest priority beside the other
# tests, and fails on a source that needs an include its batch neighbours brought.
option(MIVO_CHECK_ALONE "Compile each batched source alone for its syntax (-fsyntax-only), as the test sources_alone" OFF)
add_custom_target(mivo_sources_alone)
if(MIVO_CHECK_ALONE)
  add_test(NAME sources_alone
           COMMAND nice -n 19 ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target mivo_sources_alone)
  # Started first: it takes long, and mostly the processor time the window tests leave.
  set_tests_properties(sources_alone PROPERTIES COST 100000 TIMEOUT 3600)
  # The check itself, on a small project whose batches hide what a source lacks.
  add_test(NAME sources_alone_check
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/tests/alone_check.sh ${CMAKE_SOURCE_DIR}
                   ${CMAKE_BINARY_DIR}/test-tmp/sources_alone_check)
endif()
function(mivo_check_alone target)
  if(NOT MIVO_CHECK_ALONE)
    return()
  endif()
  get_target_property(_srcs ${target} SOURCES)
  get_target_property(_dir ${target} SOURCE_DIR)
  get_target_property(_mode ${target} UNITY_BUILD_MODE)
  get_target_property(_size ${target} UNITY_BUILD_BATCH_SIZE)
  if(NOT _size GREATER 0)
    set(_size 8)
  endif()
  # The first source of each batch is compiled alone by the build already: it is left out.
  set(_alone)
  set(_groups)
  set(_n 0)
  foreach(_s IN LISTS _srcs)
    if(NOT _s MATCHES "\\.(cpp|cc|cxx)$" OR _s MATCHES "^\\$<")
      continue()
    endif()
    if(NOT IS_ABSOLUTE "${_s}")
      set(_s "${_dir}/${_s}")
    endif()
    get_source_file_property(_skip "${_s}" TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(_generated "${_s}" TARGET_DIRECTORY ${target} GENERATED)
    if(_skip OR _generated)
      continue()
    endif()
    if(_mode STREQUAL "GROUP")
      get_source_file_property(_group "${_s}" TARGET_DIRECTORY ${target} UNITY_GROUP)
      set(_first FALSE)
      if(NOT _group IN_LIST _groups)
        list(APPEND _groups "${_group}")
        set(_first TRUE)
      endif()
    else()
      math(EXPR _place "${_n} % ${_size}")
      math(EXPR _n "${_n} + 1")
      set(_first FALSE)
      if(_place EQUAL 0)
        set(_first TRUE)
      endif()
    endif()
    if(NOT _first)
      list(APPEND _alone "${_s}")
    endif()
  endforeach()
  if(NOT _alone)
    return()
  endif()
  add_library(${target}_alone OBJECT EXCLUDE_FROM_ALL ${_alone})
  # The target's own flags with those its libraries give it, as the target sees them (its
  # libraries' targets may be known in its folder only). Warnings are the real build's.
  target_include_directories(${target}_alone PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${target}_alone PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
  target_compile_options(${target}_alone PRIVATE $<TARGET_PROPERTY:${target},COMPILE_OPTIONS> -w)
  add_dependencies(${target}_alone ${target})
  get_target_property(_pch ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  get_target_property(_own ${target} PRECOMPILE_HEADERS)
  if(_pch)
    target_precompile_headers(${target}_alone REUSE_FROM ${_pch})
  elseif(_own)
    target_precompile_headers(${target}_alone REUSE_FROM ${target})
  endif()
  set_target_properties(${target}_alone PROPERTIES
    CXX_COMPILER_LAUNCHER ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/syntax_only.sh UNITY_BUILD OFF)
  add_dependencies(mivo_sources_alone ${target}_alone)
endfunction()

# One GoogleTest executable per tests/ folder, registered as one CTest test.
#   mivo_test_folder(NAME <name> LIBS <libs...> [ENV <VAR=value...>] [WRAPPER <cmd...>]
#                    [COMPUTE <files...>] [SHARDS <n>] [COST <seconds>])
# Sources: every tests/*.cpp beside the calling CMakeLists.txt. COMPUTE names the test sources
# whose own loops do the heavy arithmetic (brute-force references, dense sampling): they are
# compiled with MIVO_TEST_COMPUTE_OPT instead of MIVO_TEST_OPT, in batches of their own.
# SHARDS registers the program as that many tests <name>_1 ... <name>_<n>, each running a share
# of its test suites (cmake/gtest_shard.sh), so that a long program of mostly waiting tests runs
# side by side with itself. COST, the seconds a run takes, lets a fresh build's test run start
# the longest programs first.
function(mivo_test_folder)
  cmake_parse_arguments(T "" "NAME;SHARDS;COST" "LIBS;ENV;WRAPPER;COMPUTE" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  # Classes created only by name must stay linked: tests take Mivo's code whole.
  list(TRANSFORM T_LIBS REPLACE "^usinages_core$" "usinages_core_whole")
  set(_exe ${T_NAME}_tests)
  set(_compute)
  foreach(_c IN LISTS T_COMPUTE)
    set(_c ${CMAKE_CURRENT_SOURCE_DIR}/tests/${_c})
    if(NOT _c IN_LIST _srcs)
      message(FATAL_ERROR "mivo_test_folder(${T_NAME}): COMPUTE source ${_c} does not exist")
    endif()
    list(REMOVE_ITEM _srcs ${_c})
    list(APPEND _compute ${_c})
  endforeach()
  add_executable(${_exe} ${_srcs})
  set_target_properties(${_exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${MIVO_TEST_OUTPUT_DIRECTORY})
  set(_targets ${_exe})
  if(_compute)
    add_library(${_exe}_compute OBJECT ${_compute})
    target_sources(${_exe} PRIVATE $<TARGET_OBJECTS:${_exe}_compute>)
    list(APPEND _targets ${_exe}_compute)
  endif()
  foreach(_t IN LISTS _targets)
    target_link_libraries(${_t} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gtest Threads::Threads)
    target_compile_definitions(${_t} PRIVATE
      MIVO_TESTDATA_DIR="${MIVO_TESTDATA_DIR}"
      MIVO_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests"
      MIVO_BINARY_DIR="${CMAKE_BINARY_DIR}")
    if(MIVO_UNITY_TESTS)
      set_target_properties(${_t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                            UNITY_BUILD_BATCH_SIZE ${MIVO_UNITY_TEST_BATCH_SIZE})
      # A fixture from an anonymous namespace is no longer in the main file of its batch.
      target_compile_options(${_t} PRIVATE -Wno-subobject-linkage)
    endif()
    if(_t STREQUAL _exe)
      set(_opt "${MIVO_TEST_OPT}")
      set(_pch mivo_test_pch)
    else()
      set(_opt "${MIVO_TEST_COMPUTE_OPT}")
      set(_pch mivo_test_pch_compute)
    endif()
    if(_opt)
      # At -O1 GCC 12 takes the short-string buffer of an inlined std::string for an array
      # overrun (false reports on every string concatenation); the sanitizer build checks it.
      target_compile_options(${_t} PRIVATE ${_opt} -Wno-array-bounds)
    endif()
    # Every test source compiles with -fPIC, as Qt's targets ask of whoever links them (most
    # tests link them through Mivo's code), so that all of them can take the one header
    # precompiled so: a header precompiled with other code-model flags is not used.
    target_compile_options(${_t} PRIVATE -fPIC)
    if(MIVO_PCH)
      target_precompile_headers(${_t} REUSE_FROM ${_pch})
    endif()
    if(MIVO_UNITY_TESTS)
      mivo_check_alone(${_t})
    endif()
  endforeach()
  # GoogleTest's TempDir() in the build tree: tests that write fixtures under fixed names there
  # never meet another clone's, or another user's, files of those names in /tmp.
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-tmp)
  set(T_ENV "TEST_TMPDIR=${CMAKE_BINARY_DIR}/test-tmp/;${T_ENV}")
  if(T_SHARDS GREATER 1)
    math(EXPR _last "${T_SHARDS} - 1")
    foreach(_i RANGE ${_last})
      math(EXPR _n "${_i} + 1")
      add_test(NAME ${T_NAME}_${_n}
               COMMAND sh ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/gtest_shard.sh $<TARGET_FILE:${_exe}> ${_i} ${T_SHARDS}
                       ${T_WRAPPER})
      set_tests_properties(${T_NAME}_${_n} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;${T_ENV}")
      if(T_COST)
        set_tests_properties(${T_NAME}_${_n} PROPERTIES COST ${T_COST})
      endif()
    endforeach()
  else()
    add_test(NAME ${T_NAME} COMMAND ${T_WRAPPER} $<TARGET_FILE:${_exe}>)
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;${T_ENV}")
    if(T_COST)
      set_tests_properties(${T_NAME} PROPERTIES COST ${T_COST})
    endif()
  endif()
endfunction()

# The precompiled headers that the test executables reuse: GoogleTest and the standard headers
# most tests include, with the test sources' flags (and with those of the COMPUTE sources).
# Their own programs are stubs.
if(MIVO_PCH)
  foreach(_pch mivo_test_pch mivo_test_pch_compute)
    add_executable(${_pch} ${CMAKE_CURRENT_LIST_DIR}/pch_stub.cpp)
    set_target_properties(${_pch} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/pch)
    target_link_libraries(${_pch} PRIVATE GTest::gtest Threads::Threads)
    target_precompile_headers(${_pch} PRIVATE <gtest/gtest.h> <random> ${MIVO_STD_PCH})
    target_compile_options(${_pch} PRIVATE -fPIC)
    if(_pch MATCHES "_compute")
      set(_opt "${MIVO_TEST_COMPUTE_OPT}")
    else()
      set(_opt "${MIVO_TEST_OPT}")
    endif()
    if(_opt)
      target_compile_options(${_pch} PRIVATE ${_opt})
    endif()
  endforeach()
endif()
