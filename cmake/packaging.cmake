# The Debian package: `cpack -G DEB` in the build folder, after a full build.
# Library dependencies come from dpkg-shlibdeps; the rest are named here.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quintor)
set(CPACK_PACKAGE_VENDOR "Tolvane Technologies")
set(CPACK_PACKAGE_CONTACT "${QUINTOR_PACKAGE_CONTACT}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window needs a platform plugin, which no library link names.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# TLS to web hosts needs the certificate store; the publicsuffix package keeps the Public Suffix
# List newer than the one built into libpsl. A Secret Service keyring keeps the alert mail's
# password; without one it is kept for the session only.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ca-certificates, publicsuffix")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnome-keyring")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "workbench for domain name research and portfolio watching
Quintor asks whois servers and DNS about domain names in bulk, within each
whois server's limits. It checks candidate names for availability, keeps the
expiry dates, registrars, name servers, addresses and mail exchangers of a
portfolio under watch, and raises alerts (on screen, by mail or to a web
script) when something changes or a name nears expiry. The whois server,
query and answer rules of every top-level domain can be configured, and
candidate names generated from keywords, templates and misspellings.
.
The package holds the desktop program and quintor-cli, which runs the same
lookups and the portfolio monitor without a window.")

include(CPack)
