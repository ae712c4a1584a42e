#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>

namespace velor::render
{
/** A one-line progress bar on a terminal. It draws only when `shown` is true and the stream is a
    terminal, redraws at most every tenth of a second, and clears its line when it is done, so
    logs and pipes never see it. */
class ProgressBar
{
public:
    ProgressBar (std::FILE* terminal, bool shown);
    ~ProgressBar();

    void setLabel (const juce::String& text) { label = text; }
    /** Fraction done, 0 to 1. */
    void update (double fraction);
    void finish();

    static bool isTerminal (std::FILE* stream);

private:
    std::FILE* stream;
    const bool active;
    juce::String label;
    double lastDraw = 0.0;
    bool drawn = false;
};
} // namespace velor::render
