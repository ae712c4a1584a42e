#!/usr/bin/env bash
# Puts the plug-in on a track in Ardour (headless, Dummy audio backend), plays, turns Drive, saves,
# closes, then opens the session in a second Ardour process and checks that the plug-in, Drive and
# its latency came back (for LV2, Drive in the plug-in's own state, which a snapshot saves).
# Usage: ardour_round_trip.sh VST3|LV2 BUNDLE EXPECTED_LATENCY [--installed]
# The bundle is linked into a temporary home; nothing is installed into the system's plug-in folders.
# With --installed the bundle is one installed in a folder of Ardour's own search path, where
# Ardour has to find it.
set -uo pipefail
format="$1"
bundle="$2"
latency="$3"
installed="${4:-}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

lua_tool="$(command -v ardour7-lua || true)"
[ -n "$lua_tool" ] || { echo "FAIL: ardour7-lua is missing (scripts/setup --daw installs Ardour)"; exit 1; }
[ -d "$bundle" ] || { echo "FAIL: no bundle at $bundle (build the ${format} target)"; exit 1; }

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" XDG_DATA_HOME="$home/.local/share"

# Ardour's own search paths only, as a user's Ardour has them.
[ "$installed" = --installed ] && unset VST3_PATH LV2_PATH
case "$format" in
    VST3)
        plugin="Orvane Saturator"
        if [ "$installed" != --installed ]; then
            mkdir -p "$home/.vst3"
            ln -s "$bundle" "$home/.vst3/"
            bundle="$home/.vst3/$(basename "$bundle")"
        fi
        # A headless Ardour only reads VST3 plug-ins its scanner has indexed, as the GUI does on
        # its first start; the index is keyed by the bundle's full path in the search path.
        scanner="$(ls /usr/lib/ardour*/ardour-vst3-scanner 2>/dev/null | head -n 1)"
        [ -n "$scanner" ] || { echo "FAIL: Ardour's VST3 scanner is missing"; exit 1; }
        if ! LD_LIBRARY_PATH="$(dirname "$scanner")" timeout 60 "$scanner" -q "$bundle"; then
            echo "FAIL: Ardour's VST3 scanner rejects the bundle"
            exit 1
        fi ;;
    LV2)
        plugin="https://kestlewood.com/plugins/orvane-saturator"
        if [ "$installed" != --installed ]; then
            mkdir -p "$home/lv2"
            ln -s "$bundle" "$home/lv2/"
            export LV2_PATH="$home/lv2"
        fi ;;
    *)
        echo "usage: $0 VST3|LV2 BUNDLE EXPECTED_LATENCY [--installed]"
        exit 2 ;;
esac

# Ardour sets Drive to 70 % of the range its control shows.
fraction=0.7
status=0
for phase in create reopen; do
    echo "== $phase"
    output="$(timeout 120 "$lua_tool" "$here/ardour_session.lua" "$phase" "$home/session" "$format" "$plugin" "$latency" "$fraction" 2>&1)"
    code=$?
    # The tool reports each cross-thread call; only our own lines and Ardour's errors matter.
    grep -E '^(ok|FAIL|note): |^Error|ERROR|FATAL|exception' <<<"$output"
    if [ "$code" -ne 0 ] || ! grep -q '^ok: the session closed' <<<"$output"; then
        [ "$code" -eq 124 ] && echo "FAIL: Ardour did not finish the $phase step within 120 s"
        echo "FAIL: the $phase step ended with status $code"
        status=1
        break
    fi
done
if [ "$status" -eq 0 ] && [ "$format" = LV2 ]; then
    # Drive's LV2 range is 0 to 36 dB, so 70 % of it is 25.2 dB.
    saved="$(python3 "$here/lv2_session_state.py" "$home/session/reopened.ardour" drive)" || saved="none"
    if python3 -c 'import sys; sys.exit(0 if abs(float(sys.argv[1]) - 25.2) < 1e-3 else 1)' "$saved" 2>/dev/null; then
        echo "ok: the reopened plug-in holds Drive $saved dB in its own state"
    else
        echo "FAIL: the reopened plug-in holds Drive $saved dB in its own state instead of 25.2"
        status=1
    fi
fi
exit "$status"
