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
endif()

include(CPack)
