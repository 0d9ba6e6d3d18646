# One GoogleTest executable per tests/ folder, registered as one CTest test.
#   mivo_test_folder(NAME <name> LIBS <libs...> [ENV <VAR=value...>] [WRAPPER <cmd...>]
#                    [COMPUTE <files...>])
# Sources: every tests/*.cpp beside the calling CMakeLists.txt. COMPUTE names the test sources
# whose own loops do the heavy arithmetic (brute-force references, dense sampling): they are
# compiled with MIVO_TEST_COMPUTE_OPT instead of MIVO_TEST_OPT, in batches of their own.
function(mivo_test_folder)
  cmake_parse_arguments(T "" "NAME" "LIBS;ENV;WRAPPER;COMPUTE" ${ARGN})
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
  if(T_LIBS MATCHES "Qt6::")
    set(_pic _pic)
  else()
    set(_pic)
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
      set(_pch mivo_test_pch${_pic})
    else()
      set(_opt "${MIVO_TEST_COMPUTE_OPT}")
      set(_pch mivo_test_pch_compute${_pic})
    endif()
    if(_opt)
      # At -O1 GCC 12 takes the short-string buffer of an inlined std::string for an array
      # overrun (false reports on every string concatenation); the sanitizer build checks it.
      target_compile_options(${_t} PRIVATE ${_opt} -Wno-array-bounds)
    endif()
    if(MIVO_PCH)
      # Qt's targets compile with -fPIC: they take the header precompiled so.
      target_precompile_headers(${_t} REUSE_FROM ${_pch})
    endif()
  endforeach()
  add_test(NAME ${T_NAME} COMMAND ${T_WRAPPER} $<TARGET_FILE:${_exe}>)
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;${T_ENV}")
endfunction()

# The precompiled headers that the test executables reuse: GoogleTest and the standard headers
# most tests include, with the test sources' flags (with and without -fPIC, and with the
# flags of the COMPUTE sources). Their own programs are stubs.
if(MIVO_PCH)
  foreach(_pch mivo_test_pch mivo_test_pch_pic mivo_test_pch_compute mivo_test_pch_compute_pic)
    add_executable(${_pch} ${CMAKE_CURRENT_LIST_DIR}/pch_stub.cpp)
    set_target_properties(${_pch} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/pch)
    target_link_libraries(${_pch} PRIVATE GTest::gtest Threads::Threads)
    target_precompile_headers(${_pch} PRIVATE <gtest/gtest.h> <random> ${MIVO_STD_PCH})
    if(_pch MATCHES "_pic$")
      target_compile_options(${_pch} PRIVATE -fPIC)
    endif()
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
