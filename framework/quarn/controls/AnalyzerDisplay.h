#pragma once

#include "FeedAnalysis.h"
#include "TraceDamage.h"
#include "TraceFill.h"
#include "framework/editor/base/Animation.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>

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

    /** What lies behind the display, as an RGB image at the display's pixel scale, where the
        display's top-left pixel lies in it, and a revision that changes whenever its pixels do. */
    struct Backdrop
    {
        juce::Image image;
        juce::Point<int> origin;
        int revision = 0;
    };
    /** Gives the backdrop for a physical pixel scale, or an invalid image when there is none.
        With one, the display keeps the backdrop with the traces drawn on it as an image of its
        own, far cheaper than blending each fill and stroke through the renderer, so the owner
        leaves the display's area to it (see drawsBackdrop). While only the traces move, a frame
        draws that image again, and asks for a repaint, only in the rows they moved through. */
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
    /** Whether the whole display may be asked for now; when not, it is asked for by a later frame. */
    bool askForWholeRepaint();
    void repaintWhole();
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

    /** Everything the composed image shows apart from the traces' heights. */
    struct Look
    {
        bool preShown = false, postDrawn = false, preAccent = false;
        float preFade = 0.0f, postFade = 0.0f, opacity = 0.0f, rangeDb = 0.0f, floorDb = 0.0f, topDb = 0.0f;
        juce::uint32 primary = 0, secondary = 0, bright = 0;
        int width = 0, height = 0;
        bool operator== (const Look&) const = default;
    };
    /** What the composed image was drawn from, apart from the traces' heights. */
    struct LayerKey
    {
        Look look;
        const juce::ImagePixelData* backdrop = nullptr;
        juce::Point<int> origin;
        int revision = 0;
        float scale = 0.0f;
        bool operator== (const LayerKey&) const = default;
    };
    /** One trace as the composed image draws it, in its pixels. */
    struct LayerTrace
    {
        std::vector<float> xs, ys;
        std::vector<juce::PixelARGB> rows, columns;
        float lineWidth = 1.0f;
    };

    Look currentLook() const;
    /** The heights of a feed's trace at its knots, in points; empty when it is not drawn. */
    void traceHeights (const FeedAnalysis& feed, bool drawn, std::vector<float>& heights) const;
    /** While only the traces moved since the image was composed: marks where and repaints just
        that. Returns false when more changed and the whole display must be painted. */
    bool repaintTraceChanges();
    /** After a paint: keeps of the changes only what lay outside the areas the window painted. */
    void forgetPaintedChanges();
    void paintLayer (juce::Graphics& g, const Backdrop& backdrop, const Look& look, float physicalScale);
    /** The trace through `knotHeights` (as traceHeights gives them) in the image's pixels, and its
        colours when `withColours`. */
    void prepareLayerTrace (LayerTrace& trace, const std::vector<float>& knotHeights, const FeedAnalysis& feed, bool accent, float physicalScale, bool withColours);
    /** The backdrop with the traces on it, within `area` of the image. */
    void composeArea (juce::Image::BitmapData& pixels, const juce::Image::BitmapData& backdrop, juce::Point<int> origin, juce::Rectangle<int> area, const Look& look);
    /** Whether repaints of neighbouring strips stay apart on the way to the window, so that its
        list of areas to repaint never has to split one of them. */
    bool stripsStayApart() const;
    /** A strip's repaint less the rows that the opaque component in front covers. */
    juce::Rectangle<int> visiblePart (juce::Rectangle<int> area) const;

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
    std::array<LayerTrace, 2> layerTraces;
    /** The knots' x positions, and each feed's heights (pre, post) as composed and as they are. */
    std::vector<float> knotPoints;
    std::array<std::vector<float>, 2> composedHeights, heights;
    /** What has moved since the last paint, to repaint; and what a paint composes again. */
    TraceDamage pending, damage;
    /** The area of each strip (of the whole display when it repaints as one) that the window was
        asked to repaint and has not painted yet. A strip asks again only once that is painted,
        so that the window never drops one of its areas for a larger one: its list of them would
        shrink its storage and grow it again. */
    std::vector<juce::Rectangle<int>> asked;
    std::optional<LayerKey> composed;
    bool stripRepaints = false, wholeRepaintAsked = false, wholeRepaintWanted = false;
    Animation animation;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumAnalyzer)
};
} // namespace velor
