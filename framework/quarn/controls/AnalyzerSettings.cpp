/*
 * Keeps one set of spectrum view settings for the whole process in atomics and builds the menu
 * that edits them. Each numeric setter limits its value before storing it, so the getters return
 * values in range whether a caller, a menu item or a settings file supplied them. restoreFrom()
 * and storeIn() pass four settings through a property set under fixed keys and leave the frozen
 * flag out. showsPre() and showsPost() combine the stored view with the feeds an analyser has.
 */
#include "AnalyzerSettings.h"

#include <atomic>
#include <cmath>

namespace velor
{
namespace
{
// Each value is atomic alone, not as a group: a reader on another thread during reset() may see
// the new view with the old speed.
std::atomic<int> currentView { AnalyzerSettings::bothFeeds };
std::atomic<bool> frozen { false };
std::atomic<int> currentSpeed { AnalyzerSettings::medium };
std::atomic<float> currentRange { 0.0f };
std::atomic<float> currentSlope { AnalyzerSettings::defaultSlope };

// Stored settings are found by these names; after a rename, restoreFrom() would miss values saved
// under the old one.
constexpr auto viewKey = "spectrumView", speedKey = "spectrumSpeed", rangeKey = "spectrumRange", slopeKey = "spectrumSlope";

juce::String rangeText (int decibels)
{
    return decibels == 0 ? juce::String ("Range: default") : "Range: " + juce::String (decibels) + " dB";
}

juce::String slopeText (float decibelsPerOctave)
{
    const auto isDefault = decibelsPerOctave == AnalyzerSettings::defaultSlope;
    const auto number = isDefault ? juce::String (decibelsPerOctave, 1) : juce::String (juce::roundToInt (decibelsPerOctave));
    return "Slope: " + number + " dB/oct" + (isDefault ? " (default)" : "");
}
} // namespace

int AnalyzerSettings::view() noexcept { return currentView.load(); }
void AnalyzerSettings::setView (int newView) noexcept { currentView = juce::jlimit ((int) bothFeeds, (int) off, newView); }
bool AnalyzerSettings::isFrozen() noexcept { return frozen.load(); }
void AnalyzerSettings::setFrozen (bool shouldFreeze) noexcept { frozen = shouldFreeze; }
int AnalyzerSettings::speed() noexcept { return currentSpeed.load(); }
void AnalyzerSettings::setSpeed (int newSpeed) noexcept { currentSpeed = juce::jlimit ((int) slow, (int) fast, newSpeed); }
float AnalyzerSettings::range() noexcept { return currentRange.load(); }
float AnalyzerSettings::slope() noexcept { return currentSlope.load(); }

void AnalyzerSettings::setRange (float decibels) noexcept
{
    // jlimit() would let NaN through, since comparisons with NaN are false; a non-finite value
    // leaves the old range in place.
    if (std::isfinite (decibels))
        currentRange = juce::jlimit (0.0f, 140.0f, decibels);
}

void AnalyzerSettings::setSlope (float decibelsPerOctave) noexcept
{
    if (std::isfinite (decibelsPerOctave))
        currentSlope = juce::jlimit (0.0f, 9.0f, decibelsPerOctave);
}

void AnalyzerSettings::reset() noexcept
{
    setView (bothFeeds);
    setSpeed (medium);
    setFrozen (false);
    setRange (0.0f);
    setSlope (defaultSlope);
}

void AnalyzerSettings::restoreFrom (const juce::PropertySet& settings)
{
    const auto read = [&settings] (const char* key, auto apply)
    {
        // getDoubleValue() turns a word into 0, which is a valid setting, so the character check
        // drops text such as "slow" first.
        const auto text = settings.getValue (key).trim();
        if (text.isNotEmpty() && text.containsOnly ("0123456789.-+eE"))
            apply (text.getDoubleValue());
    };
    // Limited while still a double, because a huge number doesn't fit an int. 1e30 becomes 10 here
    // and setView() then makes it off.
    read (viewKey, [] (double value)
          { setView ((int) std::lround (juce::jlimit (-1.0, 10.0, value))); });
    read (speedKey, [] (double value)
          { setSpeed ((int) std::lround (juce::jlimit (-1.0, 10.0, value))); });
    read (rangeKey, [] (double value)
          { setRange ((float) value); });
    read (slopeKey, [] (double value)
          { setSlope ((float) value); });
}

void AnalyzerSettings::storeIn (juce::PropertySet& settings)
{
    settings.setValue (viewKey, view());
    settings.setValue (speedKey, speed());
    settings.setValue (rangeKey, range());
    settings.setValue (slopeKey, slope());
}

AnalyzerTiming AnalyzerSettings::timing (int speed) noexcept
{
    // The default case serves medium and any number outside the enum.
    switch (speed)
    {
        case slow:
            return { 110.0f, 35.0f, 650.0f, 1.0f / 8.0f };
        case fast:
            return { 20.0f, 8.0f, 130.0f, 1.0f / 12.0f };
        default:
            return { 50.0f, 20.0f, 300.0f, 1.0f / 12.0f };
    }
}

bool AnalyzerSettings::showsPre (bool hasPre, bool hasPost) noexcept
{
    // Read once, so that the comparisons judge the same view. With postOnly stored and only a pre
    // feed present this returns true; with off it returns false.
    const auto v = view();
    return hasPre && (v == bothFeeds || v == preOnly || (v == postOnly && ! hasPost));
}

bool AnalyzerSettings::showsPost (bool hasPre, bool hasPost) noexcept
{
    const auto v = view();
    return hasPost && (v == bothFeeds || v == postOnly || (v == preOnly && ! hasPre));
}

juce::PopupMenu AnalyzerSettings::createMenu (bool hasPre, bool hasPost, std::function<void()> afterChange)
{
    // Items run after createMenu() has returned, so both functions are captured by copy. The
    // change comes first, so afterChange sees the new state.
    const auto then = [afterChange] (std::function<void()> change)
    {
        return [change, afterChange]
        {
            change();
            if (afterChange)
                afterChange();
        };
    };
    const auto viewItem = [&] (juce::PopupMenu& menu, const juce::String& text, int value)
    { menu.addItem (text, true, view() == value, then ([value]
                                                       { setView (value); })); };

    juce::PopupMenu menu;
    if (hasPre && hasPost)
    {
        viewItem (menu, "Show pre + post", bothFeeds);
        viewItem (menu, "Show post only", postOnly);
        viewItem (menu, "Show pre only", preOnly);
    }
    else
    {
        // bothFeeds shows whichever feed exists, so one item is enough here.
        viewItem (menu, "Show", bothFeeds);
    }
    viewItem (menu, "Off", off);

    menu.addSeparator();
    // The action negates the flag as it is when the item is chosen, not as it was when the menu
    // was built.
    menu.addItem ("Freeze", true, isFrozen(), then ([]
                                                    { setFrozen (! isFrozen()); }));
    for (const auto& [text, value] : { std::pair<const char*, int> { "Speed: slow", slow }, { "Speed: medium (default)", medium }, { "Speed: fast", fast } })
    {
        const auto chosen = value;
        menu.addItem (text, true, speed() == chosen, then ([chosen]
                                                           { setSpeed (chosen); }));
    }

    menu.addSeparator();
    // These whole numbers are exact as floats, so == is enough; a restored range of 75 ticks no
    // item.
    for (const auto decibels : { 0, 60, 90, 120 })
        menu.addItem (rangeText (decibels), true, range() == (float) decibels, then ([decibels]
                                                                                     { setRange ((float) decibels); }));

    menu.addSeparator();
    // The tick allows 0.01 of difference: 4.499 still ticks 4.5, while 5 ticks nothing.
    for (const auto decibelsPerOctave : { 0.0f, 3.0f, defaultSlope, 6.0f })
        menu.addItem (slopeText (decibelsPerOctave), true, std::abs (slope() - decibelsPerOctave) <= 0.01f, then ([decibelsPerOctave]
                                                                                                                  { setSlope (decibelsPerOctave); }));

    menu.addSeparator();
    menu.addItem ("Reset analyzer", then ([]
                                          { reset(); }));
    return menu;
}
} // namespace velor
