#!/usr/bin/env bash
# Starts the standalone app on a private Xvfb with no sound card, opens "Audio/MIDI Settings..."
# from the window's Options menu, closes the settings and then the app, which must quit by itself
# with status 0.
# Usage: standalone_audio_settings.sh APP OUTPUT_FOLDER   (VELOR_DAW_DISPLAY picks the display, :71 by default)
set -uo pipefail
app="$1"
out="$2"
display="${VELOR_DAW_DISPLAY:-:71}"

for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup installs it)"; exit 1; }
done

mkdir -p "$out"
rm -f "$out"/*.png
source "$(dirname "${BASH_SOURCE[0]}")/../support/private_display.sh"
start_private_display "$display" VELOR_DAW_DISPLAY

# No sound server and no sound card: the app has to run without an audio device.
HOME="$home" XDG_CONFIG_HOME="$home/.config" PULSE_SERVER=none "$app" >"$out/app.log" 2>&1 &
app_pid=$!

wait_for_window()
{
    local found=""
    for _ in $(seq 100); do
        found="$(xdotool search --name "$1" 2>/dev/null | head -n 1)"
        [ -n "$found" ] && break
        sleep 0.1
    done
    echo "$found"
}

window="$(wait_for_window '^Orvane Saturator$')"
[ -n "$window" ] || { echo "FAIL: the app's window did not appear"; exit 1; }
echo "ok: the app's window appeared"
sleep 1.5
eval "$(xdotool getwindowgeometry --shell "$window")"

# The Options button sits at the left of the window's own title bar; its menu starts with
# "Audio/MIDI Settings...".
xdotool mousemove "$((X + 36))" "$((Y + 14))" click 1
sleep 0.5
import -window root "$out/01-options-menu.png"
# The menu opens below the button, its first item about 26 pixels below the window's top.
xdotool mousemove "$((X + 120))" "$((Y + 27))" sleep 0.2 click 1
settings="$(wait_for_window 'Audio/MIDI Settings')"
if [ -z "$settings" ]; then
    import -window root "$out/02-no-settings.png"
    echo "FAIL: the audio settings did not open (screenshots in $out)"
    exit 1
fi
sleep 0.8
import -window root "$out/02-audio-settings.png"
kill -0 "$app_pid" 2>/dev/null || { echo "FAIL: the app stopped while showing its audio settings"; exit 1; }
echo "ok: \"Audio/MIDI Settings...\" opened without an audio device"

xdotool key --window "$settings" Escape 2>/dev/null
for _ in $(seq 30); do
    [ -z "$(xdotool search --name 'Audio/MIDI Settings' 2>/dev/null)" ] && break
    sleep 0.1
done
[ -z "$(xdotool search --name 'Audio/MIDI Settings' 2>/dev/null)" ] || { echo "FAIL: the audio settings did not close"; exit 1; }
echo "ok: the audio settings closed"

xdotool mousemove "$((X + WIDTH - 21))" "$((Y + 16))" click 1
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app_pid" 2>/dev/null; then
    echo "FAIL: the app did not quit from its close button"
    exit 1
fi
wait "$app_pid"
status=$?
app_pid=""
if [ "$status" -ne 0 ]; then
    echo "FAIL: the app quit with status $status"
    tail -n 20 "$out/app.log"
    exit 1
fi
echo "ok: the app quit with status 0 (screenshots in $out)"
