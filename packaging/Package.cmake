# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: `cpack -G DEB` in the build folder (scripts/package does it) writes
# zefrun_<version>_<arch>.deb from the install rules, its dependencies worked out by
# dpkg-shlibdeps from the programs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zefrun)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Kolvenbra)
set(CPACK_PACKAGE_CONTACT "Kolvenbra <zefrun@kolvenbra.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "administration tool for glftpd FTP sites")
set(CPACK_PACKAGE_DESCRIPTION
    "Zefrun is a desktop tool for the operator of an FTP site that runs the glftpd
server. It keeps the site logins with their passwords enciphered, logs into
one site over a single FTP control connection, plain or TLS with pinned
certificates, and sends glftpd's SITE administration commands from a group bar
or a manual command line with a history. Every line sent and received is shown.

The package also holds zefrun-reg, the command-line editor of Zefrun's store,
which imports regedit exports from a Windows installation, and zefrun-cli,
which runs SITE commands on the saved sites from scripts and cron.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ZEFRUN_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's fonts stand in for MS Sans Serif and Terminal with the Liberation faces.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation2)
include(CPack)
