# A CI run (CI=true) must have the sample files and the game tables beside the project: without
# them the tests that read them would only skip, and the run would pass untested.
# Arguments: -DSAMPLES=folder -DGAMEDATA=folder.
string(TOLOWER "$ENV{CI}" ci)
if(NOT ci MATCHES "^(true|1|yes)$")
    message("not a CI run: samples ${SAMPLES}")
    return()
endif()
foreach(folder ${SAMPLES} ${GAMEDATA})
    file(GLOB present ${folder}/*)
    if(NOT present)
        message(FATAL_ERROR "a CI run needs ${folder}, which is absent or empty")
    endif()
endforeach()
message("CI run: samples and game tables present")
