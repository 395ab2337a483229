#!/usr/bin/env bash
# Reads the app over AT-SPI as a screen reader does, on a private X server
# and session bus: the road to a paid order and a banner page's store; with
# "orca", the paying road as GNOME Orca says it; with "orca NAME", the road
# of orca_NAME_road.py as Orca says it.
# Usage: tests/atspi/run.sh [build dir] [orca [NAME]]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../../build}" && pwd)"
if [ "${2:-}" = "orca" ]; then
  name="${3:-}"
  script="$here/orca${name:+_$name}_road.py"
  log="$build/atspi-orca${name:+-$name}-road.log"
  command=("$script" --build "$build" --log "$log" --orca-log "$build/orca${name:+-$name}-debug.log")
else
  log="$build/atspi-road.log"
  command=("$here/paying_road.py" --build "$build" --log "$log")
fi
status=0
timeout -k 10 "${HEYUEFANG_ATSPI_TIMEOUT:-300}" \
  dbus-run-session -- /usr/bin/python3 -B "${command[@]}" </dev/null || status=$?
if [ "$status" -ne 0 ]; then
  [ "$status" -eq 124 ] && echo "the AT-SPI road timed out"
  echo "app and shop server console: $log"
fi
exit "$status"
