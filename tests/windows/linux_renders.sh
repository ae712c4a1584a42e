#!/usr/bin/env bash
# Renders the demo song through the Linux build's VST3 bundle and through its fervo-render's own
# processor in every setting of SETTINGS, as 32-bit float WAV files OUT/vst3/NAME.wav and
# OUT/builtin/NAME.wav: what the Windows build's renders are compared with.
# Usage: linux_renders.sh LINUX_BUILD SETTINGS OUT
set -euo pipefail
artefacts="$1/OrvaneSaturator_artefacts/Release"
render="$artefacts/fervo-render"
settings="$2"
out="$3"
[ -x "$render" ] || { echo "FAIL: no Linux fervo-render at $render (scripts/test --windows builds it)"; exit 1; }

source "$(dirname "${BASH_SOURCE[0]}")/render_settings.sh"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
rm -rf "$out"
mkdir -p "$out/vst3" "$out/builtin"
while read_render_setting; do
    HOME="$home" "$render" --plugin "$artefacts/VST3/Orvane Saturator.vst3" --float -o "$out/vst3/$name.wav" "${arguments[@]}" >/dev/null
    HOME="$home" "$render" --builtin --float -o "$out/builtin/$name.wav" "${arguments[@]}" >/dev/null
done <"$settings"
echo "rendered $(ls "$out/vst3" | wc -l) settings into $out/vst3 and $out/builtin"
