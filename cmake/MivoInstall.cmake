# The installation: `cmake --install <build> [--prefix P]`, and the Debian package that CPack
# makes of it (`cpack -G DEB` in the build folder).
#   P/lib/mivo/          the program folder, laid out as the build tree's bin/: the programs,
#                        fleetbank, pps/ (post-processors), formes/ (profile plug-ins), FontSyst/,
#                        lng/ (the updater's languages), the 3DM converter's script
#   P/share/Mivo/        the data folder as it ships (conf/, pp_config/, data/, NC_Programs/);
#                        an installed program works in the user's copy of it
#                        ($XDG_DATA_HOME/Mivo, see InstalledDataFolder in document/AppPaths.h)
#   P/bin/               links to the programs a user starts: mivo, quillo, telvo, helpnav
#   P/share/applications, mime/packages, thumbnailers, icons/hicolor: the desktop's files
# Called at the end of the top-level CMakeLists.txt with the programs mivo_programs holds.
include(GNUInstallDirs)
set(MIVO_INSTALL_PROGRAM_DIR lib/mivo)
set(MIVO_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/Mivo)
# Programs of the build that no installation holds: the build's own tools.
set(MIVO_BUILD_TOOLS hershey2fnc mivo-desktop-files)

function(mivo_install_programs)
  foreach(_t IN LISTS ARGN)
    get_target_property(_type ${_t} TYPE)
    if(_t IN_LIST MIVO_BUILD_TOOLS OR NOT _type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
      continue()
    endif()
    set(_dest ${MIVO_INSTALL_PROGRAM_DIR})
    set(_rpath "$ORIGIN")
    get_target_property(_out ${_t} LIBRARY_OUTPUT_DIRECTORY)
    if(NOT _type STREQUAL "EXECUTABLE" AND _out MATCHES "/bin/(pps|formes)$")
      set(_dest ${MIVO_INSTALL_PROGRAM_DIR}/${CMAKE_MATCH_1})
      set(_rpath "$ORIGIN/..")
    endif()
    set_target_properties(${_t} PROPERTIES INSTALL_RPATH "${_rpath}")
    install(TARGETS ${_t} RUNTIME DESTINATION ${_dest} LIBRARY DESTINATION ${_dest})
  endforeach()
endfunction()

# What the program folder holds beside the programs (made by the build into bin/).
install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/FontSyst ${CMAKE_BINARY_DIR}/bin/lng
        DESTINATION ${MIVO_INSTALL_PROGRAM_DIR} OPTIONAL)
install(FILES ${CMAKE_BINARY_DIR}/bin/mivo-3dm-read.js DESTINATION ${MIVO_INSTALL_PROGRAM_DIR} OPTIONAL)
install(FILES ${CMAKE_BINARY_DIR}/bin/pps/Nexolin.htm DESTINATION ${MIVO_INSTALL_PROGRAM_DIR}/pps OPTIONAL)

# The data folder as it ships: the configuration files, the tool and material databases, the
# post-processors' configurations, and the empty folders of documents and NC programs.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/usinages/app/conf DESTINATION ${MIVO_INSTALL_DATA_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/usinages/app/data/ DESTINATION ${MIVO_INSTALL_DATA_DIR})
install(DIRECTORY DESTINATION ${MIVO_INSTALL_DATA_DIR}/data)
install(DIRECTORY DESTINATION ${MIVO_INSTALL_DATA_DIR}/NC_Programs)

# The desktop: Mivo's and the sketcher's entries, types and thumbnailer written by the programs'
# own texts for the final prefix (mivo-desktop-files), Telvo's own files, the icons.
set(_icons ${CMAKE_SOURCE_DIR}/usinages/app/desktop/icons)
install(FILES ${_icons}/mivo.svg ${_icons}/quillo.svg ${_icons}/telvo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${_icons}/application-x-mivo-document.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes)
install(FILES ${CMAKE_SOURCE_DIR}/Telvo/desktop/telvo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/Telvo/desktop/telvo-nc-program.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(CODE "
  execute_process(COMMAND \"$<TARGET_FILE:mivo-desktop-files>\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\"
                          \"\${CMAKE_INSTALL_PREFIX}\" RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR \"mivo-desktop-files failed\")
  endif()")

# The programs a user starts, in the prefix's bin/ (relative links into the program folder,
# whose programs find their folder through their own path), and the 3DM converter's packages
# where scripts/install-deps puts them.
install(CODE "
  set(_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(MAKE_DIRECTORY \"\${_bin}\")
  foreach(_p mivo quillo telvo helpnav)
    file(CREATE_LINK \"../${MIVO_INSTALL_PROGRAM_DIR}/\${_p}\" \"\${_bin}/\${_p}\" SYMBOLIC)
  endforeach()
  file(CREATE_LINK \"${MIVO_NODE_MODULES}\"
       \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${MIVO_INSTALL_PROGRAM_DIR}/node_modules\" SYMBOLIC)")

# The Debian package: its dependencies are the run-time packages of scripts/install-deps
# (--runtime) and those of the libraries the programs link (dpkg-shlibdeps).
execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/install-deps --runtime
                OUTPUT_VARIABLE _runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REPLACE "\n" ", " _runtime "${_runtime}")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mivo)
set(CPACK_PACKAGE_VENDOR "KALDO")
set(CPACK_PACKAGE_VERSION 11.0.0)
set(CPACK_PACKAGE_CONTACT "KALDO <support@kaldo.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Workshop CAM suite: Mivo, its post-processors, Quillo, Telvo and their tools")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${_runtime}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS /usr/${MIVO_INSTALL_PROGRAM_DIR})
# The desktop's caches are rebuilt by the triggers of shared-mime-info, desktop-file-utils and
# the icon theme.
include(CPack)
