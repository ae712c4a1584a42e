#include "BareXServer.h"

#include <X11/Xlib.h>

#include <initializer_list>

namespace velor::test
{
namespace
{
// Left open: Xvfb resets, forgetting every atom, when its last client disconnects.
Display* keptOpen = nullptr;
} // namespace

void prepareBareXServer()
{
    static bool done = false;
    if (done)
        return;
    done = true;

    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    // Atoms a window manager would normally have created; JUCE only looks them up.
    for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE" })
        XInternAtom (display, name, False);
    XSync (display, False);
    keptOpen = display;
}

// JUCE looks the atoms up once, when it first opens the display, so this runs before main.
const bool preparedAtStart = (prepareBareXServer(), true);
} // namespace velor::test
