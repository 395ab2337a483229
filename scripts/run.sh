#!/usr/bin/env bash
# Installs what is missing, builds, starts the bundled local shop server in
# the background and the app against it; stops the server when the app exits.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
port="${HEYUEFANG_PORT:-8618}"
./build/tools/shop-server/heyuefang-shop-server --port "$port" &
server=$!
# SIGTERM: the server answers the request in hand, folds its log into
# shop.db, frees the folder and exits.
trap 'kill -TERM "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT
# Wait until the server answers (at most about five seconds).
for _ in $(seq 50); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.1
done
# The web pages' browser engine refuses its sandbox when run as root.
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
# Without a session bus the app's first D-Bus client would autolaunch one
# (dbus-launch --autolaunch and its dbus-daemon) that outlives it: the app
# gets a bus of its own instead, which ends with it.
launch=()
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null 2>&1; then
  launch=(dbus-run-session --)
fi
"${launch[@]}" ./build/heyuefang --api-base "http://127.0.0.1:$port/" "$@"
