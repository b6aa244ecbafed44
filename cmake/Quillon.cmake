# Adds each immediate subfolder of DIR that has its own CMakeLists.txt, in name order.
function(quillon_add_subdirectories dir)
    file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR}/${dir}
         ${CMAKE_SOURCE_DIR}/${dir}/*)
    list(SORT children)
    foreach(child IN LISTS children)
        if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${dir}/${child}
           AND EXISTS ${CMAKE_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
            add_subdirectory(${CMAKE_SOURCE_DIR}/${dir}/${child} ${CMAKE_BINARY_DIR}/${dir}/${child})
        endif()
    endforeach()
endfunction()

# GoogleTest's closing summary when every test that ran was skipped and none failed (the failed
# list would follow the skipped one). CTest reports a test whose output matches as skipped, even
# with a non-zero exit code, so a bare "[  SKIPPED ]" could hide a failure.
set(QUILLON_GTEST_SKIPPED_REGEX
    "\\[  PASSED  \\] 0 tests\\.\n(\\[  SKIPPED \\] [^\n]*\n)+([^[]|$)")

# quillon_add_gtest(NAME SOURCES ... LIBS ... [LABELS ...] [ENVIRONMENT ...] [WHOLE] [TIMEOUT s])
# Builds a GoogleTest executable into build/tests. Each test case becomes one CTest test, unless
# WHOLE is given: then the executable is one CTest test (for suites that share an expensive peer).
function(quillon_add_gtest name)
    cmake_parse_arguments(T "WHOLE" "TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QUILLON_TEST_OUTPUT_DIRECTORY})
    if(TARGET quillon_wine_prefix)
        add_dependencies(${name} quillon_wine_prefix)
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    set(env QUILLON_BUILD_DIR=${CMAKE_BINARY_DIR} QUILLON_SOURCE_DIR=${CMAKE_SOURCE_DIR}
            ${QUILLON_TEST_ENVIRONMENT} ${T_ENVIRONMENT})
    if(T_WHOLE)
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}"
                             SKIP_REGULAR_EXPRESSION "${QUILLON_GTEST_SKIPPED_REGEX}")
        if(T_LABELS)
            set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
        endif()
    else()
        # Discovery writes PROPERTIES into a script in which a list value is flattened into
        # separate arguments, so the list-valued properties are set by a script of our own that
        # CTest reads after the discovered tests.
        gtest_discover_tests(${name} TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 60
                             TEST_LIST ${name}_TESTS PROPERTIES TIMEOUT ${T_TIMEOUT})
        set(properties_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
        file(WRITE ${properties_file}
             "foreach(test IN LISTS ${name}_TESTS)\n"
             "    set_tests_properties(\"\${test}\" PROPERTIES ENVIRONMENT \"${env}\")\n"
             "    set_tests_properties(\"\${test}\" PROPERTIES SKIP_REGULAR_EXPRESSION\n"
             "                         [=[${QUILLON_GTEST_SKIPPED_REGEX}]=])\n")
        if(T_LABELS)
            file(APPEND ${properties_file}
                 "    set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${T_LABELS}\")\n")
        endif()
        file(APPEND ${properties_file} "endforeach()\n")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties_file})
    endif()
endfunction()
