# Helpers of the benchmark scripts, sourced by bench/run and bench/anyorder.

# The Release build of quill and the generator in $build (set by the caller).
build_bench() {
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILL_TESTS=OFF \
    -DQUILL_BENCH=ON >/dev/null
  cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" \
    --target quill quill_gen quill_read_floor >/dev/null
}

# Installs /usr/bin/time (Debian package time) where it is missing and we
# may; fails otherwise.
need_time() {
  [ -x /usr/bin/time ] && return 0
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y time >/dev/null ||
      { apt-get update >/dev/null &&
        DEBIAN_FRONTEND=noninteractive apt-get install -y time >/dev/null; }
  else
    echo "the benchmarks need /usr/bin/time (Debian package time)" >&2
    return 1
  fi
}

# Microseconds since some fixed point, from bash itself.
now_us() { local t=${EPOCHREALTIME/[.,]/}; echo "$t"; }

# Runs "$@" once and prints its wall time in microseconds.
time_us() {
  local t0 t1
  t0=$(now_us)
  "$@"
  t1=$(now_us)
  echo $((t1 - t0))
}

# Median of the numbers on standard input.
median() { sort -g | awk '{ v[NR] = $1 } END {
  if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Minimum, median, upper quartile and maximum of the numbers on standard
# input, with $1 decimals, in columns of width $2 parted by $3 (a space
# unless given).
spread() {
  sort -g | awk -v d="$1" -v w="$2" -v s="${3:- }" '{ v[NR] = $1 } END {
    if (NR == 0) { printf "%*s%s%*s%s%*s%s%*s", w, "-", s, w, "-", s, w, "-", s, w, "-"; exit }
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    q = v[int((3 * NR + 3) / 4)]
    printf "%*.*f%s%*.*f%s%*.*f%s%*.*f", w, d, v[1], s, w, d, m, s, w, d, q, s, w, d, v[NR] }'
}

# Peak resident memory in KiB of one run of the command $2... (quill and
# its configuration, perhaps behind taskset) in directory $1.
peak_rss() {
  (cd "$1" && /usr/bin/time -v "${@:2}" 2>&1 >/dev/null |
    awk -F': ' '/Maximum resident set size/ { print $2 }')
}

# Sets the variable named $1 to the bytes this shell and the children it has
# waited for have read so far (the rchar line of /proc/self/io; read by the
# builtin, so that "self" is this shell, not a child of it).
rchar_into() {
  local key value
  while read -r key value; do
    if [ "$key" = rchar: ]; then
      printf -v "$1" %s "$value"
      return 0
    fi
  done </proc/self/io
  return 1
}

# Prints the bytes that one run of the command $2... (quill and its
# configuration, perhaps behind taskset; absolute paths) reads in directory
# $1, its history file removed first. Reads through read and pread count,
# whatever the thread; pages of a mapped file would not.
bytes_read() {
  (
    cd "$1" && rm -f STAT.TXT
    local before after
    rchar_into before
    "${@:2}" >/dev/null 2>&1 || true
    rchar_into after
    echo $((after - before))
  )
}

# Rewrites list $1 into file $2 with its nodes in numeric order of net and
# node and the points of each node in reverse, as many keepers keep it; the
# heading stays first, ";" closes each node. The file is written 4 MiB at a
# time, as quill_gen writes its lists whole, so that both pairs lie alike in
# the page cache: written 4 KiB at a time, as awk writes, the kernel keeps
# the file in small pages and reads it back at half the speed.
numeric_order() {
  awk 'BEGIN { OFS = "\t"; net = -1; node = 0 }
    /^B/ {
      split($0, part, /[:\/\r]/)
      net = part[2] + 0; node = part[3] + 0
      print net, node, 0, $0; next
    }
    /^;/ { if (net < 0) print -1, 0, NR, $0; else print net, node, 2000000000, $0; next }
    { print net, node, 1000000000 - NR, $0 }' "$1" |
    sort -t "$(printf '\t')" -k1,1n -k2,2n -k3,3n -s |
    awk -F '\t' '{ key = $1 "/" $2 "/" $3; if (key == last && $3 == 2000000000) next
      last = key; print $4 }' | dd of="$2" bs=4M iflag=fullblock status=none
}

# Writes the configuration $1 for lists $2 and $3; $4 is "ANYORDER" or
# empty.
configure() {
  printf '%s\r\n' "OLDPOINTLIST $2" "NEWPOINTLIST $3" "OUTFILE REPORT.TXT" \
    "STATFILE STAT.TXT" 'NOTPOINT "Reserved"' ${4:+"$4"} "COMPLETE." >"$1"
}
