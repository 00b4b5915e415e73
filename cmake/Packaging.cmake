# The Debian package: `cpack -G DEB` in the build folder makes vesk_VERSION_ARCH.deb from what
# `cmake --install` lays out under /usr (the program folder in /usr/lib/vesk, the programs
# linked from /usr/bin, the menu entry, the file types, the icons and the manual pages). The
# package's dependencies are computed from the programs' own libraries (dpkg-shlibdeps).
if(NOT (UNIX AND NOT APPLE))
    return()
endif()
set(VESK_PACKAGE_CONTACT "Vesk developers <vesk@example.org>" CACHE STRING
    "Maintainer of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vesk)
set(CPACK_PACKAGE_VERSION ${VESK_VERSION_MAIN})
set(CPACK_PACKAGE_VENDOR "Vesk")
set(CPACK_PACKAGE_CONTACT "${VESK_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Editor for the characters and data files of Neverwinter Nights")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Vesk opens the game's structure files (characters, blueprints, module information, "
    "areas, dialogues and the rest), loose or inside the game's packages, and edits a "
    "character on a skinned character sheet, any file in a tree editor, classes and levels "
    "with a wizard. Wayboard is its task pad; vesktool is its command line for modders.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The programs without their debugging symbols.
set(CPACK_STRIP_FILES ON)
# The menu entry and the file types take effect at once.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_SOURCE_DIR}/packaging/debian/postinst ${CMAKE_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Build leftovers and version-control files never go into the package.
set(CPACK_SOURCE_IGNORE_FILES "/build.*/;/\\\\.git/")
include(CPack)
