# A CI run without the sample files fails, outside CI it skips: the skip of a GoogleTest
# program (SkipsForSamples, which carries SamplesInCI.cpp) and the check of the folders
# (SamplesInCI.cmake). Arguments: -DPROGRAM=... -DCHECK=SamplesInCI.cmake -DWORK=folder.
function(expect what result want output pattern)
    if(want STREQUAL "fails" AND result EQUAL 0)
        message(FATAL_ERROR "${what}: passed\n${output}")
    elseif(want STREQUAL "passes" AND NOT result EQUAL 0)
        message(FATAL_ERROR "${what}: failed\n${output}")
    endif()
    if(NOT output MATCHES "${pattern}")
        message(FATAL_ERROR "${what}: no \"${pattern}\" in\n${output}")
    endif()
endfunction()

execute_process(COMMAND ${CMAKE_COMMAND} -E env CI=true ${PROGRAM}
    RESULT_VARIABLE r OUTPUT_VARIABLE out ERROR_VARIABLE out)
expect("a skip for absent samples in CI" "${r}" fails "${out}" "a CI run needs the files")
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=CI ${PROGRAM}
    RESULT_VARIABLE r OUTPUT_VARIABLE out ERROR_VARIABLE out)
expect("a skip for absent samples outside CI" "${r}" passes "${out}" "\\[  SKIPPED \\]")

file(MAKE_DIRECTORY ${WORK}/present)
file(WRITE ${WORK}/present/a.bic "x")
foreach(case "true;${WORK}/none;fails;a CI run needs"
             "true;${WORK}/present;passes;present"
             "no;${WORK}/none;passes;not a CI run")
    list(GET case 0 ci)
    list(GET case 1 folder)
    list(GET case 2 want)
    list(GET case 3 pattern)
    if(ci STREQUAL "true")
        set(env CI=${ci})
    else()
        set(env --unset=CI)
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} ${CMAKE_COMMAND} -DSAMPLES=${folder}
                            -DGAMEDATA=${folder} -P ${CHECK}
        RESULT_VARIABLE r OUTPUT_VARIABLE out ERROR_VARIABLE out)
    expect("the folder check, CI '${ci}', ${folder}" "${r}" ${want} "${out}" "${pattern}")
endforeach()
