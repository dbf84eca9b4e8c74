#!/usr/bin/env bash
# The exit code of every end-to-end fixture agrees with its console: 1 after
# a failure report ("Exception "), 2 after a stop line (" Error! ..." or
# "Error! Unexpected end of SysopsList.", or the usage line for more than
# one argument), 0 otherwise (a completed run or the usage text asked for).
# A script can then tell every failure by the code alone.
# Usage: exit_codes_test.sh E2E_DIR
set -uo pipefail
fail=0
for fixture in "$1"/*/; do
  console=$fixture/expected/console
  [ -f "$console" ] || continue
  if grep -aq 'Exception ' "$console"; then
    want=1
  elif grep -aq -e ' Error! ' -e 'Error! Unexpected end of SysopsList' "$console"; then
    want=2
  elif [ -f "$fixture/args" ] && [ "$(wc -l <"$fixture/args")" -gt 1 ]; then
    want=2
  else
    want=0
  fi
  got=$(cat "$fixture/expected/exit_code")
  if [ "$got" != "$want" ]; then
    echo "FAIL $(basename "$fixture"): exit code $got, its console calls for $want"
    fail=1
  fi
done
exit $fail
