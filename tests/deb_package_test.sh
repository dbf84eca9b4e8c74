#!/usr/bin/env bash
# Builds the Debian package with cpack from a configured and built tree and
# checks it: the file name, the control fields, where the binary, the man
# page and the examples land, that the examples keep their bytes, and that
# the packaged program runs.
# Usage: deb_package_test.sh build-dir examples-dir
set -euo pipefail
build_dir=$1
examples_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

for tool in cpack dpkg-deb dpkg-shlibdeps; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAIL: $tool is missing (apt-get install cmake dpkg-dev)"
    exit 1
  fi
done

# The package goes into a directory of its own, so that a test run never
# replaces a package someone built in the build directory.
if ! cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work/out" \
  >"$work/cpack.log" 2>&1; then
  echo "FAIL: cpack -G DEB failed:"
  cat "$work/cpack.log"
  exit 1
fi

deb="$work/out/quill_0.1.7_$(dpkg --print-architecture).deb"
if [ ! -f "$deb" ]; then
  echo "FAIL: no $(basename "$deb"); cpack made:"
  ls "$work/out"
  exit 1
fi

# The control fields.
field() { dpkg-deb -f "$deb" "$1"; }
check_field() {
  local name=$1 pattern=$2 value
  value=$(field "$name")
  if ! grep -qE -- "$pattern" <<<"$value"; then
    echo "FAIL: field $name is '$value', expected to match /$pattern/"
    fail=1
  fi
}
check_field Package '^quill$'
check_field Version '^0\.1\.7$'
check_field Architecture "^$(dpkg --print-architecture)\$"
check_field Section '^(net|utils)$'
check_field Maintainer '^[^<]+ <[^>]+@[^>]+>$'
check_field Description '^compare two editions of a FidoNet pointlist'
check_field Description 'code page 866'
# dpkg-shlibdeps found the C library the binary links against.
check_field Depends 'libc6 \(>= '

# The file list: every path we ship, and nothing else of ours.
dpkg-deb -c "$deb" | awk '{print $1, $NF}' >"$work/contents"
expect_entry() {
  local mode=$1 path=$2
  if ! grep -qxF -- "$mode ./$path" "$work/contents"; then
    echo "FAIL: the package lacks $mode ./$path"
    fail=1
  fi
}
expect_entry -rwxr-xr-x usr/bin/quill
expect_entry -rwxr-xr-x usr/bin/quill-stats
expect_entry -rw-r--r-- usr/share/man/man1/quill.1.gz
expect_entry -rw-r--r-- usr/share/man/man1/quill-stats.1.gz
for file in quill.cfg old.pnt new.pnt sysops.lst; do
  expect_entry -rw-r--r-- "usr/share/doc/quill/examples/$file"
done
files=$(grep -c '^-' "$work/contents" || true)
if [ "$files" -ne 8 ]; then
  echo "FAIL: the package holds $files files, expected 8:"
  cat "$work/contents"
  fail=1
fi

# The unpacked files: the examples byte for byte (CR LF and code page 866
# kept), the man page readable by man, the binary a stripped program that
# runs.
dpkg-deb -x "$deb" "$work/root"
for file in quill.cfg old.pnt new.pnt sysops.lst; do
  if ! cmp -s "$examples_dir/$file" "$work/root/usr/share/doc/quill/examples/$file"; then
    echo "FAIL: examples/$file differs in the package"
    fail=1
  fi
done
if ! MANPAGER=cat MANWIDTH=80 man -l "$work/root/usr/share/man/man1/quill.1.gz" 2>/dev/null |
  grep -q OLDPOINTLIST; then
  echo "FAIL: man cannot render the packaged man page"
  fail=1
fi
if command -v file >/dev/null &&
  file "$work/root/usr/bin/quill" | grep -q 'not stripped'; then
  echo "FAIL: the packaged binary is not stripped"
  fail=1
fi
usage=$(cd "$work" && "$work/root/usr/bin/quill" "-?" | tr -d '\r') || true
if ! grep -qxF " Usage: quill [config]" <<<"$usage"; then
  echo "FAIL: the packaged quill does not answer -? with its usage line:"
  printf '%s\n' "$usage"
  fail=1
fi
version=$("$work/root/usr/bin/quill-stats" --version) || true
if [ "$version" != "quill-stats 0.1.7" ]; then
  echo "FAIL: the packaged quill-stats answers --version with '$version'"
  fail=1
fi

if [ "$fail" -ne 0 ]; then exit 1; fi
echo "package: $(basename "$deb") holds quill, its man page and the examples"
