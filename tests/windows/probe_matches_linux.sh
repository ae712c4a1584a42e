#!/usr/bin/env bash
# Runs the Windows velor-probe under Wine on the Windows build's VST3 bundle and the Linux
# velor-probe on the Linux bundle, in each of a table of settings, and holds the Windows report to
# the Linux one: the classes and their identity, the buses, the latency, the tail, all 54
# parameters with their values, and the output of a test tone. Only the bundle's path differs.
# Usage: probe_matches_linux.sh WINE_RUN PREFIX PROBE.exe BUNDLE LINUX_BUILD OUT
set -uo pipefail
wine_run="$1"
prefix="$2"
probe="$3"
bundle="$4"
linux_build="$5"
out="$6"
linux_probe="$linux_build/tools/velor-probe"
[ -x "$linux_probe" ] || { echo "FAIL: no Linux velor-probe at $linux_probe (scripts/test --windows builds it)"; exit 1; }

# The latency of each setting: none, the oversampling filters alone, the crossover with them.
settings=(
    ""
    "--set oversampling=Off"
    "--set oversampling=2x"
    "--set oversampling=16x"
    "--set bands=2 --set oversampling=Off"
    "--set bands=3"
    "--set bands=5 --set oversampling=8x"
    "--set bands=4 --set oversampling=16x --set bypass=on"
)

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
rm -rf "$out"
mkdir -p "$out"
failed=0
for index in "${!settings[@]}"; do
    setting="${settings[$index]}"
    # shellcheck disable=SC2086 # each setting is a list of options
    HOME="$home" "$linux_probe" $setting >"$out/$index-linux.txt" 2>&1
    # shellcheck disable=SC2086
    "$wine_run" "$prefix" "$probe" "$bundle" $setting </dev/null 2>&1 | tr -d '\r' >"$out/$index-windows.txt"
    latency="$(grep '^Latency' "$out/$index-windows.txt")"
    if ! grep -q '^Parameters  54$' "$out/$index-windows.txt"; then
        echo "FAIL [${setting:-default}]: the Windows probe did not report 54 parameters (see $out/$index-windows.txt)"
        failed=1
    elif ! diff <(grep -v '^Bundle ' "$out/$index-linux.txt") <(grep -v '^Bundle ' "$out/$index-windows.txt") >"$out/$index.diff"; then
        echo "FAIL [${setting:-default}]: the Windows report differs from the Linux one:"
        cat "$out/$index.diff"
        failed=1
    else
        echo "ok [${setting:-default}]: $(echo "${latency#Latency}"), as on Linux"
    fi
done
exit "$failed"
