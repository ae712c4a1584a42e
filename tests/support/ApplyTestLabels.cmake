# Runs inside ctest after the tests of one executable were discovered: asks the executable for the
# labels its sources give their tests and sets them on the matching ctest tests.
# Expects TEST_EXECUTABLE and TEST_LIST (the variable gtest_discover_tests fills with the names).
if(NOT EXISTS "${TEST_EXECUTABLE}")
    return()
endif()

execute_process(COMMAND "${TEST_EXECUTABLE}" --velor_list_labels
                OUTPUT_VARIABLE output RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
    message(WARNING "${TEST_EXECUTABLE} could not list its test labels (${result})")
    return()
endif()

string(REPLACE "\n" ";" lines "${output}")
foreach(name IN LISTS ${TEST_LIST})
    # "Instance/Suite.Test/Parameter" -> Suite, Test
    if(NOT name MATCHES "^([^./]*/)?([^./]+)\\.([^./]+)(/.*)?$")
        continue()
    endif()
    set(suite "${CMAKE_MATCH_2}")
    set(test "${CMAKE_MATCH_3}")
    set(labels)
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "^([^ ]+) ([^ ]+) (.+)$")
            continue()
        endif()
        if("${CMAKE_MATCH_1}" STREQUAL "${suite}" AND ("${CMAKE_MATCH_2}" STREQUAL "*" OR "${CMAKE_MATCH_2}" STREQUAL "${test}"))
            list(APPEND labels ${CMAKE_MATCH_3})
        endif()
    endforeach()
    if(labels)
        list(REMOVE_DUPLICATES labels)
        set_tests_properties("${name}" PROPERTIES LABELS "${labels}")
    endif()
endforeach()
