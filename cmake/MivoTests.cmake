# One GoogleTest executable per tests/ folder, registered as one CTest test.
#   mivo_test_folder(NAME <name> LIBS <libs...> [ENV <VAR=value...>] [WRAPPER <cmd...>])
# Sources: every tests/*.cpp beside the calling CMakeLists.txt.
function(mivo_test_folder)
  cmake_parse_arguments(T "" "NAME" "LIBS;ENV;WRAPPER" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  # Classes created only by name must stay linked: tests take Mivo's code whole.
  list(TRANSFORM T_LIBS REPLACE "^usinages_core$" "usinages_core_whole")
  set(_exe ${T_NAME}_tests)
  add_executable(${_exe} ${_srcs})
  set_target_properties(${_exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${MIVO_TEST_OUTPUT_DIRECTORY})
  target_link_libraries(${_exe} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gtest Threads::Threads)
  target_compile_definitions(${_exe} PRIVATE
    MIVO_TESTDATA_DIR="${MIVO_TESTDATA_DIR}"
    MIVO_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests"
    MIVO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(MIVO_UNITY_TESTS)
    set_target_properties(${_exe} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                          UNITY_BUILD_BATCH_SIZE ${MIVO_UNITY_BATCH_SIZE})
    # A fixture from an anonymous namespace is no longer in the main file of its batch.
    target_compile_options(${_exe} PRIVATE -Wno-subobject-linkage)
  endif()
  if(MIVO_TEST_OPT)
    # At -O1 GCC 12 takes the short-string buffer of an inlined std::string for an array
    # overrun (false reports on every string concatenation); the sanitizer build checks it.
    target_compile_options(${_exe} PRIVATE ${MIVO_TEST_OPT} -Wno-array-bounds)
  endif()
  if(MIVO_PCH)
    # Qt's targets compile with -fPIC: they take the header precompiled so.
    if(T_LIBS MATCHES "Qt6::")
      target_precompile_headers(${_exe} REUSE_FROM mivo_test_pch_pic)
    else()
      target_precompile_headers(${_exe} REUSE_FROM mivo_test_pch)
    endif()
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_WRAPPER} $<TARGET_FILE:${_exe}>)
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;${T_ENV}")
endfunction()

# The precompiled header that every test executable reuses: GoogleTest and the standard
# headers most tests include. Its own program is a stub built with the tests' flags.
if(MIVO_PCH)
  foreach(_pch mivo_test_pch mivo_test_pch_pic)
    add_executable(${_pch} ${CMAKE_CURRENT_LIST_DIR}/pch_stub.cpp)
    set_target_properties(${_pch} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/pch)
    target_link_libraries(${_pch} PRIVATE GTest::gtest Threads::Threads)
    target_precompile_headers(${_pch} PRIVATE <gtest/gtest.h> <random> ${MIVO_STD_PCH})
  endforeach()
  target_compile_options(mivo_test_pch_pic PRIVATE -fPIC)
  if(MIVO_TEST_OPT)
    target_compile_options(mivo_test_pch PRIVATE ${MIVO_TEST_OPT})
    target_compile_options(mivo_test_pch_pic PRIVATE ${MIVO_TEST_OPT})
  endif()
endif()
