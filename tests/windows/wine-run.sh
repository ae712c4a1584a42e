#!/usr/bin/env bash
# Runs a Windows program under Wine in a Wine prefix of the Windows build's own, made on first use.
# CTest runs the Windows tests through it (CMAKE_CROSSCOMPILING_EMULATOR), and so do the test
# scripts; the programs' user folders are the prefix's, never a real user's. Windows need a
# display: scripts/test --windows gives the tests a private Xvfb.
# Usage: wine-run.sh PREFIX PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
prefix="$1"
shift

# Debian keeps the 64-bit loader in Wine's library folder rather than on the PATH.
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || { echo "wine-run.sh: $wine is missing (scripts/setup --windows installs wine64)" >&2; exit 1; }

export WINEPREFIX="$prefix"
# No Mono or Gecko installers, no crash dialogs, no debug chatter: a test fails with its exit status.
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG=-all
export VELOR_PRIVATE_WINE_PREFIX=1

if [ ! -f "$prefix/.velor-ready" ]; then
    mkdir -p "$prefix"
    (
        flock 9
        if [ ! -f "$prefix/.velor-ready" ]; then
            "$wine" wineboot --init >/dev/null 2>&1 || true
            "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
            "$(dirname "$wine")/wineserver" -w
            touch "$prefix/.velor-ready"
        fi
    ) 9>"$prefix.lock"
fi

# The prefix's system processes (services, devices, the desktop) start with the first program of a
# Wine server and keep its standard output and error open while they live, so a caller reading
# them would wait for the server's end: they are started here, with nothing to keep open.
"$wine" cmd /c exit </dev/null >/dev/null 2>&1
exec "$wine" "$@"
