# Shared CMake helpers of the Tavolind build.

# Adds a subdirectory only when it has a CMakeLists.txt, so layers can be added one at a time.
function(tavolind_add_subdirectory_if_present dir)
  if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
    add_subdirectory(${dir})
  endif()
endfunction()

# Sanitizer builds: leaks that belong to Qt's own libraries are suppressed (tests/lsan.supp); under
# ThreadSanitizer the reports that Qt's way of starting processes causes (tests/tsan.supp).
if(TAVOLIND_SANITIZE)
  set(TAVOLIND_SANITIZER_TEST_ENV ";LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
elseif(CMAKE_CXX_FLAGS MATCHES "-fsanitize=thread")
  set(TAVOLIND_SANITIZER_TEST_ENV ";TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp")
endif()

# tavolind_add_gtest(NAME name SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s])
# One test executable = one ctest entry. Tests run in the Berlin time zone with a headless Qt. A folder may
# set TAVOLIND_DEFAULT_TEST_LABELS to label every test it adds (scripts/sanitize picks by label).
function(tavolind_add_gtest)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  find_package(GTest REQUIRED)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(TARGET tavolind_testkdf)
    target_link_libraries(${T_NAME} PRIVATE tavolind_testkdf)
  endif()
  target_compile_definitions(${T_NAME} PRIVATE
    TAVOLIND_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TAVOLIND_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "TZ=Europe/Berlin;QT_QPA_PLATFORM=offscreen${TAVOLIND_SANITIZER_TEST_ENV}"
    TIMEOUT ${T_TIMEOUT}
    LABELS "${T_LABELS};${TAVOLIND_DEFAULT_TEST_LABELS}")
endfunction()

# tavolind_add_qtest(NAME name SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s] [ENVIRONMENT ...] [PREFIX cmd ...])
# One QtTest executable = one ctest entry, for the layers with widgets. Runs on the offscreen platform in
# the Berlin time zone with a private XDG runtime/data folder per test (so no test sees a user's data);
# tests needing a real display or a session bus start Xvfb/dbus-run-session themselves.
function(tavolind_add_qtest)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT;PREFIX" ${ARGN})
  find_package(Qt6 REQUIRED COMPONENTS Test Widgets)
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} Qt6::Test Qt6::Widgets)
  if(TARGET tavolind_testkdf)
    target_link_libraries(${T_NAME} PRIVATE tavolind_testkdf)
  endif()
  target_compile_definitions(${T_NAME} PRIVATE
    TAVOLIND_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TAVOLIND_BINARY_DIR="${PROJECT_BINARY_DIR}"
    TAVOLIND_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}-output")
  # PREFIX runs the test through a wrapper, e.g. dbus-run-session -- for a private session bus.
  add_test(NAME ${T_NAME} COMMAND ${T_PREFIX} $<TARGET_FILE:${T_NAME}>)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(home "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}-home")
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "TZ=Europe/Berlin;QT_QPA_PLATFORM=offscreen;LANG=de_DE.UTF-8;XDG_DATA_HOME=${home}/data;XDG_CONFIG_HOME=${home}/config;XDG_RUNTIME_DIR=${home}/run${TAVOLIND_SANITIZER_TEST_ENV};${T_ENVIRONMENT}"
    TIMEOUT ${T_TIMEOUT}
    LABELS "${T_LABELS}")
  # The private runtime folder must exist with mode 0700 before the test starts.
  add_custom_command(TARGET ${T_NAME} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${home}/run ${home}/data ${home}/config
    COMMAND chmod 700 ${home}/run)
endfunction()
