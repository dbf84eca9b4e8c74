# Run by `cmake --install` and by cpack: writes quill.service with the path
# quill is being installed to (the prefix of the install, /usr for the
# Debian package) and installs it with the examples. The including
# packaging.cmake sets QUILL_UNIT_TEMPLATE, QUILL_UNIT_WORK_DIR, QUILL_BINDIR
# and QUILL_EXAMPLES_DIR.
if(IS_ABSOLUTE "${QUILL_BINDIR}")
  set(bindir "${QUILL_BINDIR}")
else()
  set(bindir "${CMAKE_INSTALL_PREFIX}/${QUILL_BINDIR}")
endif()
if(IS_ABSOLUTE "${QUILL_EXAMPLES_DIR}")
  set(examples_dir "${QUILL_EXAMPLES_DIR}")
else()
  set(examples_dir "${CMAKE_INSTALL_PREFIX}/${QUILL_EXAMPLES_DIR}")
endif()
set(QUILL_BINARY "${bindir}/quill")
# One directory per installed path, so that two installs at the same time
# (a package build and a `cmake --install`) never write the same file.
string(MD5 key "${QUILL_BINARY}")
set(unit "${QUILL_UNIT_WORK_DIR}/${key}/quill.service")
configure_file("${QUILL_UNIT_TEMPLATE}" "${unit}" @ONLY)
file(INSTALL DESTINATION "${examples_dir}" TYPE FILE FILES "${unit}")
