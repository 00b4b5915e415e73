# `cmake --install` into a scratch prefix: the program folder, bin/Vesk, the menu entry, the
# file types and the icons land in their places; the entry is valid and the desktop's database
# knows the game's files by their names and by their first bytes. Needs desktop-file-utils,
# shared-mime-info, xdg-utils and gio for the last part; skipped when they are absent.
# -DBUILD=<build folder> -DWORK=<scratch folder>
file(REMOVE_RECURSE "${WORK}")
set(prefix "${WORK}/prefix")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${prefix}"
    RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()

foreach(file IN ITEMS lib/vesk/Vesk lib/vesk/vesktool lib/vesk/Wayboard lib/vesk/Wayboard.ini
        lib/vesk/Tasks/Home.html lib/vesk/Lists.vesk.xml lib/vesk/Skins/Default
        lib/vesk/Help/Manual.html lib/vesk/Icons/vesk-48.png share/applications/vesk.desktop
        share/mime/packages/vesk.xml share/man/man1/vesk.1 share/man/man1/vesktool.1
        share/bash-completion/completions/vesktool)
    if(NOT EXISTS "${prefix}/${file}")
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()
foreach(size IN ITEMS 16 24 32 48 64 128 256)
    if(NOT EXISTS "${prefix}/share/icons/hicolor/${size}x${size}/apps/vesk.png")
        message(FATAL_ERROR "no ${size}x${size} icon")
    endif()
endforeach()
foreach(name IN ITEMS Vesk Wayboard vesktool)
    if(NOT IS_SYMLINK "${prefix}/bin/${name}")
        message(FATAL_ERROR "bin/${name} is not a link")
    endif()
    file(READ_SYMLINK "${prefix}/bin/${name}" link)
    if(NOT link STREQUAL "../lib/vesk/${name}")
        message(FATAL_ERROR "bin/${name} points at ${link}")
    endif()
endforeach()
file(STRINGS "${prefix}/share/applications/vesk.desktop" exec REGEX "^Exec=")
if(NOT exec STREQUAL "Exec=${prefix}/bin/Vesk %f")
    message(FATAL_ERROR "the entry starts ${exec}")
endif()

find_program(VALIDATE desktop-file-validate)
find_program(UPDATE_MIME update-mime-database)
find_program(XDG_MIME xdg-mime)
find_program(GIO gio)
if(NOT VALIDATE OR NOT UPDATE_MIME OR NOT XDG_MIME OR NOT GIO)
    message(STATUS "layout checked; desktop tools absent, the rest is skipped")
    return()
endif()
execute_process(COMMAND "${VALIDATE}" "${prefix}/share/applications/vesk.desktop"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR out MATCHES "error")
    message(FATAL_ERROR "desktop-file-validate: ${out}")
endif()
execute_process(COMMAND "${UPDATE_MIME}" "${prefix}/share/mime" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "update-mime-database failed")
endif()

# Files made here: only their first bytes matter to the database.
set(files "${WORK}/files")
file(MAKE_DIRECTORY "${files}")
string(REPEAT "\t" 200 padding)
set(cases
    "pc.bic|BIC V3.2|application/x-nwn-character"
    "renamed.dat|BIC V3.2|application/x-nwn-character"
    "chicken.utc|UTC V3.2|application/x-nwn-blueprint"
    "module.ifo|IFO V3.2|application/x-nwn-gff"
    "talk.dlg|DLG V3.2|application/x-nwn-gff"
    "quest.mod|MOD V1.0|application/x-nwn-module"
    "game.sav|SAV V1.0|application/x-nwn-savegame"
    "look.hak|HAK V1.0|application/x-nwn-hak"
    "stuff.erf|ERF V1.0|application/x-nwn-erf"
    "mystery.bin|HAK V1.0|application/x-nwn-hak")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 name)
    list(GET parts 1 head)
    list(GET parts 2 expected)
    file(WRITE "${files}/${name}" "${head}${padding}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_CURRENT_DESKTOP=GNOME
            "XDG_DATA_HOME=${prefix}/share" "XDG_DATA_DIRS=/usr/local/share:/usr/share"
            "${XDG_MIME}" query filetype "${files}/${name}"
        OUTPUT_VARIABLE type ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT type STREQUAL expected)
        message(FATAL_ERROR "${name}: xdg-mime says \"${type}\", expected ${expected}")
    endif()
endforeach()
message(STATUS "installed layout, entry and file types checked")
