#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace velor
{
/** The time constants and frequency smoothing of one analyser speed. */
struct AnalyzerTiming
{
    float averagingMs;
    float attackMs;
    float releaseMs;
    float widthOctaves;
};

/** The spectrum analyser's view settings. They belong to the process, not to one analyser: every
    open editor in a host shows and changes the same settings, and the editors keep them in the
    maker's settings file for the next session. They are atomics, so any thread may read them; the
    editors write them on the message thread. */
class AnalyzerSettings
{
public:
    enum View
    {
        bothFeeds = 0,
        postOnly = 1,
        preOnly = 2,
        off = 3
    };

    enum Speed
    {
        slow = 0,
        medium = 1,
        fast = 2
    };

    static int view() noexcept;
    static void setView (int newView) noexcept;
    static bool isFrozen() noexcept;
    static void setFrozen (bool shouldFreeze) noexcept;
    static int speed() noexcept;
    static void setSpeed (int newSpeed) noexcept;
    /** The shown level range in dB, 0 to 140; 0 leaves each analyser its own floor. */
    static float range() noexcept;
    static void setRange (float decibels) noexcept;
    /** The tilt in dB per octave around 1 kHz, 0 to 9. */
    static float slope() noexcept;
    static void setSlope (float decibelsPerOctave) noexcept;
    /** Back to both feeds, medium speed, not frozen, the own floor and 4.5 dB/oct. */
    static void reset() noexcept;

    /** Reads the view, speed, range and slope kept in a settings file; what is missing or not a
        number stays as it is, and values out of range are limited. Freezing is never kept. */
    static void restoreFrom (const juce::PropertySet& settings);
    /** Keeps the view, speed, range and slope in a settings file. */
    static void storeIn (juce::PropertySet& settings);

    static AnalyzerTiming timing (int speed) noexcept;

    /** Whether the current view shows a feed, given which feeds an analyser has. A view that names
        a missing feed shows the other one. */
    static bool showsPre (bool hasPre, bool hasPost) noexcept;
    static bool showsPost (bool hasPre, bool hasPost) noexcept;

    /** The settings menu: every item ticks the current state and applies its change when chosen,
        then calls afterChange. Message thread. */
    static juce::PopupMenu createMenu (bool hasPre, bool hasPost, std::function<void()> afterChange);

    static constexpr float defaultSlope = 4.5f;
};
} // namespace velor
