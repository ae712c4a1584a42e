#!/usr/bin/env bash
# Starts the Windows standalone app under Wine on the display it is given (scripts/test --windows
# gives the tests a private Xvfb), waits for its window, asks it to close as Windows' task
# manager does (WM_CLOSE) and expects the app to quit by itself with status 0. No sound card:
# the app must run without an audio device.
# Usage: standalone_starts_and_quits.sh WINE_RUN PREFIX APP.exe OUT
set -uo pipefail
wine_run="$1"
prefix="$2"
app="$3"
out="$4"
for tool in xdotool import; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup installs it)"; exit 1; }
done
[ -n "${DISPLAY:-}" ] || { echo "FAIL: no display (scripts/test --windows starts a private Xvfb)"; exit 1; }

mkdir -p "$out"
"$wine_run" "$prefix" "$app" </dev/null >"$out/standalone.log" 2>&1 &
app_pid=$!
trap 'kill "$app_pid" 2>/dev/null' EXIT

window=""
for _ in $(seq 300); do
    window="$(xdotool search --name '^Orvane Saturator$' 2>/dev/null | head -n 1)"
    [ -n "$window" ] && break
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
[ -n "$window" ] || { echo "FAIL: the app's window did not appear"; cat "$out/standalone.log"; exit 1; }
echo "ok: the app's window appeared"
sleep 2
import -window root "$out/standalone.png"

"$wine_run" "$prefix" taskkill /im "$(basename "$app")" >/dev/null 2>&1
status=""
for _ in $(seq 200); do
    if ! kill -0 "$app_pid" 2>/dev/null; then
        wait "$app_pid"
        status=$?
        break
    fi
    sleep 0.1
done
[ -n "$status" ] || { echo "FAIL: the app did not quit within 20 s of being asked to close"; exit 1; }
[ "$status" -eq 0 ] || { echo "FAIL: the app quit with status $status"; cat "$out/standalone.log"; exit 1; }
echo "ok: the app closed its window and quit with status 0"
