# Run by `cmake --install`: writes the menu entry with the installed program's full path and
# links bin/Vesk, bin/Wayboard and bin/vesktool to the programs in their folder. Set before: VESK_DESKTOP_IN,
# VESK_DESKTOP_OUT, VESK_PROGRAM_DIR_REL (the program folder below the prefix).
set(exec "${CMAKE_INSTALL_PREFIX}/bin/Vesk")
cmake_path(NORMAL_PATH exec)

# The entry's Exec key wants a path with blanks or quotes in double quotes, its \ " ` $
# escaped; TryExec takes the path as it is.
set(quoted "${exec}")
if(exec MATCHES "[ \t\"'\\\\$`]")
    string(REPLACE "\\" "\\\\" quoted "${quoted}")
    string(REPLACE "\"" "\\\"" quoted "${quoted}")
    string(REPLACE "`" "\\`" quoted "${quoted}")
    string(REPLACE "$" "\\$" quoted "${quoted}")
    set(quoted "\"${quoted}\"")
endif()
file(READ "${VESK_DESKTOP_IN}" entry)
string(REPLACE "Exec=@VESK_EXEC@" "Exec=${quoted}" entry "${entry}")
string(REPLACE "@VESK_EXEC@" "${exec}" entry "${entry}")
file(WRITE "${VESK_DESKTOP_OUT}" "${entry}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE
     FILES "${VESK_DESKTOP_OUT}")

file(MAKE_DIRECTORY "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin")
# The command-line tool and the task pad go on the path beside the program.
foreach(name IN ITEMS Vesk Wayboard vesktool)
    # A build without the task pad (no web engine) has no Wayboard to point at.
    if(NOT EXISTS "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${VESK_PROGRAM_DIR_REL}/${name}")
        continue()
    endif()
    file(RELATIVE_PATH link "${CMAKE_INSTALL_PREFIX}/bin"
         "${CMAKE_INSTALL_PREFIX}/${VESK_PROGRAM_DIR_REL}/${name}")
    message(STATUS "Installing: $ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/${name} -> ${link}")
    file(CREATE_LINK "${link}" "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/${name}" SYMBOLIC)
endforeach()
