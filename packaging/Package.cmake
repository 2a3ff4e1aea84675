# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian packages, one per install component: `cpack -G DEB` in the build folder
# (scripts/package does it) writes zefrun-tools_<version>_<arch>.deb (the console tools,
# for servers: no GUI library), zefrun-keyring_<version>_<arch>.deb (the desktop keyring
# module, which brings QtKeychain and, by its Recommends, a keyring with a desktop's
# libraries) and zefrun_<version>_<arch>.deb (the window, which Depends on the other two of
# the same version), their other dependencies worked out by dpkg-shlibdeps from the
# programs and the module each holds.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL tools keyring window)
set(CPACK_PACKAGE_NAME zefrun)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Kolvenbra)
set(CPACK_PACKAGE_CONTACT "Kolvenbra <zefrun@kolvenbra.org>")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ZEFRUN_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME ${ZEFRUN_PACKAGE_tools})
set(CPACK_COMPONENT_TOOLS_DESCRIPTION
    "console tools of Zefrun, the glftpd site administration tool
zefrun-cli runs glftpd's SITE administration commands on the sites saved in
Zefrun's store, one site or many at once, from scripts and cron; it saves and
changes sites too, with their passwords enciphered. zefrun-reg is the
command-line editor of the store, which imports regedit exports from a Windows
installation.

The tools need no display and no GUI library: a server runs them alone. A store
whose key is kept in the desktop keyring needs zefrun-keyring as well.")
# A server without a desktop session keeps its key in the store or behind a master password.
set(CPACK_DEBIAN_TOOLS_PACKAGE_SUGGESTS ${ZEFRUN_PACKAGE_keyring})

set(CPACK_DEBIAN_KEYRING_PACKAGE_NAME ${ZEFRUN_PACKAGE_keyring})
set(CPACK_COMPONENT_KEYRING_DESCRIPTION
    "desktop keyring support of Zefrun, the glftpd site administration tool
Zefrun can keep the key of its saved passwords in the desktop keyring (the
session's Secret Service: GNOME Keyring, KeePassXC, KWallet). This package
holds the module through which the window, zefrun-cli and zefrun-reg reach the
keyring. The window installs it; a server whose key is kept in the store or
behind a master password goes without it.")

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME ${ZEFRUN_PACKAGE_window})
set(CPACK_COMPONENT_WINDOW_DEPENDS tools keyring)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_WINDOW_DESCRIPTION
    "administration tool for glftpd FTP sites
Zefrun is a desktop tool for the operator of an FTP site that runs the glftpd
server. It keeps the site logins with their passwords enciphered, logs into
one site over a single FTP control connection, plain or TLS with pinned
certificates, and sends glftpd's SITE administration commands from a group bar
or a manual command line with a history. Every line sent and received is shown.

The console tools zefrun-cli and zefrun-reg come in zefrun-tools.")
# The window's fonts stand in for MS Sans Serif and Terminal with the Liberation faces.
set(CPACK_DEBIAN_WINDOW_PACKAGE_RECOMMENDS "fonts-liberation2, qt6-translations-l10n")
# The built-in SVG icon needs Qt's SVG plugins; Qt's own dialogs speak the desktop's
# language with Qt's translations.
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS libqt6svg6)
include(CPack)
