#pragma once

#include "FeedAnalysis.h"
#include "TraceFill.h"
#include "framework/editor/base/Animation.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace velor
{
/** A transparent display of the live spectrum of the processor's input (pre) and output (post)
    feeds, one level every two pixels, tilted around 1 kHz. While its owner reports a hover
    position it fades in a peak-hold trace and tracks the spectral peak nearest the pointer. It
    draws no grid and takes no mouse clicks: the owner draws the grid and forwards the hover.

    Message thread only. The view settings are process-wide (AnalyzerSettings). */
class SpectrumAnalyzer : public juce::Component
{
public:
    /** Either feed may be null (absent). */
    SpectrumAnalyzer (AnalyzerFifo* pre, AnalyzerFifo* post);
    ~SpectrumAnalyzer() override;

    /** The frequency span across the width and the level span down the height; repaints. */
    void setRange (float minHz, float maxHz, float floorDb, float topDb);
    void setTraceOpacity (float opacity);
    /** Areas, in the display's coordinates, that an opaque component in front of it covers: the
        traces are not drawn there. */
    void setHiddenArea (juce::RectangleList<int> area);

    /** What lies behind the display, as an RGB image at the display's pixel scale, and
        where the display's top-left pixel lies in it. */
    struct Backdrop
    {
        juce::Image image;
        juce::Point<int> origin;
    };
    /** Gives the backdrop for a physical pixel scale, or an invalid image when there is none.
        With one, each frame copies the backdrop into an image of the display's own and draws the
        traces there directly, far cheaper than blending each fill and stroke through the
        renderer, so the owner leaves the display's area to it (see drawsBackdrop). */
    std::function<Backdrop (float physicalScale)> backdropSource;
    /** Whether a paint at this physical scale covers the display's area with the backdrop. */
    bool drawsBackdrop (float physicalScale) const;

    /** A spectral peak: refined frequency and level, and where it sits on the display. */
    struct Peak
    {
        float frequency = 0.0f;
        float level = 0.0f;
        float x = 0.0f;
        float y = 0.0f;
        bool found = false;
    };

    /** The owner's pointer position in this component's coordinates, and whether it hovers. */
    void setHover (float x, bool on);
    const Peak& getHoverPeak() const noexcept { return hoverPeak; }

    /** The peak in the shown feed's smoothed power (post when shown, else pre) within
        toleranceOctaves of x; not found when no feed is shown. */
    Peak peakNear (float x, float toleranceOctaves) const;

    /** The view, speed, range and slope settings, shared by every analyser in the process. */
    juce::PopupMenu createSettingsMenu();
    /** Called after a setting was chosen in that menu, for example to keep it for the next session. */
    std::function<void()> onSettingsChosen;

    /** One display frame at `timeSeconds`; the display's vertical blank calls it with the wall
        clock, tests with simulated time. */
    void frame (double timeSeconds) { animation.frame (timeSeconds); }

    /** Where a level in dB sits, from the top edge; the range setting narrows the span. */
    float traceY (float level) const noexcept;
    /** Where a frequency sits, from the left edge. */
    float xForFrequency (float hz) const noexcept;

    const FeedAnalysis& preFeed() const noexcept { return pre; }
    const FeedAnalysis& postFeed() const noexcept { return post; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    struct Search
    {
        Peak peak;
        int index = -1;
    };

    bool step (double dt);
    bool isOnScreen() const noexcept;
    bool shows (const FeedAnalysis& feed) const noexcept;
    const FeedAnalysis* shownFeed() const noexcept;
    Search peakAt (const FeedAnalysis& feed, bool useHeld, float x, float toleranceOctaves, int previousIndex) const noexcept;
    void updateHoverPeak();
    void buildTrace (const std::vector<float>& values, bool closed);
    juce::ColourGradient accentFill (const FeedAnalysis& feed) const;
    juce::Colour dimFill (const FeedAnalysis& feed) const;
    juce::ColourGradient accentLine (const FeedAnalysis& feed) const;
    juce::Colour dimLine (const FeedAnalysis& feed) const;
    void fillTrace (juce::Graphics& g, const FeedAnalysis& feed, bool accent);
    void strokeTrace (juce::Graphics& g, const FeedAnalysis& feed, bool accent);
    Backdrop backdropFor (float physicalScale) const;
    void compose (juce::Image::BitmapData& pixels, const FeedAnalysis& feed, bool accent, float physicalScale);

    float hoverX = 0.0f;
    bool hovering = false;
    Peak hoverPeak;
    int hoverIndex = -1;
    double readoutTimer = 0.0;
    Follower hoverFade { 0.0f, 0.0f, 120.0f };
    float minHz = 20.0f, maxHz = 20000.0f, floorDb = -84.0f, topDb = 6.0f;
    FeedAnalysis pre, post;
    float traceOpacity = 1.0f;
    juce::RectangleList<int> hiddenArea;
    int displayPoints = 0;
    bool lastChanged = false;
    juce::Path trace;
    juce::Image layer;
    TraceFill traceFill;
    std::vector<float> knotXs, knotYs;
    std::vector<juce::PixelARGB> rowColours, columnColours;
    Animation animation;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumAnalyzer)
};
} // namespace velor
