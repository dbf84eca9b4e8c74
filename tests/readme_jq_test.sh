#!/usr/bin/env bash
# The README's jq one-liners for the change log run on the log of the
# README's example and print what the README says they print.
# Usage: readme_jq_test.sh QUILL_BINARY README
set -euo pipefail
quill=$(realpath "$1")
readme=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! command -v jq >/dev/null; then
  echo "FAIL: jq is missing (apt-get install jq, or scripts/install-deps --test)"
  exit 1
fi

cd "$work"
# The example: one changed sysop, one change of flags alone, new points in
# two nets.
printf '%s\r\n' 'Boss,2:5020/1' \
  'Point,1,A,Moscow,Ivan_Petrov,-Unpublished-,9600,XA' \
  'Point,2,B,Moscow,Olga_Sidorova,-Unpublished-,9600,XA' ';' \
  'Boss,2:5030/7' 'Point,1,C,Peter,Anna_Belova,-Unpublished-,9600,XA' ';' \
  >old.pnt
printf '%s\r\n' 'Boss,2:5020/1' \
  'Point,1,A,Moscow,Pavel_Orlov,-Unpublished-,9600,XA' \
  'Point,2,B,Moscow,Olga_Sidorova,-Unpublished-,9600,XA,CM' \
  'Point,3,D,Moscow,Kim_Ray,-Unpublished-,9600,XA' ';' \
  'Boss,2:5030/7' 'Point,1,C,Peter,Anna_Belova,-Unpublished-,9600,XA' \
  'Point,2,E,Peter,Yuri_Lis,-Unpublished-,9600,XA' \
  'Point,3,F,Peter,Boris_Kim,-Unpublished-,9600,XA' ';' >new.pnt
printf '%s\r\n' 'OLDPOINTLIST old.pnt' 'NEWPOINTLIST new.pnt' \
  'OUTFILE report.txt' 'CHANGELOG changes.jsonl' 'COMPLETE.' >quill.cfg
"$quill" >/dev/null

# The sh block after "Questions a keeper asks of the log", and the block
# after it, what it prints.
awk '/^Questions a keeper asks of the log/ { found = 1 }
  found && /^```/ { block++; next }
  found && block == 1 && !/^#/ { print > "commands" }
  found && block == 3 { print > "expected" }
  block == 4 { exit }' "$readme"
if [ ! -s commands ] || [ ! -s expected ]; then
  echo "FAIL: the README's one-liners or their output were not found"
  exit 1
fi
bash -eo pipefail commands >got
if ! cmp -s expected got; then
  echo "FAIL: the README's one-liners print otherwise:"
  diff expected got || true
  exit 1
fi
echo "$(wc -l <commands) one-liners print what the README says"
