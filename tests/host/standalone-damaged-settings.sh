#!/usr/bin/env bash
# Starts the standalone app with damaged saved states in its settings file: each must start
# and keep running (a crash or a failed start fails the test). Needs a display.
set -uo pipefail
app="$1"
[ -n "${DISPLAY:-}" ] || { echo "no display"; exit 77; }

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.config"
settings="$home/.config/Orvane Saturator.settings"

for state in "-5.AAAA" "99999999999.AAAA" "4294967295.A" ".AAAA" "8.!!!!!!!!"; do
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="filterState" val="%s"/>\n</PROPERTIES>\n' "$state" >"$settings"
    HOME="$home" timeout 2 "$app" >/dev/null 2>&1
    status=$?
    if [ "$status" -ne 124 ]; then
        echo "the app stopped with status $status on filterState \"$state\""
        exit 1
    fi
done
echo "the app survived every damaged state"
