#!/usr/bin/env bash
# Renders the demo song through the Windows build's VST3 bundle with the Windows fervo-render,
# under Wine, in every setting of SETTINGS, and compares each output with the Linux build's render
# of the same setting (linux_renders.sh): no sample may differ by more than -120 dBFS.
# Usage: render_matches_linux.sh WINE_RUN PREFIX RENDER.exe BUNDLE SETTINGS LINUX_RENDERS OUT
set -euo pipefail
wine_run="$1"
prefix="$2"
render="$3"
bundle="$4"
settings="$5"
linux_renders="$6"
out="$7"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

source "$here/render_settings.sh"
rm -rf "$out"
mkdir -p "$out"
while read_render_setting; do
    "$wine_run" "$prefix" "$render" --plugin "$bundle" --float -o "$out/$name.wav" "${arguments[@]}" </dev/null >"$out/$name.log" 2>&1 \
        || { echo "FAIL $name: the Windows fervo-render stopped:"; cat "$out/$name.log"; exit 1; }
done <"$settings"
python3 "$here/compare_renders.py" "$linux_renders" "$out" -120
