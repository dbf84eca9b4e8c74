#!/usr/bin/env bash
# Draws charts of a few statistics files with quill-stats, then checks that
# each is well-formed XML (xmllint) and renders as an image (rsvg-convert).
# Usage: check_charts.sh QUILL_STATS [OUTDIR]. Exits 77 (skipped) when
# xmllint or rsvg-convert is not installed.
set -euo pipefail
stats=$1
out=${2:-charts}
for tool in xmllint rsvg-convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is not installed; skipping the chart checks"
    exit 77
  fi
done
mkdir -p "$out"

# One record: the date, then the nine counts behind the bytes 1 to 8 and 11.
record() {
  printf '%s\001%s\002%s\003%s\004%s\005%s\006%s\007%s\010%s\013%s\r\n' "$@"
}

# Weekly runs: a list that grows slowly, with ups and downs.
# Usage: weekly COUNT >FILE.
weekly() {
  local nodes=118 points=1480 real=890 seed=7 week date
  local deleted new changed new_nodes new_points new_real
  for week in $(seq 0 $(($1 - 1))); do
    seed=$(((seed * 1103515245 + 12345) % 2147483648))
    deleted=$((seed % 10)) new=$((seed / 10 % 15)) changed=$((seed / 150 % 9))
    new_nodes=$((nodes + seed / 1350 % 3 - 1))
    new_points=$((points - deleted + new))
    new_real=$((real + seed / 4050 % 10 - 3))
    date=$(date -u -d "2000-01-03 + $((week * 7)) days" +%m/%d/%y)
    record "$date" $nodes $new_nodes $points $new_points $deleted $new \
      $real $new_real $changed
    nodes=$new_nodes points=$new_points real=$new_real
  done
  printf '\032'
}
weekly 52 >"$out/year.dat"
# Histories of a week, a quarter, a year and ten years.
for count in 1 10 60 520; do weekly $count >"$out/weeks$count.dat"; done

record 12/19/00 120 121 1500 1510 3 13 900 905 7 >"$out/one.dat"
: >"$out/flat.dat"
for i in 1 2 3 4; do record 0$i.01.01 0 0 0 0 0 0 0 0 0 >>"$out/flat.dat"; done
: >"$out/empty.dat"
{
  record '<&"dates">' 1 2 3 4 5 6 7 8 9
  printf 'not a record\r\n'
  record 'x' -2147483648 2147483647 0 -2147483648 0 0 0 2147483647 0
} >"$out/odd.dat"

status=0
for name in year weeks1 weeks10 weeks60 weeks520 one flat empty odd; do
  if ! "$stats" --svg "$out/$name.svg" "$out/$name.dat" >"$out/$name.txt" \
    2>"$out/$name.err"; then
    echo "FAIL $name: quill-stats failed: $(cat "$out/$name.err")"
    status=1
    continue
  fi
  if ! xmllint --noout "$out/$name.svg"; then
    echo "FAIL $name: not well-formed XML"
    status=1
  elif ! rsvg-convert -o "$out/$name.png" "$out/$name.svg"; then
    echo "FAIL $name: rsvg-convert cannot render it"
    status=1
  elif [ "$(head -c 8 "$out/$name.png" | od -An -tx1 | tr -d ' \n')" != \
    89504e470d0a1a0a ]; then
    echo "FAIL $name: no PNG came out"
    status=1
  else
    echo "ok $name: $out/$name.png"
  fi
done
[ "$(grep -c . "$out/year.txt")" -eq 53 ] || {
  echo "FAIL year: the table should have a header and 52 rows"
  status=1
}
exit $status
