# Installing quill, its Debian package, and the tests of both.
#
#   cmake --install build [--prefix /usr/local]
#   (cd build && cpack -G DEB)     -> build/quill_0.1.7_<arch>.deb

include(GNUInstallDirs)

# The Debian package's maintainer; the copyright file and the changelog name
# it too.
set(QUILL_PACKAGE_MAINTAINER "quill maintainers <quill@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

# Compresses `source` into `output` as Debian wants it (gzip -9 -n, so the
# bytes do not depend on the file's time) and adds `output` to QUILL_GZIPPED.
set(QUILL_GZIPPED)
function(quill_gzip source output)
  get_filename_component(dir ${output} DIRECTORY)
  get_filename_component(name ${output} NAME_WLE)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${dir}/${name}
    COMMAND gzip -9 -n -f ${dir}/${name}
    DEPENDS ${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
  set(QUILL_GZIPPED ${QUILL_GZIPPED} ${output} PARENT_SCOPE)
endfunction()

# The man pages go in compressed, as Debian wants them; man reads them
# either way.
foreach(page quill.1 quill-stats.1)
  quill_gzip(${PROJECT_SOURCE_DIR}/man/${page}
             ${PROJECT_BINARY_DIR}/man/${page}.gz)
endforeach()
# The copyright file, in Debian's machine-readable format, and the changelog
# of the package, both carrying the configured maintainer and version.
set(QUILL_DOC_DIR ${PROJECT_BINARY_DIR}/doc)
configure_file(cmake/deb/copyright.in ${QUILL_DOC_DIR}/copyright @ONLY)
configure_file(cmake/deb/changelog.in ${QUILL_DOC_DIR}/changelog @ONLY)
quill_gzip(${QUILL_DOC_DIR}/changelog ${QUILL_DOC_DIR}/gz/changelog.gz)
set(QUILL_MAN_PAGE ${PROJECT_SOURCE_DIR}/man/quill.1)
add_custom_target(quill_gzipped_docs ALL DEPENDS ${QUILL_GZIPPED})

# The example, file by file: a run in examples/ leaves its report and
# statistics file there, and those are not part of the example.
set(QUILL_EXAMPLE_FILES
    ${PROJECT_SOURCE_DIR}/examples/quill.cfg
    ${PROJECT_SOURCE_DIR}/examples/old.pnt
    ${PROJECT_SOURCE_DIR}/examples/new.pnt
    ${PROJECT_SOURCE_DIR}/examples/sysops.lst
    ${PROJECT_SOURCE_DIR}/examples/quill.timer)

install(TARGETS quill RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/man/quill.1.gz
              ${PROJECT_BINARY_DIR}/man/quill-stats.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${QUILL_DOC_DIR}/copyright ${QUILL_DOC_DIR}/gz/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${QUILL_EXAMPLE_FILES}
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# quill.service names the installed quill, so it is written when the prefix
# is known: at install time, which for `cmake --install --prefix` may differ
# from the configured one.
install(CODE "
  set(QUILL_UNIT_TEMPLATE [[${PROJECT_SOURCE_DIR}/examples/quill.service.in]])
  set(QUILL_UNIT_WORK_DIR [[${PROJECT_BINARY_DIR}/units]])
  set(QUILL_BINDIR [[${CMAKE_INSTALL_BINDIR}]])
  set(QUILL_EXAMPLES_DIR [[${CMAKE_INSTALL_DOCDIR}/examples]])")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/install_unit.cmake)

# The Debian package.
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
  "totals and appends one record per run to a statistics file. It asks"
  "nothing while it runs, so it suits a weekly cron job or systemd timer; the"
  "examples include both."
  ""
  "Its files are code page 866 texts with CR LF line ends, as on the DOS and"
  "OS/2 systems the format comes from, and the report's own texts are"
  "Russian. File names in its configuration are matched ignoring case, and a"
  "backslash works as a directory separator."
  ""
  "quill-stats shows the statistics history as a table, as CSV or as an SVG"
  "chart.")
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
  # Both man pages fit a terminal of 80 columns.
  add_test(NAME man_page_width
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/man_width_test.sh
                   ${PROJECT_SOURCE_DIR}/man/quill.1
                   ${PROJECT_SOURCE_DIR}/man/quill-stats.1)
  # cpack builds the .deb, and its files land where they belong.
  add_test(NAME deb_package
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/deb_package_test.sh
                   ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR}
                   ${PROJECT_VERSION})
  # `cmake --install --prefix` puts the files, and a quill.service for that
  # prefix, where the README says.
  add_test(NAME install
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install_test.sh
                   ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR})
  set_tests_properties(install PROPERTIES SKIP_RETURN_CODE 77)
  set_tests_properties(man_page man_page_width deb_package install PROPERTIES LABELS packaging)
endif()
