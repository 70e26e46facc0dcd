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

# ---- Build speed ----------------------------------------------------------------------------------
# Most files of ours include the same large Qt and standard headers; parsing them is half the time of a
# build. They are precompiled once, and every target that links Qt Widgets reuses them (Qt makes all of
# those position-independent code, so one set of flags fits them all). A file whose flags did not match
# would just parse the headers itself (GCC's -Winvalid-pch says when), so the result never depends on it.
option(CINEFOLD_PCH "Precompile the common Qt and standard headers" ON)
set(CINEFOLD_PCH_HEADERS
  <QString> <QByteArray> <QList> <QObject> <QFile> <QFileInfo> <QDir> <QImage> <QPainter> <QPixmap>
  <QWidget> <QApplication> <QPointer> <QTimer> <QElapsedTimer> <QEventLoop> <QProcess> <QDialog>
  <QPushButton> <QLabel> <QLineEdit> <QTemporaryDir>
  <memory> <vector> <algorithm> <functional> <atomic> <optional> <mutex> <thread> <chrono> <cstdint>
  <cstring>)

# The flags of the fuzz build's instrumented copies of our libraries (fuzz/CMakeLists.txt).
set(CINEFOLD_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined)

# Whether a target links Qt Widgets, itself or through the libraries it links.
function(cinefold_links_widgets target out)
  set(seen)
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    if(t STREQUAL "Qt6::Widgets")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    if(NOT TARGET ${t} OR t MATCHES "^(Qt6|PkgConfig|GTest|Threads)::")
      continue()
    endif()
    get_target_property(type ${t} TYPE)
    set(deps)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${t} LINK_LIBRARIES)
      if(direct)
        list(APPEND deps ${direct})
      endif()
    endif()
    get_target_property(interface ${t} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND deps ${interface})
    endif()
    foreach(d IN LISTS deps)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" d "${d}")
      list(APPEND todo ${d})
    endforeach()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

function(cinefold_targets_in dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    cinefold_targets_in(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Called once, after every folder has added its targets.
function(cinefold_share_pch)
  if(NOT CINEFOLD_PCH)
    return()
  endif()
  cinefold_targets_in(${PROJECT_SOURCE_DIR} targets)
  add_library(cf_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_host.cpp)
  target_link_libraries(cf_pch PRIVATE Qt6::Widgets)
  target_precompile_headers(cf_pch PRIVATE ${CINEFOLD_PCH_HEADERS})
  if(CINEFOLD_FUZZ)
    # The fuzz build compiles only the instrumented copies, all with the same flags.
    target_compile_options(cf_pch PRIVATE ${CINEFOLD_FUZZ_FLAGS})
  endif()
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    if(CINEFOLD_FUZZ AND NOT t MATCHES "_fuzz$")
      continue()
    endif()
    cinefold_links_widgets(${t} widgets)
    if(widgets)
      target_precompile_headers(${t} REUSE_FROM cf_pch)
      target_compile_options(${t} PRIVATE -Winvalid-pch)
    endif()
  endforeach()
endfunction()

# lld links the many test programs several times faster than the default linker.
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_LINK_OPTIONS -fuse-ld=lld)
check_cxx_source_compiles("int main() { return 0; }" CINEFOLD_HAS_LLD)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
if(CINEFOLD_HAS_LLD)
  add_link_options(-fuse-ld=lld)
endif()
