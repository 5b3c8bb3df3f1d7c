# What an install holds beyond the targets' own files (each folder installs those): the luma maps
# the program draws, the manual, the manual page; and the Debian package made of the whole install
# (cpack -G DEB, './build.sh deb'), which installs below /usr.

# Kdenlive's luma maps, drawn by the program when installing.
install(CODE "set(GLINT_PROGRAM \"$<TARGET_FILE:glintweave>\")
  set(GLINT_LUMA_CACHE \"${CMAKE_BINARY_DIR}/lumas\")
  set(GLINT_LUMA_DESTINATION \"${CMAKE_INSTALL_DATADIR}/kdenlive/lumas\")" COMPONENT lumas)
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/GlintInstallLumas.cmake COMPONENT lumas)

# The manual page and the package's changelog compressed as Debian keeps them: no name or time in
# the gzip header, so that the same sources give the same package.
set(theCompressed)
foreach(theFile glintweave.1 changelog)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/${theFile}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/packaging/${theFile} > ${CMAKE_BINARY_DIR}/packaging/${theFile}.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/${theFile})
  list(APPEND theCompressed ${CMAKE_BINARY_DIR}/packaging/${theFile}.gz)
endforeach()
add_custom_target(GlintweavePackaging ALL DEPENDS ${theCompressed})
install(FILES ${CMAKE_BINARY_DIR}/packaging/glintweave.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The manual's own copy stays in the bundle, where the dialog's Help button opens it. The documents
# go where Debian keeps a package's, named for the package (GNUInstallDirs's DOCDIR has the project's
# capital).
install(FILES ${CMAKE_BINARY_DIR}/Glintweave.bundle/Contents/Resources/manual.pdf
              ${PROJECT_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/glintweave)

# A new version gets its changelog entry.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog theLatest LIMIT_COUNT 1)
if(NOT theLatest MATCHES "^glintweave \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog's latest entry is not for version ${PROJECT_VERSION}: ${theLatest}")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME glintweave)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Glintweave developers <developers@glintweave.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "random-pixel dissolve transition for video editors")
# Lines as the control file shows them: CPack does not wrap.
set(CPACK_PACKAGE_DESCRIPTION [[
Glintweave dissolves one picture into another pixel by pixel: every pixel
gets its own random moment within the transition and then switches from the
old picture to the new one, so that the picture sparkles from one state into
the other. It comes as Out (into a fill colour), In (from a fill colour) and
Cross (from one clip into the next).

This package holds the glintweave program, which renders and plays the
transition between clips with FFmpeg and sets it in its dialog, with its
plug-in bundle; a frei0r mixer with two compositions for Kdenlive and melt;
luma maps for Kdenlive's Luma composition; and an OBS Studio module with two
scene transitions.]])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The dialog's Help button opens the manual with xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "kdenlive, melt, obs-studio")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
