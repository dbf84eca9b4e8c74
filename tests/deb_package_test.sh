#!/usr/bin/env bash
# Builds the Debian package with cpack from a configured and built tree and
# checks it: the file name, the control fields, where the programs, the man
# pages, the copyright file, the changelog and the examples land, that the
# examples keep their bytes, that quill.service starts the packaged quill and
# passes systemd-analyze (where it is installed), that the packaged programs
# run, and that lintian finds no error.
# Usage: deb_package_test.sh build-dir source-dir version
set -euo pipefail
build_dir=$1
source_dir=$2
version=$3
examples_dir=$source_dir/examples
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
. "$(dirname "$0")/unit_checks.sh"

for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAIL: $tool is missing (apt-get install cmake dpkg-dev lintian)"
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

deb="$work/out/quill_${version}_$(dpkg --print-architecture).deb"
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
check_field Version "^${version//./\\.}\$"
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
expect_entry -rw-r--r-- usr/share/doc/quill/copyright
expect_entry -rw-r--r-- usr/share/doc/quill/changelog.gz
examples=(quill.cfg old.pnt new.pnt sysops.lst quill.timer)
for file in "${examples[@]}" quill.service; do
  expect_entry -rw-r--r-- "usr/share/doc/quill/examples/$file"
done
files=$(grep -c '^-' "$work/contents" || true)
if [ "$files" -ne 12 ]; then
  echo "FAIL: the package holds $files files, expected 12:"
  cat "$work/contents"
  fail=1
fi

# The unpacked files: the examples byte for byte (CR LF and code page 866
# kept), the man page readable by man, the binary a stripped program that
# runs.
dpkg-deb -x "$deb" "$work/root"
for file in "${examples[@]}"; do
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
for program in quill quill-stats; do
  answer=$(cd "$work" && "$work/root/usr/bin/$program" --version) || true
  if [ "$answer" != "$program $version" ]; then
    echo "FAIL: the packaged $program answers --version with '$answer'"
    fail=1
  fi
done

# quill.service starts the packaged /usr/bin/quill; verified with the path
# led to the unpacked quill, as systemd-analyze looks for the program.
examples_root=$work/root/usr/share/doc/quill/examples
check_unit_path "$examples_root/quill.service" "$examples_dir/quill.service.in" \
  /usr/bin/quill
mkdir "$work/units"
sed "s|=/usr/bin/quill |=$work/root/usr/bin/quill |" "$examples_root/quill.service" \
  >"$work/units/quill.service"
cp "$examples_root/quill.timer" "$work/units/"
units=0
check_units "$work/units" || units=$?

# The copyright file: Debian's machine-readable format, the licence of
# LICENSE word for word (each line indented, an empty line written " .").
doc=$work/root/usr/share/doc/quill
if ! head -n 1 "$doc/copyright" |
  grep -qxF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/'; then
  echo "FAIL: the copyright file does not start with the Format line"
  fail=1
fi
for line in 'Files: *' 'Copyright: 2026 the quill authors' 'License: Expat'; do
  if ! grep -qxF -- "$line" "$doc/copyright"; then
    echo "FAIL: the copyright file lacks the line '$line'"
    fail=1
  fi
done
sed -n '/^Permission/,$p' "$source_dir/LICENSE" | sed 's/^$/./; s/^/ /' >"$work/licence"
if ! sed -n '/^ Permission/,$p' "$doc/copyright" | cmp -s - "$work/licence"; then
  echo "FAIL: the licence in the copyright file differs from LICENSE"
  fail=1
fi

# The changelog: this version first, signed by the package's maintainer.
if ! gzip -dc "$doc/changelog.gz" >"$work/changelog"; then
  echo "FAIL: changelog.gz does not decompress"
  fail=1
fi
if ! head -n 1 "$work/changelog" | grep -q "^quill ($version) "; then
  echo "FAIL: the changelog does not begin with version $version:"
  head -n 1 "$work/changelog"
  fail=1
fi
if ! grep -qF -- " -- $(field Maintainer)  " "$work/changelog"; then
  echo "FAIL: the changelog is not signed by the maintainer $(field Maintainer)"
  fail=1
fi

# lintian, as Debian checks a package: no error. The warnings it may give
# are listed, with the reason each is accepted, in the README.
if ! lintian --fail-on error "$deb" >"$work/lintian" 2>&1; then
  echo "FAIL: lintian finds errors:"
  cat "$work/lintian"
  fail=1
fi

if [ "$fail" -ne 0 ]; then exit 1; fi
echo "package: $(basename "$deb") holds quill, quill-stats, their man pages and the examples"
if [ "$units" -eq 77 ]; then
  echo "package: systemd-analyze is not installed, units not verified"
else
  echo "package: quill.service starts /usr/bin/quill, verified, exposure <= $max_exposure"
fi
grep -v "^running with root" "$work/lintian" || true
