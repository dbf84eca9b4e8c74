# Sourced by the install and package tests: checks the systemd units that an
# install put into a directory. Sets fail=1 and says why on a fault.

# The highest exposure that `systemd-analyze security` may give the service.
max_exposure=2.0

# check_unit_path UNIT TEMPLATE BINARY: UNIT is TEMPLATE with BINARY as the
# path of quill, and nothing else changed.
check_unit_path() {
  local unit=$1 template=$2 binary=$3
  if ! sed "s|@QUILL_BINARY@|$binary|" "$template" | cmp -s - "$unit"; then
    echo "FAIL: $unit is not its template with quill at $binary:"
    grep -n 'ExecStart' "$unit" || true
    fail=1
  fi
}

# check_units DIR: systemd-analyze verifies quill.service and quill.timer in
# DIR without a word and rates the service's exposure at most max_exposure.
# Returns 77 without checking when systemd-analyze is not installed.
check_units() {
  local dir=$1 log exposure verified=yes
  command -v systemd-analyze >/dev/null || return 77
  log=$(cd "$dir" && systemd-analyze verify --man=no ./quill.timer ./quill.service 2>&1) ||
    verified=no
  if [ "$verified" = no ] || [ -n "$log" ]; then
    echo "FAIL: systemd-analyze verify finds fault with the units in $dir:"
    printf '%s\n' "$log"
    fail=1
  fi
  log=$(cd "$dir" && systemd-analyze security --offline=yes ./quill.service 2>&1) || true
  exposure=$(sed -n 's/.*Overall exposure level for quill\.service: \([0-9.]*\).*/\1/p' <<<"$log")
  if [ -z "$exposure" ]; then
    echo "FAIL: systemd-analyze security gives no exposure for quill.service:"
    printf '%s\n' "$log"
    fail=1
  elif ! awk -v e="$exposure" -v m="$max_exposure" 'BEGIN { exit !(e <= m) }'; then
    echo "FAIL: quill.service has an exposure of $exposure, above $max_exposure:"
    grep '✗' <<<"$log" || true
    fail=1
  fi
  return 0
}
