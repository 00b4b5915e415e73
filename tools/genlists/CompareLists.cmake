# Runs the generator into a scratch file and compares it with the committed lists file.
execute_process(COMMAND ${GENLISTS} ${GAMEDATA} ${OUTPUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "genlists failed (${rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${EXPECTED} RESULT_VARIABLE diff)
if(NOT diff EQUAL 0)
    message(FATAL_ERROR "${EXPECTED} is not what genlists makes of ${GAMEDATA}; "
                        "run the genlists_update target")
endif()
