#!/usr/bin/env bash
# The man page formats without a single groff warning, man renders it under
# the C locale and under UTF-8 without complaint, whatis can read its NAME
# line, and the rendered page documents every keyword and section a user
# looks for.
# Usage: man_page_test.sh path/to/quill.1
set -euo pipefail
page=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

for tool in groff man lexgrog; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAIL: $tool is missing (apt-get install groff-base man-db)"
    exit 1
  fi
done

if ! groff -man -ww -z "$page" 2>"$work/groff.err"; then
  echo "FAIL: groff exited with an error"
  fail=1
fi
if [ -s "$work/groff.err" ]; then
  echo "FAIL: groff -man -ww -z warns:"
  cat "$work/groff.err"
  fail=1
fi

if ! lexgrog "$page" >"$work/whatis" || ! grep -q 'quill - compare' "$work/whatis"; then
  echo "FAIL: lexgrog cannot read the NAME line:"
  cat "$work/whatis"
  fail=1
fi

# Renders the page under one locale into $work/<name>.txt; stderr must stay
# empty.
render() {
  local locale=$1 name=$2
  if ! LC_ALL=$locale LANG=$locale MANPAGER=cat PAGER=cat MANWIDTH=80 \
    man -l "$page" >"$work/$name.txt" 2>"$work/$name.err"; then
    echo "FAIL: man -l under $locale exited with an error"
    fail=1
  fi
  if [ -s "$work/$name.err" ]; then
    echo "FAIL: man -l under $locale complains:"
    cat "$work/$name.err"
    fail=1
  fi
}

expect() {
  local name=$1 text=$2
  # Justified lines may widen a space.
  tr -s ' ' <"$work/$name.txt" >"$work/$name.squeezed"
  if ! grep -qF -- "$text" "$work/$name.squeezed"; then
    echo "FAIL: the page rendered under $name lacks: $text"
    fail=1
  fi
}

render C ascii
for text in NAME SYNOPSIS DESCRIPTION CONFIGURATION POINTLISTS "SYSOP LIST" \
  REPORT "STATISTICS FILE" DATES "FILE NAMES" ENCODING "EXIT STATUS" \
  DIAGNOSTICS FILES EXAMPLES \
  "COMPLETE." NOTPOINT OLDPOINTLIST NEWPOINTLIST SYSOPLIST STATFILE OUTFILE \
  CHANGELOG "CHANGE LOG" \
  "Usage: quill [config]" "Error! Unable to open" "Error! Missing" \
  "Error! Unexpected end of SysopsList." "Changes in pointlist" \
  "Have a nice day! =) Quillon/OS2 v0.1.7" "Boss,2:5020/10" \
  "LC_TIME" "mm/dd/yy" "crontab" "iconv -f CP866 -t UTF-8" "Itogo:" \
  "cp -p pnt5020.lst" "systemctl enable --now quill.timer"; do
  expect ascii "$text"
done

# A UTF-8 terminal shows the report's Russian texts as they are.
if locale -a 2>/dev/null | grep -qiE '^c\.utf-?8$'; then
  render C.UTF-8 utf8
  expect utf8 "Итого:"
  expect utf8 "Видимых изменений нет."
fi

if [ "$fail" -ne 0 ]; then exit 1; fi
echo "man page: formatted without warnings and rendered"
