# Helpers shared by every folder of the build.

# The runnable program folder: the program, its companions, skin, profiles and help.
set(CINEFOLD_STAGE_DIR ${CMAKE_BINARY_DIR}/cinefold)
file(MAKE_DIRECTORY ${CINEFOLD_STAGE_DIR})

# Tests get a private runtime directory, as Qt requires mode 0700.
set(CINEFOLD_TEST_RUNTIME_DIR ${CMAKE_BINARY_DIR}/test-runtime)
file(MAKE_DIRECTORY ${CINEFOLD_TEST_RUNTIME_DIR})
file(CHMOD ${CINEFOLD_TEST_RUNTIME_DIR} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# cinefold_stage(target [NAME file-name]): put a program or shared library into the program folder.
function(cinefold_stage target)
  cmake_parse_arguments(ARG "" "NAME" "" ${ARGN})
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CINEFOLD_STAGE_DIR}
    LIBRARY_OUTPUT_DIRECTORY ${CINEFOLD_STAGE_DIR})
  if(ARG_NAME)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${ARG_NAME} PREFIX "" SUFFIX "")
  endif()
endfunction()

# cinefold_test(name SOURCES ... LIBS ... [QT] [TIMEOUT s]): one test program, one ctest entry.
# Without QT the test uses GoogleTest's main; with QT it is a Qt Test program (QTEST_MAIN).
function(cinefold_test name)
  cmake_parse_arguments(ARG "QT" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT CINEFOLD_TESTS)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE Qt6::Test)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${CINEFOLD_TEST_RUNTIME_DIR};QTEST_FUNCTION_TIMEOUT=120000;CINEFOLD_STAGE_DIR=${CINEFOLD_STAGE_DIR};CINEFOLD_SOURCE_DIR=${PROJECT_SOURCE_DIR};${ARG_ENV}")
endfunction()
