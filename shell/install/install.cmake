# What `cmake --install` puts under the prefix, and the Debian package that CPack makes of it
# (`make package`). Needs ICON_SIZES and the targets tessaril-editor and tessaril-state.

include(GNUInstallDirs)
set(TESSARIL_MAINTAINER "The Tessaril Save State Editor developers <developers@tessaril-editor.example.org>")
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/tessaril-editor)

# The files that carry the version or the release date are made from templates. The man page
# and the changelog are installed compressed, without a time stamp in the archive.
set(made ${CMAKE_BINARY_DIR}/install-files)
execute_process(COMMAND date -u -R -d "${TESSARIL_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE release_date_rfc5322 OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/org.example.tessaril_editor.metainfo.xml.in
               ${made}/org.example.tessaril_editor.metainfo.xml @ONLY)
foreach(file tessaril-editor.1 changelog)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${file}.in ${made}/${file} @ONLY)
  execute_process(COMMAND gzip -9nf ${made}/${file} COMMAND_ERROR_IS_FATAL ANY)
endforeach()

install(TARGETS tessaril-editor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/tessaril-editor.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/tessaril-editor-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME tessaril-editor.xml)
install(FILES ${made}/org.example.tessaril_editor.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/tessaril-editor.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN LISTS ICON_SIZES)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/tessaril-editor-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME tessaril-editor.png)
endforeach()
install(FILES ${made}/tessaril-editor.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${made}/changelog.gz DESTINATION ${doc_dir})
# tessaril-state, the command line over the same document, with its manual page and its bash
# completion of commands and names.
configure_file(${CMAKE_SOURCE_DIR}/cli/install/tessaril-state.1.in ${made}/tessaril-state.1 @ONLY)
execute_process(COMMAND gzip -9nf ${made}/tessaril-state.1 COMMAND_ERROR_IS_FATAL ANY)
install(TARGETS tessaril-state RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${made}/tessaril-state.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/cli/install/tessaril-state.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tessaril-state)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${doc_dir} RENAME copyright)
# Only the package carries the reasons for lintian's findings that stay.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME tessaril-editor COMPONENT package_only EXCLUDE_FROM_ALL)

# The package: its dependencies are the shared libraries that dpkg-shlibdeps finds the
# program linked with, and libzip, which the programs load when they first read a bsnes
# archive. The window's layout is measured in Liberation Sans; without it the
# editor still runs, in another font that cuts some captions short.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessaril-editor)
set(CPACK_PACKAGE_CONTACT "${TESSARIL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the party in emulator save states of Tessaril")
# The lines of the description stay within 72 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "A single-window editor for emulator save states made while playing the
role-playing game Tessaril: states of ZSNES; of snes9x (its slots, its
cores' states in RetroArch, snes9x2002 among them); of bsnes (its slot
archives, its cores in RetroArch) and the bsnes-mercury cores; of the
Mesen-S core and of Mesen2.
It edits the sixteen character records (name, level, HP and MP,
experience, statistics, battle commands, equipment), the party-wide values
(money, steps, play time, the values of a battle in progress) and grants
(items, spells, skill sets, the airship, rare items). It writes only the
bytes of those values back into the same file, in the state's own form,
and the first save of a file keeps the file as it stood in NAME.bak.
The program tessaril-state does the same from the command line: it dumps
a state's values as JSON, compares two states, sets values by name, and
copies a party from a state of one emulator into a state of another.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${LIBZIP_PACKAGE} (>= ${LIBZIP_VERSION})")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified package_only)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
