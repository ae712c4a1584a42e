#include "BareXServer.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <initializer_list>

namespace velor::test
{
namespace
{
// Left open: Xvfb resets, forgetting every atom, when its last client disconnects.
Display* keptOpen = nullptr;

/** Xlib's default handler ends the process on any protocol error. JUCE installs its own only in
    a standalone app, so a test would die when it asks about a window another test process has
    just closed (tests share the server). The error is reported and the request is dropped. */
int reportXError (Display*, XErrorEvent* event)
{
    std::fprintf (stderr, "X error %d for request %d ignored\n", (int) event->error_code, (int) event->request_code);
    return 0;
}
} // namespace

void prepareBareXServer()
{
    static bool done = false;
    if (done)
        return;
    done = true;

    XSetErrorHandler (reportXError);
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
