/*
 * Repaints one terminal line in place: update() draws the bar, finish() erases it, and the flag
 * set by the one and cleared by the other keeps finish() from printing when nothing was drawn.
 */
#include "ProgressBar.h"

#include <unistd.h>

namespace velor::render
{
ProgressBar::ProgressBar (std::FILE* terminal, bool shown)
    : stream (terminal)
    , active (shown && isTerminal (terminal))
{
}

ProgressBar::~ProgressBar()
{
    finish();
}

bool ProgressBar::isTerminal (std::FILE* s)
{
    return s != nullptr && isatty (fileno (s)) != 0;
}

void ProgressBar::update (double fraction)
{
    if (! active)
        return;

    const auto now = juce::Time::getMillisecondCounterHiRes();
    // The first draw and a fraction of 1 or more skip the 100 ms wait, so the bar appears at once
    // and can show 100%.
    if (drawn && now - lastDraw < 100.0 && fraction < 1.0)
        return;

    constexpr int width = 32;
    const auto done = juce::jlimit (0, width, (int) std::lround (fraction * width));
    const auto text = label + " [" + juce::String::repeatedString ("#", done) + juce::String::repeatedString ("-", width - done) + "] "
                      + juce::String (juce::jlimit (0, 100, (int) std::lround (fraction * 100.0))) + "%";
    std::fprintf (stream, "\r\033[K%s", text.toRawUTF8());
    std::fflush (stream);
    lastDraw = now;
    drawn = true;
}

void ProgressBar::finish()
{
    if (! drawn)
        return;

    std::fprintf (stream, "\r\033[K");
    std::fflush (stream);
    drawn = false;
}
} // namespace velor::render
