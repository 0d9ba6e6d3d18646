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
  add_test(NAME ${T_NAME} COMMAND ${T_WRAPPER} $<TARGET_FILE:${_exe}>)
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;${T_ENV}")
endfunction()
