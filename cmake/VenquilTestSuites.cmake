# One CTest entry per GoogleTest suite: `<Suite>` runs `<binary> --gtest_filter=<Suite>.*`.
#
# Starting a test binary costs about a tenth of a second (loading, Qt application object), as much as a typical
# test itself; running a suite's tests in one process saves most of that. A failing entry prints the GoogleTest
# output, which names every failed test. The suites are listed when CTest runs (like gtest_discover_tests'
# PRE_TEST mode), so the build does not wait for it.

# venquil_add_test_suites(<target> ENVIRONMENT <var=value>... [SUITE_ENVIRONMENT <Suite>=<var=value>...]
#                         [SUITE_COST <Suite>=<seconds>...] [SUITE_PROCESSORS <Suite>=<cores>...])
# SUITE_ENVIRONMENT adds a variable to one suite's entry only. SUITE_COST gives a suite's usual seconds, so that
# CTest starts the long entries first even where it has no timings of an earlier run (a fresh clone).
# SUITE_PROCESSORS gives the cores a suite keeps busy (CTest's PROCESSORS), so that `ctest -j` runs fewer
# others beside it.
function(venquil_add_test_suites target)
    cmake_parse_arguments(_vts "" "" "ENVIRONMENT;SUITE_ENVIRONMENT;SUITE_COST;SUITE_PROCESSORS" ${ARGN})
    set(_script "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
    file(GENERATE OUTPUT "${_script}" CONTENT
"include(\"${CMAKE_CURRENT_FUNCTION_LIST_DIR}/VenquilTestSuites.cmake\")
venquil_register_test_suites(${target} \"$<TARGET_FILE:${target}>\" \"${_vts_ENVIRONMENT}\" \"${_vts_SUITE_ENVIRONMENT}\"
                             \"${_vts_SUITE_COST}\" \"${_vts_SUITE_PROCESSORS}\")
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_script}")
endfunction()

# Sets the test property of the suite's entry to its value in `entries` (<Suite>=<value>...), if it has one.
function(_venquil_suite_property suite property entries)
    foreach(_entry IN LISTS entries)
        if(_entry MATCHES "^([^=]+)=(.+)$" AND CMAKE_MATCH_1 STREQUAL suite)
            set_tests_properties("${suite}" PROPERTIES ${property} "${CMAKE_MATCH_2}")
        endif()
    endforeach()
endfunction()

# Runs in CTest: lists the binary's tests and adds one entry per suite.
function(venquil_register_test_suites target binary environment suite_environment suite_cost suite_processors)
    if(NOT EXISTS "${binary}")
        add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
        return()
    endif()
    # The test main sets the time zone and the offscreen platform itself.
    execute_process(COMMAND "${binary}" --gtest_list_tests
                    OUTPUT_VARIABLE _listing ERROR_VARIABLE _errors RESULT_VARIABLE _result TIMEOUT 60)
    if(NOT _result EQUAL 0)
        message(FATAL_ERROR "${binary} --gtest_list_tests failed (${_result}):\n${_listing}\n${_errors}")
    endif()
    string(REPLACE ";" "\\;" _listing "${_listing}")
    string(REPLACE "\n" ";" _lines "${_listing}")
    set(_suite "")
    set(_suites "")
    foreach(_line IN LISTS _lines)
        if(_line MATCHES "^([^ #][^ ]*)\\.")
            # "Suite." or "Prefix/Suite/0.  # TypeParam = ..."
            set(_suite "${CMAKE_MATCH_1}")
            list(APPEND _suites "${_suite}")
            set(_enabled_${_suite} FALSE)
        elseif(_suite AND _line MATCHES "^  ([^ ]+)")
            if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_" AND NOT _suite MATCHES "^DISABLED_|/DISABLED_")
                set(_enabled_${_suite} TRUE)
            endif()
        endif()
    endforeach()
    foreach(_suite IN LISTS _suites)
        add_test("${_suite}" "${binary}" "--gtest_filter=${_suite}.*")
        set(_environment "${environment}")
        foreach(_entry IN LISTS suite_environment)
            if(_entry MATCHES "^([^=]+)=(.+)$" AND CMAKE_MATCH_1 STREQUAL _suite)
                list(APPEND _environment "${CMAKE_MATCH_2}")
            endif()
        endforeach()
        set_tests_properties("${_suite}" PROPERTIES ENVIRONMENT "${_environment}")
        _venquil_suite_property("${_suite}" COST "${suite_cost}")
        _venquil_suite_property("${_suite}" PROCESSORS "${suite_processors}")
        if(_suite MATCHES "BrowserTest$")
            # A real browser's pages and clocks: on two cores a suite of them takes past the common bound.
            set_tests_properties("${_suite}" PROPERTIES TIMEOUT 360)
        endif()
        if(NOT _enabled_${_suite})
            # Only disabled tests (helpers that other tests start as a child process): listed, not run.
            set_tests_properties("${_suite}" PROPERTIES DISABLED TRUE)
        endif()
    endforeach()
endfunction()
