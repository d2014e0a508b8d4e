# The Debian package of the till (`make package`, or `cmake --build build --target package`):
# the installed tree of RunDirectory.cmake under /opt/ladora, the kiosk unit and its start
# script, and maintainer scripts that make the user kasse, /var/lib/ladora and, on the first
# install, ConfigApp/Ladora.cfg pointing the database and the exports there.

# CPack installs without building first (the package test runs it while other tests run their
# programs); `make package` builds before it packages.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

# The package's version is the project's, and in a git checkout also how far it is past that
# version's tag v<version>: 1.1.0 on the tag, 1.1.0+git<n> n commits after it, and
# 1.1.0~git<n> (before 1.1.0 in Debian's order) in a history without the tag, n counting every
# commit. So a package built from a later checkout always installs over an earlier one. A
# source tree without git (a downloaded archive) gives the project's version alone.
set(LADORA_VERSION ${PROJECT_VERSION})
set(LADORA_SOURCE_DESCRIPTION "the source tree of version ${PROJECT_VERSION}")
string(TIMESTAMP LADORA_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS ${CMAKE_SOURCE_DIR}/.git)
  set(git ${GIT_EXECUTABLE} -C ${CMAKE_SOURCE_DIR})
  execute_process(COMMAND ${git} describe --tags --long --match v${PROJECT_VERSION}
                  OUTPUT_VARIABLE described RESULT_VARIABLE no_tag OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND ${git} rev-list --count HEAD
                  OUTPUT_VARIABLE commits RESULT_VARIABLE no_count OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND ${git} log -1 --format=%cD
                  OUTPUT_VARIABLE commit_date RESULT_VARIABLE no_date OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND ${git} rev-parse --short HEAD
                  OUTPUT_VARIABLE commit RESULT_VARIABLE no_commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT no_tag AND described MATCHES "-([0-9]+)-g[0-9a-f]+$")
    if(NOT CMAKE_MATCH_1 EQUAL 0)
      set(LADORA_VERSION ${PROJECT_VERSION}+git${CMAKE_MATCH_1})
    endif()
  elseif(NOT no_count)
    set(LADORA_VERSION ${PROJECT_VERSION}~git${commits})
  endif()
  if(NOT no_commit)
    set(LADORA_SOURCE_DESCRIPTION "commit ${commit} of the repository")
  endif()
  if(NOT no_date)
    set(LADORA_CHANGELOG_DATE ${commit_date})
  endif()
  # A new commit or checkout configures again, so that the version follows the checkout (in a
  # worktree, .git is a file naming the real directory).
  execute_process(COMMAND ${git} rev-parse --absolute-git-dir
                  OUTPUT_VARIABLE git_dir RESULT_VARIABLE no_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT no_dir AND EXISTS ${git_dir}/logs/HEAD)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${git_dir}/logs/HEAD)
  endif()
endif()
set(LADORA_PACKAGE_VERSION ${LADORA_VERSION}-1)
message(STATUS "Ladora package version ${LADORA_PACKAGE_VERSION}")
set(LADORA_PREFIX /opt/ladora)
set(LADORA_DOC_DIR /usr/share/doc/ladora)
set(LADORA_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(LADORA_PACKAGE_BUILD_DIR ${CMAKE_BINARY_DIR}/packaging)

# The unit names the start script by its place in the package.
configure_file(${LADORA_PACKAGING_DIR}/ladora.service.in ${LADORA_PACKAGE_BUILD_DIR}/ladora.service @ONLY)
install(FILES ${LADORA_PACKAGE_BUILD_DIR}/ladora.service DESTINATION /lib/systemd/system)
install(PROGRAMS ${LADORA_PACKAGING_DIR}/ladora-kiosk ${LADORA_PACKAGING_DIR}/ladora-console DESTINATION .)
# The set-up of a shop's database server, run on the machine that holds it.
install(PROGRAMS ${LADORA_PACKAGING_DIR}/ladora-shop-server DESTINATION .)
# The maintenance commands and what they share: root's in /usr/sbin, and ladora-config, whose
# showing needs no root, in /usr/bin (an ordinary user's PATH has no sbin directory).
install(PROGRAMS ${LADORA_PACKAGING_DIR}/ladora-restore ${LADORA_PACKAGING_DIR}/ladora-copy-out
        DESTINATION /usr/sbin)
install(PROGRAMS ${LADORA_PACKAGING_DIR}/ladora-config DESTINATION /usr/bin)
install(FILES ${LADORA_PACKAGING_DIR}/ladora-maintenance.sh DESTINATION /usr/share/ladora)

# Debian wants the package's changelog compressed with gzip -9n (no name, no time stamp).
find_program(LADORA_GZIP gzip REQUIRED)
configure_file(${LADORA_PACKAGING_DIR}/changelog.in ${LADORA_PACKAGE_BUILD_DIR}/changelog @ONLY)
add_custom_command(OUTPUT ${LADORA_PACKAGE_BUILD_DIR}/changelog.Debian.gz
  COMMAND ${LADORA_GZIP} -9nc ${LADORA_PACKAGE_BUILD_DIR}/changelog > ${LADORA_PACKAGE_BUILD_DIR}/changelog.Debian.gz
  DEPENDS ${LADORA_PACKAGE_BUILD_DIR}/changelog
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${LADORA_PACKAGE_BUILD_DIR}/changelog.Debian.gz)
# The maintenance commands' manual pages, compressed the same way: section 8 for root's
# commands, 1 for ladora-config.
set(LADORA_MAN_PAGES)
foreach(page ladora-restore.8 ladora-copy-out.8 ladora-config.1)
  set(compressed ${LADORA_PACKAGE_BUILD_DIR}/${page}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${LADORA_GZIP} -9nc ${LADORA_PACKAGING_DIR}/man/${page} > ${compressed}
    DEPENDS ${LADORA_PACKAGING_DIR}/man/${page}
    VERBATIM)
  list(APPEND LADORA_MAN_PAGES ${compressed})
  string(REGEX REPLACE ".*\\." "" section ${page})
  install(FILES ${compressed} DESTINATION /usr/share/man/man${section})
endforeach()
add_custom_target(package_man_pages ALL DEPENDS ${LADORA_MAN_PAGES})
install(FILES ${LADORA_PACKAGE_BUILD_DIR}/changelog.Debian.gz ${LADORA_PACKAGING_DIR}/copyright
              ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION ${LADORA_DOC_DIR})
install(FILES ${LADORA_PACKAGING_DIR}/lintian-overrides
        DESTINATION /usr/share/lintian/overrides RENAME ladora)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ladora)
set(CPACK_PACKAGE_VERSION ${LADORA_VERSION})
set(CPACK_DEBIAN_PACKAGE_VERSION ${LADORA_VERSION})
set(CPACK_PACKAGE_CONTACT "Ladora <kasse@ladora.invalid>")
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
# setfattr for the maintainer script, useradd for the till's user, sqlite3 for ladora-restore's
# check of a backup, the screen font.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "attr, passwd, sqlite3, fonts-dejavu-core, fonts-dejavu-extra")
# ssh for maintenance from another computer (see the README's "For a shop").
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "openssh-server")
# The kiosk unit's compositor (cage of Debian 12 does not start without Xwayland), and the Mesa
# drivers through which cage and, on Wayland, SDL draw (software ones where there is no GPU).
# libpam-systemd makes the unit's PAM session a logind session: the runtime directory cage
# needs, the seat's screen and keyboard. It comes first: apt would otherwise take seatd for
# cage's seat library, and on a system without the "standard" packages the session then has
# none of these. polkitd lets logind grant the active session's user what only root gets
# without it: to activate the session (cage's seat library asks that) and to power off.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libpam-systemd, polkitd, cage, xwayland, libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${LADORA_PACKAGING_DIR}/postinst ${LADORA_PACKAGING_DIR}/prerm
                                      ${LADORA_PACKAGING_DIR}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
