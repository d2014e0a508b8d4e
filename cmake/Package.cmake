# The Debian package of the till (`make package`, or `cmake --build build --target package`):
# the installed tree of RunDirectory.cmake under /opt/ladora, the kiosk unit and its start
# script, and maintainer scripts that make the user kasse, /var/lib/ladora and, on the first
# install, ConfigApp/Ladora.cfg pointing the database and the exports there.

# CPack installs without building first (the package test runs it while other tests run their
# programs); `make package` builds before it packages.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(LADORA_VERSION 1.0)
set(LADORA_PREFIX /opt/ladora)
set(LADORA_DOC_DIR /usr/share/doc/ladora)
set(LADORA_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(LADORA_PACKAGE_BUILD_DIR ${CMAKE_BINARY_DIR}/packaging)

# The unit names the start script by its place in the package.
configure_file(${LADORA_PACKAGING_DIR}/ladora.service.in ${LADORA_PACKAGE_BUILD_DIR}/ladora.service @ONLY)
install(FILES ${LADORA_PACKAGE_BUILD_DIR}/ladora.service DESTINATION /lib/systemd/system)
install(PROGRAMS ${LADORA_PACKAGING_DIR}/ladora-kiosk DESTINATION .)
# The set-up of a shop's database server, run on the machine that holds it.
install(PROGRAMS ${LADORA_PACKAGING_DIR}/ladora-shop-server DESTINATION .)

# Debian wants the package's changelog compressed with gzip -9n (no name, no time stamp).
find_program(LADORA_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${LADORA_PACKAGE_BUILD_DIR}/changelog.Debian.gz
  COMMAND ${LADORA_GZIP} -9nc ${LADORA_PACKAGING_DIR}/changelog > ${LADORA_PACKAGE_BUILD_DIR}/changelog.Debian.gz
  DEPENDS ${LADORA_PACKAGING_DIR}/changelog
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${LADORA_PACKAGE_BUILD_DIR}/changelog.Debian.gz)
install(FILES ${LADORA_PACKAGE_BUILD_DIR}/changelog.Debian.gz ${LADORA_PACKAGING_DIR}/copyright
              ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION ${LADORA_DOC_DIR})
install(FILES ${LADORA_PACKAGING_DIR}/lintian-overrides
        DESTINATION /usr/share/lintian/overrides RENAME ladora)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ladora)
set(CPACK_PACKAGE_VERSION ${LADORA_VERSION})
set(CPACK_PACKAGE_CONTACT "Ladora developers <maintainers@users.noreply.c-seed-6c141e3f.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "point-of-sale till for a small shop")
set(CPACK_PACKAGING_INSTALL_PREFIX ${LADORA_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# CPack puts the summary above this and indents every line by one blank itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Ladora is the till of a small shop: one full-screen window with a
keyboard and a barcode scanner, German screen texts, and one SQLite
database of products and sales. On quitting it exports the product list
and the takings, and it keeps backups of the database.

The package installs the till in /opt/ladora and a systemd unit that runs
it in the Wayland kiosk compositor cage on the first virtual terminal; the
unit is not enabled.")
# The shared libraries come from dpkg-shlibdeps; these are what the till needs besides them:
# setfattr for the maintainer script, useradd for the till's user, the screen font.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "attr, passwd, fonts-dejavu-core, fonts-dejavu-extra")
# The kiosk unit's compositor (cage of Debian 12 does not start without Xwayland), and the Mesa
# drivers through which cage and, on Wayland, SDL draw (software ones where there is no GPU).
# libpam-systemd makes the unit's PAM session a logind session: the runtime directory cage
# needs, the seat's screen and keyboard. It comes first: apt would otherwise take seatd for
# cage's seat library, and on a system without the "standard" packages the session then has
# none of these. polkitd lets logind grant the active session's user what only root gets
# without it: to activate the session (cage's seat library asks that) and to power off.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libpam-systemd, polkitd, cage, xwayland, libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${LADORA_PACKAGING_DIR}/postinst ${LADORA_PACKAGING_DIR}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
