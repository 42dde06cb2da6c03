# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: `cpack -G DEB` in a build configured with CMAKE_INSTALL_PREFIX=/usr
# (./dev.sh package) packs everything `cmake --install` puts in place, with the files Debian's
# policy asks of every package: the copyright file, the changelog and the manual pages, all
# checked by lintian in the package round trip of CI (scripts/package_roundtrip.sh).
include(GNUInstallDirs)
set(quillock_debian_dir ${CMAKE_CURRENT_LIST_DIR})
set(quillock_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/quillock)

# The changelog and the AppStream metadata name the release being built; a version changed in
# one place only stops the build here rather than ship a package that contradicts itself.
file(STRINGS ${quillock_debian_dir}/changelog quillock_changelog_head LIMIT_COUNT 1)
if(NOT quillock_changelog_head MATCHES "^quillock \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "res/debian/changelog starts with '${quillock_changelog_head}', "
        "not with an entry for version ${PROJECT_VERSION}")
endif()
file(READ ${PROJECT_SOURCE_DIR}/res/${QUILLOCK_APP_ID}.metainfo.xml quillock_metainfo)
string(FIND "${quillock_metainfo}" "<release version=\"${PROJECT_VERSION}\"" quillock_release)
if(quillock_release EQUAL -1)
    message(FATAL_ERROR "res/${QUILLOCK_APP_ID}.metainfo.xml lists no release ${PROJECT_VERSION}")
endif()

# The package is Quillock's own (there is no separate upstream), so its changelog is
# changelog.gz; it is compressed as Debian's policy asks, without a time stamp so that builds
# are reproducible.
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
    COMMAND gzip -9n -c ${quillock_debian_dir}/changelog > ${PROJECT_BINARY_DIR}/changelog.gz
    DEPENDS ${quillock_debian_dir}/changelog)
add_custom_target(quillock_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
install(FILES ${quillock_debian_dir}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
    DESTINATION ${quillock_doc_dir})

install(FILES ${quillock_debian_dir}/quillock.lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME quillock)

# strip(1) leaves the compiler's notes (.comment, .note) in the programs; Debian's packages
# carry none, so a stripped installation (the package's) drops them after the strip. These
# rules come after every folder's, so they run after the strip.
set(quillock_binaries ${CMAKE_INSTALL_BINDIR}/quillock-cli)
if(QUILLOCK_BUILD_GUI)
    list(APPEND quillock_binaries ${CMAKE_INSTALL_BINDIR}/quillock
        ${CMAKE_INSTALL_LIBDIR}/quillock/libquillock-workbook.so)
endif()
if(CMAKE_OBJCOPY)
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            foreach(binary ${quillock_binaries})
                execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                    --remove-section=.note \"\$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/\${binary}\"
                    COMMAND_ERROR_IS_FATAL ANY)
            endforeach()
        endif()")
endif()

set(CPACK_PACKAGE_NAME quillock)
set(CPACK_PACKAGE_VENDOR Brinvale)
set(CPACK_PACKAGE_CONTACT "Quillock developers <quillock@quillock.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "password manager keeping passwords in protected files")
# Debian shows the description as it is written: lines of at most 80 columns.
set(CPACK_PACKAGE_DESCRIPTION "Quillock keeps passwords in one protected file: a tree of categories
and items, opened with a master password. Items hold a title, a user name, a
password, a hint question and answer, notes and custom fields. Files can be
sealed with strong encryption, started from templates, searched, imported
from other password files and comma- or tab-separated text, and exported to
Excel workbooks; a password generator is built in.

The package also holds quillock-cli, a companion that reads and changes the
same files from scripts and terminals.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(NOT QUILLOCK_WEBSITE STREQUAL "")
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUILLOCK_WEBSITE}")
else()
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quillock.example/")
endif()
# The libraries the programs link are found by dpkg-shlibdeps (package dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# The manual opens in the desktop's browser; the document type and the desktop entry take
# effect through the triggers of the last two.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, shared-mime-info, desktop-file-utils")
include(CPack)
