# `cpack -G DEB` in the build folder: the package holds the programs under /usr/lib/vesk with
# /usr/bin links, the program's data, the menu entry, the file types, the icons and the manual
# pages; its Depends are computed (the Qt 6 and libjpeg packages); its post-install updates the
# desktop's databases; and the programs start from an unpacked copy.
# -DBUILD=<build folder> -DWORK=<scratch folder> -DCPACK=<cpack> -DVERSION=<a.b.c.d>
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
find_program(DPKG_DEB dpkg-deb)
find_program(SHLIBDEPS dpkg-shlibdeps)
if(NOT DPKG_DEB OR NOT SHLIBDEPS)
    message(STATUS "dpkg-deb or dpkg-shlibdeps absent (package dpkg-dev): skipped")
    return()
endif()
execute_process(COMMAND "${CPACK}" -G DEB -B "${WORK}" WORKING_DIRECTORY "${BUILD}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cpack failed: ${out}")
endif()
file(GLOB debs "${WORK}/vesk_${VERSION}_*.deb")
list(LENGTH debs count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one vesk_${VERSION}_ARCH.deb in ${WORK}, found: ${debs}")
endif()
list(GET debs 0 deb)

execute_process(COMMAND "${DPKG_DEB}" -c "${deb}" OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -c failed")
endif()
foreach(entry IN ITEMS "./usr/lib/vesk/Vesk" "./usr/lib/vesk/Wayboard" "./usr/lib/vesk/vesktool"
        "./usr/lib/vesk/Lists.vesk.xml" "./usr/lib/vesk/Wayboard.ini"
        "./usr/lib/vesk/Help/Manual.html" "./usr/lib/vesk/Skins/Default/"
        "./usr/lib/vesk/Tasks/Home.html" "./usr/share/applications/vesk.desktop"
        "./usr/share/mime/packages/vesk.xml" "./usr/share/icons/hicolor/48x48/apps/vesk.png"
        "./usr/share/man/man1/vesk.1" "./usr/share/man/man1/vesktool.1"
        "./usr/share/bash-completion/completions/vesktool"
        "./usr/bin/Vesk -> ../lib/vesk/Vesk" "./usr/bin/Wayboard -> ../lib/vesk/Wayboard"
        "./usr/bin/vesktool -> ../lib/vesk/vesktool")
    string(FIND "${listing}" " ${entry}\n" at)
    if(at EQUAL -1)
        string(FIND "${listing}" " ${entry}" at)
    endif()
    if(at EQUAL -1)
        message(FATAL_ERROR "not in the package: ${entry}")
    endif()
endforeach()
# Nothing of the build or the tests.
if(listing MATCHES "test_|CMakeFiles|\\.a\n|bench_")
    message(FATAL_ERROR "build leftovers in the package:\n${listing}")
endif()

execute_process(COMMAND "${DPKG_DEB}" -f "${deb}" Package Version Depends
    OUTPUT_VARIABLE fields)
foreach(want IN ITEMS "Package: vesk" "Version: ${VERSION}" "libqt6widgets6" "libqt6core6"
        "libjpeg62-turbo" "libqt6webenginewidgets6")
    string(FIND "${fields}" "${want}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the control fields lack ${want}:\n${fields}")
    endif()
endforeach()
execute_process(COMMAND "${DPKG_DEB}" --ctrl-tarfile "${deb}" OUTPUT_FILE "${WORK}/control.tar")
file(ARCHIVE_EXTRACT INPUT "${WORK}/control.tar" DESTINATION "${WORK}/control")
file(READ "${WORK}/control/postinst" postinst)
foreach(want IN ITEMS update-mime-database update-desktop-database)
    string(FIND "${postinst}" "${want}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the post-install does not run ${want}")
    endif()
endforeach()

# An unpacked copy: its programs run from their /usr/bin links.
execute_process(COMMAND "${DPKG_DEB}" -x "${deb}" "${WORK}/root" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -x failed")
endif()
set(root "${WORK}/root")
execute_process(COMMAND "${root}/usr/bin/vesktool" --version OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "vesktool ${VERSION}\n")
    message(FATAL_ERROR "vesktool --version: ${rc} ${out}")
endif()
execute_process(COMMAND "${root}/usr/bin/Vesk" --version OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "Vesk ${VERSION}\n")
    message(FATAL_ERROR "Vesk --version: ${rc} ${out}")
endif()
# Vesk itself starts, finds its skins and lists in the unpacked folder and stays up until it
# is stopped (timeout's 124); a failed start ends at once with 1.
find_program(TIMEOUT timeout)
if(TIMEOUT)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            "XDG_CONFIG_HOME=${WORK}/config" "XDG_STATE_HOME=${WORK}/state"
            "${TIMEOUT}" 4 "${root}/usr/bin/Vesk"
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 124)
        message(FATAL_ERROR "Vesk from the package did not start: ${rc} ${out}")
    endif()
endif()
message(STATUS "package checked: ${deb}")
