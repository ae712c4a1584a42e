#pragma once

namespace velor::test
{
/** Makes a bare X server (Xvfb without a window manager) safe for JUCE windows. JUCE 7 writes the
    window-manager atoms it finds; on a fresh server some do not exist yet, the write carries a
    null atom, and a process without an X error handler of its own (a test, a plug-in) is killed.
    Creating the atoms first avoids that, and an X error handler of the process's own keeps any
    other protocol error (a window closed by another process sharing the server) from killing it.
    Linking this file does both when the process starts, before JUCE first opens the display. */
void prepareBareXServer();
} // namespace velor::test
