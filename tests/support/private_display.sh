# Sourced by the scripts that drive the standalone app in a real window: a private Xvfb on
# DISPLAY_NAME, a throw-away home folder, and on exit the app (app_pid), the server and the folder
# go again. Sets home, xvfb_pid, app_pid and DISPLAY.
# Usage: start_private_display DISPLAY_NAME OVERRIDE_VARIABLE
start_private_display()
{
    local display="$1" variable="$2"
    home="$(mktemp -d)"
    xvfb_pid=""
    app_pid=""
    trap stop_private_display EXIT

    Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY="$display"
    for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
    sleep 0.3
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "FAIL: Xvfb could not start on $display (in use? set $variable)"; exit 1; }
}

stop_private_display()
{
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$home"
}
