#!/usr/bin/env bash
# Uses the standalone app as a person would, in a real window on a private Xvfb: splits the band
# display, selects a band, drags a crossover, picks a style and turns Drive on the plate, turns the
# Output knob twice and presses undo. A screenshot follows every step; at the end the app is
# closed and the state it saved is decoded and checked.
# Usage: real_window_test.sh APP OUTPUT_FOLDER   (VELOR_WINDOW_DISPLAY picks the display, :71 by default)
set -uo pipefail
app="$1"
out="$2"
display="${VELOR_WINDOW_DISPLAY:-:71}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

for tool in Xvfb xdotool import convert python3; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done

mkdir -p "$out"
rm -f "$out"/*.png
source "$(dirname "${BASH_SOURCE[0]}")/../support/private_display.sh"
start_private_display "$display" VELOR_WINDOW_DISPLAY

HOME="$home" "$app" >/dev/null 2>&1 &
app_pid=$!
window=""
for _ in $(seq 100); do
    window="$(xdotool search --name '^Orvane Saturator$' 2>/dev/null | head -n 1)"
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "FAIL: the app's window did not appear"; exit 1; }
sleep 1.5

eval "$(xdotool getwindowgeometry --shell "$window")"
# The editor (960 x 640 at 100 %) fills the bottom of the window inside a 4-pixel border.
editor_x=$((X + (WIDTH - 960) / 2))
editor_y=$((Y + HEIGHT - 4 - 640))
# The band display starts below the 52-pixel header; the plate's panel lies at its lower middle.
screen_y=$((editor_y + 52))
plate_x=$((editor_x + 872 / 2 - 302))
plate_y=$((screen_y + 556 - 166))

step=0
shot()
{
    step=$((step + 1))
    sleep 0.4
    import -window root -crop "960x640+${editor_x}+${editor_y}" +repage "$out/$(printf '%02d' "$step")-$1.png"
}

at() { xdotool mousemove "$((editor_x + $1))" "$((editor_y + $2))"; }
click() { at "$1" "$2"; sleep 0.1; xdotool click 1; sleep 0.2; }
# A press at (x, y), a move to (x + dx, y + dy) in ten steps, a release.
drag()
{
    at "$1" "$2"
    sleep 0.1
    xdotool mousedown 1
    for i in $(seq 10); do
        at "$(($1 + $3 * i / 10))" "$(($2 + $4 * i / 10))"
        sleep 0.03
    done
    xdotool mouseup 1
    sleep 0.2
}

# The x of the brightest column of one row of the band display, in editor pixels.
brightest_column()
{
    convert "$1" +repage -crop "860x1+6+$2" +repage -depth 8 txt:- | python3 -c '
import re, sys
best, best_x = -1, -1
for line in sys.stdin:
    m = re.match(r"(\d+),0: \((\d+),(\d+),(\d+)", line)
    if m:
        x, r, g, b = map(int, m.groups())
        if r + g + b > best:
            best, best_x = r + g + b, x
print(best_x + 6)'
}

# Whether the plate's panel is painted: its area is far brighter than the display behind it.
plate_is_painted()
{
    local mean
    mean="$(convert "$1" +repage -crop "605x140+$((plate_x - editor_x))+$((plate_y - editor_y))" -colorspace Gray -format '%[fx:mean]' info:)"
    python3 -c "import sys; sys.exit(0 if $mean > 0.08 else 1)"
}

fail=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; fail=1; fi; }

shot open

# Split the one band with the display's add key, then select the lower band on the spectrum.
click 838 88
shot split
click 150 302
shot band-selected

# Find the crossover line on a row of the spectrum and drag it 80 pixels to the right.
row=300
before="$(brightest_column "$out/03-band-selected.png" "$row")"
drag "$before" "$row" 80 0
shot crossover-dragged
after="$(brightest_column "$out/04-crossover-dragged.png" "$row")"
check "the crossover line moved from x $before to about x $((before + 80)) (now $after)" "[ $((after - before)) -ge 70 ] && [ $((after - before)) -le 90 ]"

# The plate: Style dropdown at panel (106, 36) 100 x 24, Drive knob at panel (216, 14) 51 x 118.
plate=0
if plate_is_painted "$out/04-crossover-dragged.png"; then
    plate=1
    click $((plate_x - editor_x + 156)) $((plate_y - editor_y + 48))
    sleep 0.3
    xdotool key Down Down Down Return
    shot style-picked
    drag $((plate_x - editor_x + 241)) $((plate_y - editor_y + 73)) 0 -50
    shot drive-turned
else
    echo "skipped: the plate shows no panel yet, so Style and Drive cannot be reached"
fi

# Output: up 60 pixels (switches AUTO off), then down 100; undo takes back only the second turn.
drag 916 505 0 -60
shot output-up
drag 916 505 0 100
shot output-down
click 750 24
shot undone

# Close the window with its own close button; the app saves its state as it quits.
xdotool mousemove "$((X + WIDTH - 21))" "$((Y + 16))" click 1
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app_pid" 2>/dev/null; then
    echo "FAIL: the app did not quit"
    exit 1
fi
app_pid=""

settings="$home/.config/Orvane Saturator.settings"
[ -f "$settings" ] || { echo "FAIL: no settings file at $settings"; exit 1; }
state="$(python3 "$here/decode_state.py" "$settings")" || { echo "FAIL: the saved state does not decode"; exit 1; }
echo "saved: $state"
value() { python3 -c "import json, sys; print(json.loads(sys.argv[1]).get(sys.argv[2], ''))" "$state" "$1"; }

check "two bands" "[ \"$(value bands)\" = 2.0 ]"
check "the lower band is selected (fervoBand 0)" "[ \"$(value fervoBand)\" = 0 ]"
check "the crossover moved up from the split at 894 Hz" "python3 -c 'import sys; sys.exit(0 if float(\"$(value xover1)\") > 1300 else 1)'"
# 60 pixels up from 0 dB reach about +11.8 dB; the second turn ended well below that.
check "Output is back to its raised value after the undo" "python3 -c 'import sys; sys.exit(0 if abs(float(\"$(value output)\") - 11.8) < 1 else 1)'"
check "AUTO is off" "[ \"$(value autoGain)\" = 0.0 ]"
if [ "$plate" = 1 ]; then
    check "band 1's style changed" "[ \"$(value style)\" != 0.0 ]"
    check "band 1's Drive moved up from 9 dB" "python3 -c 'import sys; sys.exit(0 if float(\"$(value drive)\") > 10 else 1)'"
fi
echo "screenshots in $out"
exit "$fail"
