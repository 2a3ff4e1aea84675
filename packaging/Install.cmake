# SPDX-License-Identifier: GPL-3.0-or-later
# What an install adds besides the programs: the desktop entry, the icon, the AppStream
# metainfo, the manual pages, the shell completion and the documentation. Every name comes
# from ZEFRUN_APP_ID. The window's files go to the component "window", the console
# tools' to "tools"; each package's documentation folder (the keyring module's too) has its
# copyright and changelog.

set(ZEFRUN_HOMEPAGE "https://kolvenbra.org/zefrun" CACHE STRING "The project's home page, also the base of the screenshots' addresses")
# The date of the release named by the project version; the CHANGELOG's top entry agrees.
set(ZEFRUN_RELEASE_DATE 2026-12-23)

# Each package's metainfo names the programs that package installs: the window's names
# the window, the console tools' their two.
function(zefrun_provides variable)
  set(provides "")
  foreach(program ${ARGN})
    string(APPEND provides "    <binary>${program}</binary>\n")
  endforeach()
  set(${variable} "${provides}" PARENT_SCOPE)
endfunction()
zefrun_provides(ZEFRUN_PROVIDES ${ZEFRUN_WINDOW})
zefrun_provides(ZEFRUN_TOOLS_PROVIDES ${ZEFRUN_TOOLS})

set(desktop_file ${CMAKE_BINARY_DIR}/packaging/${ZEFRUN_APP_ID}.desktop)
set(metainfo_file ${CMAKE_BINARY_DIR}/packaging/${ZEFRUN_APP_ID}.metainfo.xml)
configure_file(${CMAKE_CURRENT_LIST_DIR}/zefrun.desktop.in ${desktop_file} @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/zefrun.metainfo.xml.in ${metainfo_file} @ONLY)
install(FILES ${desktop_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT window)
install(FILES ${metainfo_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT window)
set(tools_metainfo_file ${CMAKE_BINARY_DIR}/packaging/${ZEFRUN_APP_ID}.Tools.metainfo.xml)
configure_file(${CMAKE_CURRENT_LIST_DIR}/zefrun-tools.metainfo.xml.in ${tools_metainfo_file} @ONLY)
install(FILES ${tools_metainfo_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT tools)

set(icon_dir ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/zefrun.svg DESTINATION ${icon_dir}/scalable/apps
        RENAME ${ZEFRUN_APP_ID}.svg COMPONENT window)
foreach(size 16 32 48 64 128 256)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/zefrun-${size}.png DESTINATION ${icon_dir}/${size}x${size}/apps
          RENAME ${ZEFRUN_APP_ID}.png COMPONENT window)
endforeach()

# Manual pages and the changelog are installed compressed, without a time stamp, as Debian
# expects them.
find_program(GZIP_PROGRAM gzip REQUIRED)
function(zefrun_gzip source output)
  add_custom_command(OUTPUT ${output}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${output}
    COMMAND ${GZIP_PROGRAM} -9nf ${output}
    DEPENDS ${source} VERBATIM)
endfunction()

# Each program's manual page goes with it.
set(compressed_docs)
foreach(component tools window)
  string(TOUPPER ${component} programs)
  foreach(program ${ZEFRUN_${programs}})
    set(page ${CMAKE_SOURCE_DIR}/docs/man/${program}.1)
    if(NOT EXISTS ${page})
      message(FATAL_ERROR "${program} is installed but docs/man/${program}.1, its manual page, is missing")
    endif()
    zefrun_gzip(${page} ${CMAKE_BINARY_DIR}/man/${program}.1)
    list(APPEND compressed_docs ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
    install(FILES ${CMAKE_BINARY_DIR}/man/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
            COMPONENT ${component})
  endforeach()
endforeach()
zefrun_gzip(${CMAKE_SOURCE_DIR}/CHANGELOG ${CMAKE_BINARY_DIR}/doc/changelog)
list(APPEND compressed_docs ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_target(zefrun_docs ALL DEPENDS ${compressed_docs})

# One completion file serves both tools: the shell's loader looks for it under each name.
foreach(tool ${ZEFRUN_TOOLS})
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/completion/zefrun.bash
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${tool} COMPONENT tools)
endforeach()

# The Debian package of each install component (Package.cmake names the packages so).
set(ZEFRUN_PACKAGE_tools zefrun-tools)
set(ZEFRUN_PACKAGE_keyring zefrun-keyring)
set(ZEFRUN_PACKAGE_window zefrun)
foreach(component tools keyring window)
  install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_LIST_DIR}/copyright
                ${CMAKE_BINARY_DIR}/doc/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${ZEFRUN_PACKAGE_${component}} COMPONENT ${component})
endforeach()
