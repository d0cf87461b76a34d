# `cmake --install` puts the program, its desktop entry, file types, icons
# and licence notices under the prefix; `cpack -G DEB` makes the Debian
# package, whose library dependencies dpkg-shlibdeps computes.
include(GNUInstallDirs)
set(DALVERO_APP_ID app.dalvero.Dalvero)

install(TARGETS dalvero RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/templates/static/license.txt ${CMAKE_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(DALVERO_BUILD_SHELL)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/${DALVERO_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/${DALVERO_APP_ID}.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
  install(FILES ${DALVERO_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  # The unattended view: a user unit that restarts it, and an autostart
  # entry that starts the unit at login (it does nothing until the user has
  # written ~/.config/dalvero/kiosk.conf). Autostart entries are read from
  # /etc/xdg/autostart whatever the prefix.
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/dalvero-kiosk.service DESTINATION lib/systemd/user)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/app.dalvero.Kiosk.desktop DESTINATION /etc/xdg/autostart)
  foreach(size IN LISTS DALVERO_ICON_SIZES)
    install(FILES ${DALVERO_ICON_DIR}/${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${DALVERO_APP_ID}.png)
  endforeach()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dalvero)
set(CPACK_PACKAGE_VENDOR "Dalvero authors")
set(CPACK_PACKAGE_CONTACT "Dalvero authors <report@dalvero.app>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "designer for data-visualisation dashboards
 Dalvero lays out pages of labels, images, media, tables, icons and charts
 bound to imported Excel workbooks, saves them as protected project files
 and exports view code files that any copy shows full screen. While a view
 is shown, a LAN HTTP server lets people and programs replace its data.")
# The libraries come from dpkg-shlibdeps; the rest is used at run time only:
# the font draws the Chinese interface, xdg-open opens stored files.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, xdg-utils")
if(DALVERO_BUILD_SHELL)
  # Files under /etc are the administrator's: kept on upgrade when changed.
  file(WRITE ${CMAKE_BINARY_DIR}/debian/conffiles "/etc/xdg/autostart/app.dalvero.Kiosk.desktop\n")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/debian/conffiles)
endif()
include(CPack)
