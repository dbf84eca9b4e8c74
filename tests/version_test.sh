#!/usr/bin/env bash
# The version given in CMakeLists.txt is the one every part shows: quill's
# banner, --version and the closing text of its report, quill-stats
# --version, the headers of both man pages, and the banner as the man page
# and the README quote it.
# Usage: version_test.sh VERSION QUILL QUILL_STATS SOURCE_DIR
set -euo pipefail
version=$1
quill=$2
stats=$3
source_dir=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

banner=$(cd "$work" && "$quill" -? | tr -d '\r' | sed -n 2p) || true
if [ "$banner" != "Quillon/OS2 v$version" ]; then
  echo "FAIL: the banner is '$banner', expected 'Quillon/OS2 v$version'"
  fail=1
fi

# A run over the bundled example: the report ends with the closing text.
for file in quill.cfg old.pnt new.pnt sysops.lst; do
  cp "$source_dir/examples/$file" "$work/"
done
(cd "$work" && "$quill" quill.cfg >/dev/null) || true
report=$(find "$work" -maxdepth 1 -iname report.txt -print -quit)
closing=$( [ -n "$report" ] && tail -n 1 "$report" | tr -d '\r')
if [ "$closing" != "Have a nice day! =) Quillon/OS2 v$version" ]; then
  echo "FAIL: the report closes with '$closing'"
  fail=1
fi

for option in --version -V; do
  answer=$(cd "$work" && "$quill" "$option") || true
  if [ "$answer" != "quill $version" ]; then
    echo "FAIL: quill $option answers '$answer'"
    fail=1
  fi
done

answer=$("$stats" --version) || true
if [ "$answer" != "quill-stats $version" ]; then
  echo "FAIL: quill-stats --version answers '$answer'"
  fail=1
fi

for page in quill.1 quill-stats.1; do
  if ! grep -q "^\.TH .* \"quill $version\" " "$source_dir/man/$page"; then
    echo "FAIL: man/$page does not name quill $version in its .TH line"
    fail=1
  fi
done

# The banner as the man page and the README quote it.
for doc in man/quill.1 README.md; do
  stale=$(grep -ao 'Quillon/OS2 v[0-9][0-9.]*[0-9]' "$source_dir/$doc" |
    grep -vxF "Quillon/OS2 v$version" | sort -u || true)
  if [ -n "$stale" ]; then
    echo "FAIL: $doc quotes another version: $stale"
    fail=1
  fi
done

if [ "$fail" -ne 0 ]; then exit 1; fi
echo "version: everything says $version"
