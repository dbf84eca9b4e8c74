#!/usr/bin/env bash
# Runs quill on one end-to-end fixture and compares what it did, byte for
# byte, with what the fixture expects.
#
# Usage: run_e2e.sh QUILL_BINARY FIXTURE_DIR
#
# A fixture folder holds the input files of the run and:
#   args              optional; the command-line arguments, one per line
#   setup             optional; a bash script run in the run directory first
#                     (chmod, touch -d for file stamps, ...)
#   expected/console  the bytes quill writes to standard output
#   expected/exit_code
#   expected/stderr   optional; the bytes quill writes to standard error
#   expected/files/   each file in it must exist in the run directory with
#                     the same bytes (subfolders included)
#   expected/absent   optional; names, one per line, that must not exist
# The elapsed seconds of "Complete [ ... sec]." are masked on both sides, and
# @TODAY@ in an expected file stands for today's date as mm/dd/yy.
set -uo pipefail

quill=$(realpath "$1")
fixture=$(realpath "$2")
export TZ=UTC LC_ALL=C

work=$(mktemp -d)
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
run=$work/run
mkdir "$run"
(cd "$fixture" && tar cf - --exclude=./expected --exclude=./args \
  --exclude=./setup .) | (cd "$run" && tar xf -)

if [ -f "$fixture/setup" ]; then
  (cd "$run" && bash "$fixture/setup") || {
    echo "setup failed"
    exit 1
  }
fi

args=()
if [ -f "$fixture/args" ]; then
  mapfile -t args <"$fixture/args"
fi

today=$(date +%m/%d/%y)
(cd "$run" && "$quill" "${args[@]}" </dev/null >"$work/console" 2>"$work/stderr")
echo $? >"$work/exit_code"

# Prepares a file for comparison: the elapsed figure masked, @TODAY@ filled.
normalize() {
  sed -e 's/Complete \[[^]]*sec\]\./Complete [#.### sec]./g' \
    -e "s|@TODAY@|$today|g" "$1"
}

failed=0
# Compares expected file $1 with actual file $2 under the name $3.
check() {
  if [ ! -e "$2" ]; then
    echo "FAIL $3: missing"
    failed=1
    return
  fi
  if ! cmp -s <(normalize "$1") <(normalize "$2"); then
    echo "FAIL $3 differs (expected, then actual):"
    cmp <(normalize "$1") <(normalize "$2")
    normalize "$1" | od -An -c | head -40
    echo "---"
    normalize "$2" | od -An -c | head -40
    failed=1
  fi
}

check "$fixture/expected/console" "$work/console" console
check "$fixture/expected/exit_code" "$work/exit_code" exit_code
if [ -f "$fixture/expected/stderr" ]; then
  check "$fixture/expected/stderr" "$work/stderr" stderr
fi
if [ -d "$fixture/expected/files" ]; then
  while IFS= read -r -d '' file; do
    name=${file#"$fixture/expected/files/"}
    check "$file" "$run/$name" "$name"
  done < <(find "$fixture/expected/files" -type f -print0)
fi
if [ -f "$fixture/expected/absent" ]; then
  while IFS= read -r name; do
    [ -z "$name" ] && continue
    if [ -e "$run/$name" ]; then
      echo "FAIL $name: exists but must not"
      failed=1
    fi
  done <"$fixture/expected/absent"
fi

if [ -s "$work/stderr" ]; then
  echo "stderr:"
  cat "$work/stderr"
fi
exit $failed
