#!/usr/bin/env bash
# Every line of the man pages, as man renders them for a terminal of 80
# columns (MANWIDTH=80), under the C locale and under UTF-8, fits in 80
# columns: nothing wraps on the reader's screen.
# Usage: man_width_test.sh page...
set -uo pipefail
fail=0
if ! command -v man >/dev/null; then
  echo "FAIL: man is missing (apt-get install man-db)"
  exit 1
fi
locales=(C)
if locale -a 2>/dev/null | grep -qiE '^c\.utf-?8$'; then locales+=(C.UTF-8); fi
for page in "$@"; do
  for loc in "${locales[@]}"; do
    rendered=$(LC_ALL=$loc MANPAGER=cat PAGER=cat MANWIDTH=80 man -l "$page" 2>&1)
    # Counted in characters, as the terminal shows them.
    export LC_ALL=C.UTF-8
    number=0
    while IFS= read -r line; do
      number=$((number + 1))
      if [ "${#line}" -gt 80 ]; then
        echo "FAIL: $(basename "$page") under $loc, line $number has ${#line} columns:"
        printf '%s\n' "$line"
        fail=1
      fi
    done <<<"$rendered"
    unset LC_ALL
  done
done
if [ "$fail" -ne 0 ]; then exit 1; fi
echo "man pages: every line within 80 columns at MANWIDTH=80 (${locales[*]})"
