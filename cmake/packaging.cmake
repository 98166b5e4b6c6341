# Install rules and installers. What every package shares is set once here; each platform's own
# rules and generator settings go in their own block below.

set(CPACK_PACKAGE_NAME "zelvo-iptv-player")
set(CPACK_PACKAGE_VENDOR "ZELVO")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop IPTV player for the subscribers of one provider")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")

if(WIN32)
    install(TARGETS zelvo RUNTIME DESTINATION bin)

    # What the program needs beside it and cannot list as a link dependency: the toolkit's
    # libraries, plugins and QML modules (windeployqt), the engine's DLL with the libraries it
    # uses, and every other DLL from the toolchain's environment. scripts/windows-deploy
    # gathers them here after the build; the engine is loaded only from the program's folder.
    set(ZELVO_WINDOWS_RUNTIME_DIR "${CMAKE_BINARY_DIR}/runtime" CACHE PATH
        "Folder of the DLLs, plugins and QML modules installed beside the program")
    install(CODE "
        if(NOT EXISTS \"${ZELVO_WINDOWS_RUNTIME_DIR}/libmpv-2.dll\")
            message(FATAL_ERROR \"${ZELVO_WINDOWS_RUNTIME_DIR} holds no engine: run scripts/windows-deploy first\")
        endif()")
    install(DIRECTORY "${ZELVO_WINDOWS_RUNTIME_DIR}/" DESTINATION bin)

    set(CPACK_GENERATOR NSIS)
    set(CPACK_PACKAGE_INSTALL_DIRECTORY "ZELVO IPTV Player")
    # A 64-bit installer for the 64-bit program (NSIS's own stub is 32-bit otherwise).
    set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
    set(CPACK_NSIS_DEFINES "Target amd64-unicode")
    # The Start-menu entry: the program's file name (without .exe) and the entry's title.
    set(CPACK_PACKAGE_EXECUTABLES "zelvo-iptv-player" "ZELVO IPTV Player")
    set(CPACK_NSIS_PACKAGE_NAME "ZELVO IPTV Player")
    set(CPACK_NSIS_DISPLAY_NAME "ZELVO IPTV Player")
    set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\\\zelvo-iptv-player.exe")
    set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
    # The uninstaller deletes this key under HKLM (or HKCU)\Software\ZELVO whole: it must never
    # be the one the program keeps its preferences in ("ZELVO IPTV Player", under HKCU).
    set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "ZELVO IPTV Player Setup")
    # The uninstaller removes only the files it installed (and then the folder, if empty). What
    # the program wrote for its user stays: the preferences (registry, above), the picture cache
    # (%LOCALAPPDATA%\ZELVO\ZELVO IPTV Player) and the remembered password (Credential Manager).
elseif(UNIX)
    include(GNUInstallDirs)
    set(id com.zelvo.IptvPlayer) # the desktop entry's and the AppStream component's id
    install(TARGETS zelvo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES packaging/${id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    configure_file(packaging/${id}.metainfo.xml ${id}.metainfo.xml @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${id}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    foreach(size 16 32 48 64 128 256)
        install(FILES packaging/icons/${size}x${size}/${id}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    install(FILES packaging/${id}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME}
            RENAME copyright)

    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION video)
    set(CPACK_PACKAGE_CONTACT "ZELVO <support@zelvo.invalid>")
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # Without a Secret Service the program still signs in; it only cannot remember a password.
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | kwalletmanager | keepassxc")
    # What no link shows is found when cpack runs (cmake/deb-depends.cmake.in).
    pkg_get_variable(engine_libdir mpv libdir)
    file(REAL_PATH "${engine_libdir}/libmpv.so.2" ZELVO_ENGINE_FILE)
    get_target_property(qtpaths Qt6::qtpaths IMPORTED_LOCATION)
    foreach(what QML PLUGINS LIBEXECS)
        execute_process(COMMAND ${qtpaths} --query QT_INSTALL_${what}
                        OUTPUT_VARIABLE ZELVO_QT_${what} OUTPUT_STRIP_TRAILING_WHITESPACE)
    endforeach()
    set(ZELVO_QMLIMPORTSCANNER "${ZELVO_QT_LIBEXECS}/qmlimportscanner")
    configure_file(cmake/deb-depends.cmake.in deb-depends.cmake @ONLY)
    set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/deb-depends.cmake)
endif()

include(CPack)
