# Installing quill, its Debian package, and the tests of both.
#
#   cmake --install build [--prefix /usr/local]
#   (cd build && cpack -G DEB)     -> build/quill_0.1.7_<arch>.deb

include(GNUInstallDirs)

# The man pages go in compressed, as Debian wants them; man reads them
# either way.
set(QUILL_MAN_PAGES_GZ)
foreach(page quill.1 quill-stats.1)
  set(gz ${PROJECT_BINARY_DIR}/man/${page}.gz)
  add_custom_command(
    OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/man/${page}
            ${PROJECT_BINARY_DIR}/man/${page}
    COMMAND gzip -9 -n -f ${PROJECT_BINARY_DIR}/man/${page}
    DEPENDS ${PROJECT_SOURCE_DIR}/man/${page}
    COMMENT "Compressing the man page ${page}"
    VERBATIM)
  list(APPEND QUILL_MAN_PAGES_GZ ${gz})
endforeach()
set(QUILL_MAN_PAGE ${PROJECT_SOURCE_DIR}/man/quill.1)
add_custom_target(quill_man_page ALL DEPENDS ${QUILL_MAN_PAGES_GZ})

# The example, file by file: a run in examples/ leaves its report and
# statistics file there, and those are not part of the example.
set(QUILL_EXAMPLE_FILES
    ${PROJECT_SOURCE_DIR}/examples/quill.cfg
    ${PROJECT_SOURCE_DIR}/examples/old.pnt
    ${PROJECT_SOURCE_DIR}/examples/new.pnt
    ${PROJECT_SOURCE_DIR}/examples/sysops.lst)

install(TARGETS quill RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${QUILL_MAN_PAGES_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${QUILL_EXAMPLE_FILES}
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# The Debian package.
set(QUILL_PACKAGE_MAINTAINER "quill maintainers <quill@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quill)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${QUILL_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "compare two editions of a FidoNet pointlist and report the changes")
# The long description, one line of the control file per line here.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "quill is a console tool for the keeper of a point list in a FidoNet-style"
  "network. It compares the previous and the current edition of a Boss-format"
  "pointlist and writes a plain-text change report: which points appeared,"
  "which disappeared and which changed, grouped under the node that hosts"
  "them, with the node headers optionally taken from a sysop list. It counts"
  "nodes, points and real points in both editions, ends the report with the"
  "totals and appends one record per run to a statistics file, which suits a"
  "weekly cron job."
  ""
  "Its files are code page 866 texts with CR LF line ends, as on the DOS and"
  "OS/2 systems the format comes from. File names in its configuration are"
  "matched ignoring case, and a backslash works as a directory separator.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUILL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)

if(QUILL_TESTS)
  # groff formats the man page without a warning, and man renders it.
  add_test(NAME man_page
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/man_page_test.sh
                   ${QUILL_MAN_PAGE})
  # cpack builds the .deb, and its files land where they belong.
  add_test(NAME deb_package
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/deb_package_test.sh
                   ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR}/examples)
  set_tests_properties(man_page deb_package PROPERTIES LABELS packaging)
endif()
