# VESK_WERROR: off by default, so a user's or packager's build never stops on a new warning;
# on, the core libraries fail on any warning. Configures the project twice (no programs, no
# tests) and reads what the compiler would be told for one core file.
# -DSOURCE=<project folder> -DWORK=<scratch folder> -DGENERATOR=<generator>
file(REMOVE_RECURSE "${WORK}")
foreach(setting IN ITEMS default ON OFF)
    set(options -DVESK_GUI=OFF -DVESK_TESTS=OFF -DVESK_BENCH=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)
    if(NOT setting STREQUAL "default")
        list(APPEND options -DVESK_WERROR=${setting})
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${WORK}/${setting}" -G "${GENERATOR}"
            ${options}
        RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "configure (${setting}) failed: ${err}")
    endif()
    file(READ "${WORK}/${setting}/compile_commands.json" commands)
    string(REGEX MATCH "[^\n]*Class_NwnData_Load\\.cpp\\.o[^\n]*" line "${commands}")
    if(NOT line)
        message(FATAL_ERROR "no compile command for the loader (${setting})")
    endif()
    string(FIND "${line}" "-Werror" at)
    if(setting STREQUAL "ON" AND at EQUAL -1)
        message(FATAL_ERROR "VESK_WERROR=ON does not make warnings errors: ${line}")
    endif()
    if(NOT setting STREQUAL "ON" AND NOT at EQUAL -1)
        message(FATAL_ERROR "warnings are errors with VESK_WERROR ${setting}: ${line}")
    endif()
    string(FIND "${line}" "-Wconversion" conversion)
    if(conversion EQUAL -1)
        message(FATAL_ERROR "the core's own warnings are missing (${setting}): ${line}")
    endif()
endforeach()
