#!/usr/bin/env bash
# The Windows zip as a user unpacks it: one folder named as the zip, holding exactly the files in
# EXPECTED_FILES; its fervo-render.exe renders the demo song under Wine through the VST3 bundle
# beside it, and that bundle loads in the Windows velor-probe and reports what the Linux probe
# reports on the Linux bundle (tests/windows/probe_matches_linux.sh).
# Usage: windows_zip.sh ZIP EXPECTED_FILES WINE_RUN PREFIX PROBE.exe LINUX_BUILD OUT
set -uo pipefail
zip="$1"
expected="$2"
wine_run="$3"
prefix="$4"
probe="$5"
linux_build="$6"
out="$7"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

command -v unzip >/dev/null || { echo "FAIL: unzip is missing (scripts/setup --package installs it)"; exit 1; }
[ -f "$zip" ] || { echo "FAIL: no zip at $zip (scripts/package makes it)"; exit 1; }
[ -f "$probe" ] || { echo "FAIL: no Windows velor-probe at $probe (scripts/build --windows velor-probe)"; exit 1; }

rm -rf "$out"
mkdir -p "$out"
folder="$(basename "$zip" .zip)"
unzip -Z1 "$zip" | grep -v '/$' >"$out/listing.txt"
sed 's/^/    /' "$out/listing.txt"
if ! diff <(sed "s|^|$folder/|" "$expected" | sort) <(sort "$out/listing.txt") >"$out/listing.diff"; then
    echo "FAIL: the zip does not hold exactly $folder/ and the files of $(basename "$expected"):"
    cat "$out/listing.diff"
    exit 1
fi
echo "ok: the zip holds exactly $folder/ and the files of $(basename "$expected")"

unzip -q "$zip" -d "$out/unpacked" || { echo "FAIL: unzip cannot unpack the zip"; exit 1; }
(cd "$out/unpacked/$folder" && "$wine_run" "$prefix" ./fervo-render.exe -o demo.wav --plugin </dev/null 2>&1 | tr -d '\r') >"$out/render.txt"
if grep -qx 'Processor  .*, VST3 Orvane Saturator.vst3' "$out/render.txt" && [ -s "$out/unpacked/$folder/demo.wav" ]; then
    echo "ok: the zip's fervo-render.exe renders the demo song through the bundle beside it"
else
    echo "FAIL: the zip's fervo-render.exe does not render through the bundle beside it:"
    cat "$out/render.txt"
    exit 1
fi
echo "== the zip's VST3 bundle in the Windows velor-probe under Wine, held to the Linux probe"
"$here/../windows/probe_matches_linux.sh" "$wine_run" "$prefix" "$probe" "$out/unpacked/$folder/Orvane Saturator.vst3" \
    "$linux_build" "$out/probe"
