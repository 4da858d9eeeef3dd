# The install rule and the release packages. Everything shipped comes from
# the sources at build time: the program, the operator's guide (made from
# docs/guide.md by guide.cmake) and the guide's example export (docs/exemple.csv,
# which the end-to-end tests compare byte for byte with the program's own)
# with its workbook (docs/exemple.xlsx, whose cells the package test compares
# with the program's own).
#   cmake --install build --prefix DIR   DIR/bin/comptage, DIR/share/doc/comptage/
#   cpack -G DEB   (native)              comptage_<version>_amd64.deb
#   cpack -G ZIP   (Windows builds)      comptage-<version>-win32.zip, -win64.zip

include(GNUInstallDirs)

if(WIN32)
  # Unzipped, the folder holds the program and its two documents side by side.
  set(comptage_bin .)
  set(comptage_doc .)
  set(comptage_guide LISEZMOI.txt)
  set(comptage_guide_windows ON)
else()
  set(comptage_bin ${CMAKE_INSTALL_BINDIR})
  set(comptage_doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/comptage)
  set(comptage_guide LISEZMOI)
  set(comptage_guide_windows OFF)
endif()

set(guide ${CMAKE_BINARY_DIR}/${comptage_guide})
add_custom_command(
  OUTPUT ${guide}
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/docs/guide.md
          -DSORTIE=${guide} -DWINDOWS=${comptage_guide_windows}
          -P ${CMAKE_SOURCE_DIR}/cmake/guide.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/guide.md ${CMAKE_SOURCE_DIR}/cmake/guide.cmake
  COMMENT "Writing the operator's guide ${comptage_guide}")
set(documents ${guide})

if(NOT WIN32)
  # What a Debian package needs beside its files: the copyright, the
  # changelog compressed as dpkg expects (gzip -9n), and a manual page.
  find_program(GZIP gzip REQUIRED)
  set(changelog ${CMAKE_BINARY_DIR}/changelog.gz)
  add_custom_command(
    OUTPUT ${changelog}
    COMMAND ${GZIP} -9nc ${CMAKE_SOURCE_DIR}/docs/changelog > ${changelog}
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/changelog)
  set(manuel ${CMAKE_BINARY_DIR}/comptage.1.gz)
  add_custom_command(
    OUTPUT ${manuel}
    COMMAND ${GZIP} -9nc ${CMAKE_SOURCE_DIR}/docs/comptage.1 > ${manuel}
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/comptage.1)
  list(APPEND documents ${changelog} ${manuel})
endif()
add_custom_target(documents ALL DEPENDS ${documents})

install(TARGETS comptage RUNTIME DESTINATION ${comptage_bin})
install(FILES ${guide} docs/exemple.csv docs/exemple.xlsx
        DESTINATION ${comptage_doc})
if(NOT WIN32)
  install(FILES docs/copyright DESTINATION ${comptage_doc})
  install(FILES ${changelog} DESTINATION ${comptage_doc}
          RENAME changelog.gz)
  install(FILES ${manuel} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_PACKAGE_NAME comptage)
set(CPACK_PACKAGE_VENDOR "Les developpeurs de comptage")
set(CPACK_PACKAGE_CONTACT "Les developpeurs de comptage <comptage@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "cell counts at the poles of eggs, exported for a French spreadsheet")
set(CPACK_PACKAGE_DESCRIPTION
    "comptage leads a console dialogue in French in which an operator types,
for each egg seen under the microscope, its developmental stage and the cells
counted at its anterior (AV) and posterior (AR) poles. It keeps up to 100
records, prints them back and writes a tab-separated file that a French
edition of LibreOffice Calc or Excel opens with ready-made formulas: the
averages over all eggs and, for every stage from 1 to 12, the number of eggs
showing cells at each pole, the sums and the means per pole.")
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)

# Debian: one package for the program, named the Debian way.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# Windows: one ZIP per processor, holding the files without a folder above.
if(WIN32)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
  else()
    set(CPACK_SYSTEM_NAME win32)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME
      ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)

  # The installer (cpack -G NSIS, Debian's nsis): for the current user,
  # without administrator rights, in %LOCALAPPDATA%\Programs\Comptage; in
  # the user's Start menu « Comptage », whose working folder is the user's
  # Documents\Comptages (made by the installer: where the countings go when
  # the program is started from the menu), and the guide; the same in
  # « Envoyer vers » (below). The uninstaller
  # leaves the countings. CPack's own template, copied into cmake/, with
  # the target's line and the per-user install, in French alone, without
  # a licence page (docs/copyright: all rights reserved, nothing to accept),
  # its last page offering « Lancer Comptage » (in that same working
  # folder) and « Lire le guide », neither ticked.
  list(APPEND CMAKE_MODULE_PATH ${CMAKE_SOURCE_DIR}/cmake)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_COMPTAGE_NSIS_CIBLE amd64-unicode)
  else()
    set(CPACK_COMPTAGE_NSIS_CIBLE x86-unicode)
  endif()
  set(CPACK_NSIS_PACKAGE_NAME Comptage)
  set(CPACK_NSIS_DISPLAY_NAME Comptage)
  set(CPACK_PACKAGE_INSTALL_DIRECTORY Comptage)
  set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Comptage)
  set(CPACK_NSIS_INSTALL_ROOT "$LOCALAPPDATA\\Programs")
  set(CPACK_NSIS_MODIFY_PATH OFF)
  # The program's working folder when it is started from the Start menu,
  # from « Envoyer vers » or from the installer's last page.
  set(CPACK_COMPTAGE_NSIS_DOSSIER "$DOCUMENTS\\Comptages")
  set(CPACK_NSIS_CREATE_ICONS_EXTRA
      "CreateDirectory \"${CPACK_COMPTAGE_NSIS_DOSSIER}\"
  SetOutPath \"${CPACK_COMPTAGE_NSIS_DOSSIER}\"
  CreateShortCut \"$SMPROGRAMS\\$STARTMENU_FOLDER\\Comptage.lnk\" \"$INSTDIR\\comptage.exe\"
  SetOutPath \"$INSTDIR\"
  CreateShortCut \"$SMPROGRAMS\\$STARTMENU_FOLDER\\Guide de Comptage.lnk\" \"$INSTDIR\\LISEZMOI.txt\"")
  set(CPACK_NSIS_DELETE_ICONS_EXTRA
      "Delete \"$SMPROGRAMS\\$MUI_TEMP\\Comptage.lnk\"
  Delete \"$SMPROGRAMS\\$MUI_TEMP\\Guide de Comptage.lnk\"")
  # « Comptage » in the user's « Envoyer vers » (SendTo) menu, whatever the
  # Start menu choice: .csv files selected in the Explorer are sent to the
  # program, their paths whole, and it works in Documents\Comptages as
  # started from the Start menu.
  set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS
      "CreateDirectory \"${CPACK_COMPTAGE_NSIS_DOSSIER}\"
  SetOutPath \"${CPACK_COMPTAGE_NSIS_DOSSIER}\"
  CreateShortCut \"$SENDTO\\Comptage.lnk\" \"$INSTDIR\\comptage.exe\"
  SetOutPath \"$INSTDIR\"")
  set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS
      "Delete \"$SENDTO\\Comptage.lnk\"")
else()
  set(CPACK_GENERATOR DEB)
endif()
include(CPack)
