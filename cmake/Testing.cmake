# How every test folder registers its tests with CTest.
#
#   velquin_add_test(<name>
#       SOURCES <file>...                 a GoogleTest program <name> built from these files
#     | COMMAND <program> [<arg>...]      or a program or script that exists already (<name> is
#                                         then the test's name)
#     LABEL <label>                       filter, e2e, core, install, windows, cli
#     [LIBRARIES <target>...]             linked privately; velquin_flags always is
#     [TIMEOUT <seconds>]                 per CTest entry; 60 unless given
#     [QT]                                real widgets on Qt's offscreen platform; screenshots go
#                                         to <build>/screenshots (VELQUIN_SCREENSHOT_DIR)
#     [WEB_VIEW]                          a Qt WebEngine view runs (implies QT)
#     [ENVIRONMENT <VAR=value>...]
#     [SKIP_RETURN_CODE <code>]           the exit status that means "skipped"
#     [GROUPS <test name>=<gtest filter>...])
#
# A GoogleTest program's cases are discovered one CTest entry each, unless GROUPS lists entries
# of their own: one entry per filter, for slow suites that ctest -j should run side by side.
# Every entry runs with the project's leak-check suppressions (cmake/lsan.supp) in sanitizer
# builds. The program's own compile definitions, dependencies and extra properties are added
# after the call with the usual target_* commands.
#
# The tests give the app's programs folders of their own through its test switches
# (VELQUIN_TEST_ROOT and the staging override). Run in a build without them (VELQUIN_TEST_SWITCHES
# off, as in the release preset), those programs would place files in the machine's own
# /etc/velquin and home folder: there every entry requires the fixture below, which fails and
# says why, so CTest runs none of them.
if(VELQUIN_TEST_SWITCHES)
  add_test(NAME tests.test_switches COMMAND ${CMAKE_COMMAND} -E true)
else()
  add_test(NAME tests.test_switches
           COMMAND ${CMAKE_COMMAND} -E echo "this build does not honour the test switches (VELQUIN_TEST_SWITCHES=OFF): its tests would write to the machine's own folders; run them in the dev preset")
  set_tests_properties(tests.test_switches PROPERTIES WILL_FAIL TRUE)
endif()
set_tests_properties(tests.test_switches PROPERTIES FIXTURES_SETUP velquin_test_switches)
function(velquin_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 T "QT;WEB_VIEW" "LABEL;TIMEOUT;SKIP_RETURN_CODE"
                        "SOURCES;COMMAND;LIBRARIES;ENVIRONMENT;GROUPS")
  if(T_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "velquin_add_test(${name}): unknown arguments ${T_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT T_LABEL)
    message(FATAL_ERROR "velquin_add_test(${name}): LABEL is required")
  endif()
  if((T_SOURCES AND T_COMMAND) OR (NOT T_SOURCES AND NOT T_COMMAND))
    message(FATAL_ERROR "velquin_add_test(${name}): give either SOURCES or COMMAND")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 60)
  endif()

  set(environment "")
  set(suppressions ${PROJECT_SOURCE_DIR}/cmake/lsan.supp)
  if(T_WEB_VIEW AND Qt6Core_VERSION VERSION_GREATER_EQUAL 6.8)
    # Qt 6.8's leak on the offscreen platform (cmake/lsan-qt6.8-web-view.supp): the two lists
    # in one file, as LeakSanitizer reads one.
    set(suppressions ${CMAKE_BINARY_DIR}/lsan-web-view.supp)
    file(READ ${PROJECT_SOURCE_DIR}/cmake/lsan.supp plain)
    file(READ ${PROJECT_SOURCE_DIR}/cmake/lsan-qt6.8-web-view.supp web_view)
    file(CONFIGURE OUTPUT ${suppressions} CONTENT "${plain}${web_view}" @ONLY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/cmake/lsan.supp ${PROJECT_SOURCE_DIR}/cmake/lsan-qt6.8-web-view.supp)
  endif()
  if(VELQUIN_SANITIZE)
    list(APPEND environment "LSAN_OPTIONS=suppressions=${suppressions}:print_suppressions=0")
  endif()
  if(T_QT OR T_WEB_VIEW)
    list(APPEND environment "QT_QPA_PLATFORM=offscreen"
                            "VELQUIN_SCREENSHOT_DIR=${CMAKE_BINARY_DIR}/screenshots")
  endif()
  if(T_WEB_VIEW)
    # Chromium's sandbox needs privileges a test run does not have. Chromium inside Qt WebEngine
    # is not built with the sanitizer and frees some objects with a sized delete of another
    # type; that one check is off where a web view runs.
    list(APPEND environment "QTWEBENGINE_DISABLE_SANDBOX=1")
    if(VELQUIN_SANITIZE)
      list(APPEND environment
        "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:new_delete_type_mismatch=0")
    endif()
  endif()
  list(APPEND environment ${T_ENVIRONMENT})

  set(properties LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT} FIXTURES_REQUIRED velquin_test_switches)
  if(DEFINED T_SKIP_RETURN_CODE)
    list(APPEND properties SKIP_RETURN_CODE ${T_SKIP_RETURN_CODE})
  endif()

  if(T_COMMAND)
    add_test(NAME ${name} COMMAND ${T_COMMAND})
    set_tests_properties(${name} PROPERTIES ${properties} ENVIRONMENT "${environment}")
    return()
  endif()

  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE velquin_flags ${T_LIBRARIES})

  if(T_GROUPS)
    foreach(group IN LISTS T_GROUPS)
      string(FIND "${group}" "=" split)
      if(split LESS 1)
        message(FATAL_ERROR "velquin_add_test(${name}): GROUPS entry '${group}' is not NAME=FILTER")
      endif()
      string(SUBSTRING "${group}" 0 ${split} test)
      math(EXPR split "${split} + 1")
      string(SUBSTRING "${group}" ${split} -1 filter)
      add_test(NAME ${test} COMMAND ${name} --gtest_filter=${filter})
      set_tests_properties(${test} PROPERTIES ${properties} ENVIRONMENT "${environment}")
    endforeach()
    return()
  endif()

  # gtest_discover_tests flattens list-valued properties, so the environment is put in front of
  # the program's command line instead (discovery runs the same way). It honours the target's
  # CROSSCOMPILING_EMULATOR for that, here simply env(1).
  if(environment)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "env;${environment}")
  endif()
  gtest_discover_tests(${name} PROPERTIES ${properties} DISCOVERY_TIMEOUT 60)
endfunction()
