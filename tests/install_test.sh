#!/usr/bin/env bash
# Installs a built tree with `cmake --install --prefix` into a directory of
# its own and checks what a keeper installing by hand gets: the programs
# where the prefix says, and a quill.service that starts the quill of that
# prefix, verified and rated by systemd-analyze (the test is skipped, after
# the other checks, when systemd-analyze is not installed).
# Usage: install_test.sh build-dir source-dir
set -uo pipefail
build_dir=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
. "$(dirname "$0")/unit_checks.sh"

prefix=$work/usr/local
if ! cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1; then
  echo "FAIL: cmake --install failed:"
  cat "$work/install.log"
  exit 1
fi
for program in quill quill-stats; do
  if [ ! -x "$prefix/bin/$program" ]; then
    echo "FAIL: no $prefix/bin/$program"
    fail=1
  fi
done
examples=$prefix/share/doc/quill/examples
check_unit_path "$examples/quill.service" "$source_dir/examples/quill.service.in" \
  "$prefix/bin/quill"
if ! cmp -s "$source_dir/examples/quill.timer" "$examples/quill.timer"; then
  echo "FAIL: the installed quill.timer differs from examples/quill.timer"
  fail=1
fi

check_units "$examples"
units=$?
if [ "$fail" -ne 0 ]; then exit 1; fi
if [ "$units" -eq 77 ]; then
  echo "install: files in place; systemd-analyze is not installed, units not verified"
  exit 77
fi
echo "install: quill.service starts $prefix/bin/quill, verified, exposure <= $max_exposure"
