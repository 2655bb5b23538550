# The build output is laid out as an application bundle: the program and the
# engine libraries in Contents/MacOS, the device plug-in in a folder below it.
set(VESK_BUNDLE_DIR ${CMAKE_BINARY_DIR}/Velmora.app/Contents/MacOS)
set(VESK_PLUGIN_DIR ${VESK_BUNDLE_DIR}/VeskBackendAdapter)

# An engine shared library that lives beside the program.
function(vesk_engine_library target)
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${VESK_BUNDLE_DIR}
    INSTALL_RPATH "$ORIGIN"
    BUILD_WITH_INSTALL_RPATH OFF)
endfunction()

# A test executable registered with CTest, one per library or area. Tests include their own support headers by
# path ("tests/Bases/TempDir.h") and the code under test through the targets they link.
function(vesk_add_test target)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE ${T_LIBS} VeskTestSupport GTest::gtest GTest::gtest_main Threads::Threads)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 300)
endfunction()

# A test executable for the window program's Qt code: GoogleTest with a QApplication (tests/Client/QtTestMain.cpp).
# OPENGL runs it under a private Xvfb for widgets that paint with OpenGL; otherwise it uses Qt's offscreen platform.
# EMULATOR names a launcher that discovery and every test run through (a private service the tests need).
function(vesk_add_qt_test target)
  cmake_parse_arguments(T "OPENGL" "EMULATOR" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/Client/QtTestMain.cpp)
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  target_link_libraries(${target} PRIVATE ${T_LIBS} VeskTestSupport Qt5::Widgets Qt5::Test GTest::gtest
    Threads::Threads)
  if(T_OPENGL)
    # Discovery and every test run through the launcher, which also runs a test again when LeakSanitizer's tracer
    # crashed at its end.
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/run-gl-test)
    # The test main replaces two unwinder entry points for the OpenGL driver's JIT; they must be visible to it.
    set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
    target_compile_definitions(${target} PRIVATE VESK_QT_TEST_OPENGL)
  else()
    target_compile_definitions(${target} PRIVATE VESK_QT_TEST_OFFSCREEN)
    if(T_EMULATOR)
      set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${T_EMULATOR})
    endif()
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 300)
endfunction()
