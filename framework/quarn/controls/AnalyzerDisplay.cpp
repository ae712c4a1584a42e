#include "AnalyzerDisplay.h"

#include "framework/editor/base/RenderScaleHolder.h"
#include "framework/editor/base/Theme.h"

#include <cmath>
#include <cstring>

namespace velor
{
namespace
{
constexpr double readoutInterval = 0.12;
constexpr float hoverToleranceOctaves = 0.4f;
// A readout that moved less than this keeps its frequency, so the tag does not flicker.
constexpr float readoutHoldOctaves = 1.0f / 24.0f;
} // namespace

SpectrumAnalyzer::SpectrumAnalyzer (AnalyzerFifo* preFifo, AnalyzerFifo* postFifo)
    : pre (preFifo)
    , post (postFifo)
    , animation (*this, [this] (double dt)
                 { return step (dt); })
{
    setInterceptsMouseClicks (false, false);
}

SpectrumAnalyzer::~SpectrumAnalyzer() = default;

void SpectrumAnalyzer::setRange (float newMinHz, float newMaxHz, float newFloorDb, float newTopDb)
{
    if (! (newMinHz > 0.0f && newMaxHz > newMinHz && newTopDb > newFloorDb))
        return;
    minHz = newMinHz;
    maxHz = newMaxHz;
    floorDb = newFloorDb;
    topDb = newTopDb;
    repaint();
}

void SpectrumAnalyzer::setTraceOpacity (float opacity)
{
    traceOpacity = juce::jlimit (0.0f, 1.0f, opacity);
    repaint();
}

void SpectrumAnalyzer::setHover (float x, bool on)
{
    const auto wasHovering = hovering;
    hoverX = x;
    hovering = on;
    if (on && ! wasHovering)
    {
        readoutTimer = 0.0;
        updateHoverPeak();
    }
    else if (! on)
    {
        hoverIndex = -1;
        if (hoverPeak.found)
        {
            hoverPeak = {};
            repaint();
        }
    }
}

SpectrumAnalyzer::Peak SpectrumAnalyzer::peakNear (float x, float toleranceOctaves) const
{
    if (const auto* feed = shownFeed())
        return peakAt (*feed, false, x, toleranceOctaves, -1).peak;
    return {};
}

juce::PopupMenu SpectrumAnalyzer::createSettingsMenu()
{
    return AnalyzerSettings::createMenu (pre.exists(), post.exists(), [safe = juce::Component::SafePointer<SpectrumAnalyzer> (this)]
                                         {
                                             if (safe == nullptr)
                                                 return;
                                             safe->repaint();
                                             if (safe->onSettingsChosen)
                                                 safe->onSettingsChosen(); });
}

float SpectrumAnalyzer::traceY (float level) const noexcept
{
    const auto height = (float) getHeight();
    const auto rangeDb = AnalyzerSettings::range();
    const auto bottomDb = rangeDb > 0.0f ? topDb - rangeDb : floorDb;
    return juce::jlimit (0.0f, height + 2.0f, (topDb - level) * height / (topDb - bottomDb));
}

float SpectrumAnalyzer::xForFrequency (float hz) const noexcept
{
    return (float) getWidth() * std::log (std::max (hz, 1.0e-6f) / minHz) / std::log (maxHz / minHz);
}

void SpectrumAnalyzer::resized()
{
    displayPoints = std::max (1, (int) std::ceil (getWidth() / 2.0));
    trace.preallocateSpace (3 * (displayPoints + 4));
}

bool SpectrumAnalyzer::isOnScreen() const noexcept
{
    // Not isShowing(): on X11 it asks the server whether the window is minimised, a round trip
    // that allocates and locks, every frame.
    for (const auto* component = static_cast<const juce::Component*> (this); component != nullptr; component = component->getParentComponent())
        if (! component->isVisible())
            return false;
    return getPeer() != nullptr;
}

bool SpectrumAnalyzer::step (double dt)
{
    if (! isOnScreen())
        return false;

    auto changed = false;
    const auto width = (float) getWidth();
    if (! AnalyzerSettings::isFrozen() && width >= 1.0f)
    {
        pre.setActive (shows (pre));
        post.setActive (shows (post));
        const auto timing = AnalyzerSettings::timing (AnalyzerSettings::speed());
        const auto slope = AnalyzerSettings::slope();
        // The analysed span reaches past maxHz when the width is odd, so the last column is covered.
        const auto analysedTop = minHz * std::pow (maxHz / minHz, 2.0f * (float) displayPoints / width);
        for (auto* feed : { &pre, &post })
            changed = feed->process (minHz, analysedTop, displayPoints, dt, timing, slope) || changed;
    }

    hoverFade.target = hovering ? 1.0f : 0.0f;
    changed = hoverFade.advance (dt) || changed;

    readoutTimer += dt;
    if (readoutTimer >= readoutInterval)
    {
        readoutTimer = 0.0;
        updateHoverPeak();
    }

    const auto repaintNow = changed || changed != lastChanged;
    lastChanged = changed;
    return repaintNow;
}

bool SpectrumAnalyzer::shows (const FeedAnalysis& feed) const noexcept
{
    const auto hasPre = pre.exists();
    const auto hasPost = post.exists();
    return &feed == &pre ? AnalyzerSettings::showsPre (hasPre, hasPost) : AnalyzerSettings::showsPost (hasPre, hasPost);
}

const FeedAnalysis* SpectrumAnalyzer::shownFeed() const noexcept
{
    if (shows (post))
        return &post;
    if (shows (pre))
        return &pre;
    return nullptr;
}

SpectrumAnalyzer::Search SpectrumAnalyzer::peakAt (const FeedAnalysis& feed, bool useHeld, float x, float toleranceOctaves, int previousIndex) const noexcept
{
    const auto& values = feed.levels();
    const auto count = (int) values.size();
    const auto width = (float) getWidth();
    if (count <= 7 || width <= 0.0f)
        return {};

    const auto pixelsPerOctave = width / std::log2 (maxHz / minHz);
    auto reach = (int) (pixelsPerOctave * toleranceOctaves / 2.0f);
    if (reach < 3)
        reach = 2;
    const auto centre = x / 2.0f;
    auto prominenceRadius = (int) (pixelsPerOctave / 4.0f);
    if (prominenceRadius < 4)
        prominenceRadius = 3;
    const auto bottom = (float) getHeight();

    const auto isCandidate = [&] (int i)
    {
        const auto v = values[(size_t) i];
        for (int d = 1; d <= 2; ++d)
            if (v < values[(size_t) (i - d)] || v < values[(size_t) (i + d)])
                return false;
        auto lowest = v;
        for (int j = std::max (0, i - prominenceRadius); j <= std::min (count - 1, i + prominenceRadius); ++j)
            lowest = std::min (lowest, values[(size_t) j]);
        return v - lowest >= 3.0f && traceY (v) <= bottom - 4.0f;
    };
    const auto score = [&] (int i)
    { return values[(size_t) i] - std::abs ((float) i - centre) * 6.0f / (float) reach; };

    const auto first = std::max (2, (int) std::ceil (centre - (float) reach));
    const auto last = std::min (count - 3, (int) std::floor (centre + (float) reach));
    auto best = -1;
    auto kept = -1;
    for (int i = first; i <= last; ++i)
    {
        if (! isCandidate (i))
            continue;
        if (best < 0 || score (i) > score (best))
            best = i;
        if (previousIndex >= 0 && std::abs (i - previousIndex) <= 2 && (kept < 0 || values[(size_t) i] > values[(size_t) kept]))
            kept = i;
    }
    if (best < 0)
        return {};
    if (kept >= 0 && score (best) - score (kept) <= 3.0f)
        best = kept;

    const auto pointHz = minHz * std::pow (maxHz / minHz, ((float) best + 0.5f) * 2.0f / width);
    const auto refined = feed.refinePeak (pointHz, useHeld);
    if (! refined.found)
        return {};

    Search search;
    search.peak.frequency = refined.frequency;
    search.peak.level = refined.level;
    search.peak.x = juce::jlimit (0.0f, width, xForFrequency (refined.frequency));
    search.peak.y = juce::jlimit (0.0f, bottom, traceY (values[(size_t) best]));
    search.peak.found = true;
    search.index = best;
    return search;
}

void SpectrumAnalyzer::updateHoverPeak()
{
    Peak next;
    if (hovering)
    {
        const FeedAnalysis* feed = nullptr;
        if (shows (post) && post.fade() > 0.0f)
            feed = &post;
        else if (shows (pre) && pre.fade() > 0.0f)
            feed = &pre;
        if (feed != nullptr)
            next = peakAt (*feed, true, hoverX, hoverToleranceOctaves, hoverIndex).peak;
    }

    if (next.found && hoverPeak.found && std::abs (std::log2 (next.frequency / hoverPeak.frequency)) < readoutHoldOctaves)
    {
        next.frequency = hoverPeak.frequency;
        next.x = juce::jlimit (0.0f, (float) getWidth(), xForFrequency (next.frequency));
        if (std::abs (next.level - hoverPeak.level) < 1.0f)
            next.level = hoverPeak.level;
    }
    hoverIndex = next.found ? (int) (next.x / 2.0f) : -1;

    const auto moved = next.found != hoverPeak.found
                       || std::abs (next.frequency - hoverPeak.frequency) > 0.001f
                       || next.x != hoverPeak.x
                       || next.y != hoverPeak.y
                       || juce::roundToInt (next.level) != juce::roundToInt (hoverPeak.level);
    hoverPeak = next;
    if (moved)
        repaint();
}

void SpectrumAnalyzer::buildTrace (const std::vector<float>& values, bool closed)
{
    trace.clear();
    if (values.empty())
        return;

    const auto bottom = (float) getHeight();
    const auto firstY = traceY (values.front());
    if (closed)
    {
        trace.startNewSubPath (0.0f, bottom);
        trace.lineTo (0.0f, firstY);
    }
    else
    {
        trace.startNewSubPath (0.0f, firstY);
    }
    for (size_t i = 0; i < values.size(); ++i)
        trace.lineTo (((float) i + 0.5f) * 2.0f, traceY (values[i]));
    if (closed)
    {
        trace.lineTo (((float) values.size() - 0.5f) * 2.0f, bottom);
        trace.closeSubPath();
    }
}

void SpectrumAnalyzer::setHiddenArea (juce::RectangleList<int> area)
{
    hiddenArea = std::move (area);
    repaint();
}

juce::ColourGradient SpectrumAnalyzer::accentFill (const FeedAnalysis& feed) const
{
    const auto& palette = screenTheme();
    const auto height = (float) getHeight();
    return juce::ColourGradient (palette.accent.primary.withAlpha (traceOpacity * 0.3f * feed.fade()),
                                 0.0f,
                                 0.25f * height,
                                 palette.accent.secondary.withAlpha (0.02f * feed.fade()),
                                 0.0f,
                                 height,
                                 false);
}

juce::Colour SpectrumAnalyzer::dimFill (const FeedAnalysis& feed) const
{
    return screenTheme().bright.withAlpha (traceOpacity * feed.fade() * 0.045f);
}

juce::ColourGradient SpectrumAnalyzer::accentLine (const FeedAnalysis& feed) const
{
    return screenTheme().accentGradient ({ 0.0f, 0.0f }, { (float) getWidth(), 0.0f }, traceOpacity * 0.9f * feed.fade());
}

juce::Colour SpectrumAnalyzer::dimLine (const FeedAnalysis& feed) const
{
    return screenTheme().bright.withAlpha (traceOpacity * feed.fade() * 0.16f);
}

namespace
{
/** The gradient's two colours tweened premultiplied, as the renderer's gradient tables do, at the
    centres of `count` pixels, `start` being where the gradient begins and `span` its length. */
void tweenAcross (const juce::ColourGradient& gradient, float start, float span, std::vector<juce::PixelARGB>& out, size_t count)
{
    out.resize (count);
    const auto from = gradient.getColour (0).getPixelARGB(), to = gradient.getColour (1).getPixelARGB();
    for (size_t i = 0; i < count; ++i)
    {
        auto colour = from;
        colour.tween (to, (juce::uint32) juce::jlimit (0, 256, juce::roundToInt (((float) i + 0.5f - start) / span * 256.0f)));
        out[i] = colour;
    }
}
} // namespace

void SpectrumAnalyzer::fillTrace (juce::Graphics& g, const FeedAnalysis& feed, bool accent)
{
    buildTrace (feed.levels(), true);
    if (accent)
        g.setGradientFill (accentFill (feed));
    else
        g.setColour (dimFill (feed));
    g.fillPath (trace);
}

void SpectrumAnalyzer::strokeTrace (juce::Graphics& g, const FeedAnalysis& feed, bool accent)
{
    buildTrace (feed.levels(), false);
    if (accent)
    {
        g.setGradientFill (accentLine (feed));
        g.strokePath (trace, juce::PathStrokeType (1.4f, juce::PathStrokeType::beveled, juce::PathStrokeType::rounded));
    }
    else
    {
        g.setColour (dimLine (feed));
        g.strokePath (trace, juce::PathStrokeType (1.0f));
    }
}

SpectrumAnalyzer::Backdrop SpectrumAnalyzer::backdropFor (float physicalScale) const
{
    if (! backdropSource || physicalScale <= 0.0f || getWidth() <= 0 || getHeight() <= 0
        || ! onWholeDevicePixel (*this, {}, physicalScale))
        return {};
    auto backdrop = backdropSource (physicalScale);
    const auto needed = (getLocalBounds().toFloat() * physicalScale).getSmallestIntegerContainer().withPosition (backdrop.origin);
    if (! backdrop.image.isValid() || backdrop.image.getFormat() != juce::Image::RGB || ! backdrop.image.getBounds().contains (needed))
        return {};
    return backdrop;
}

bool SpectrumAnalyzer::drawsBackdrop (float physicalScale) const
{
    return backdropFor (physicalScale).image.isValid();
}

void SpectrumAnalyzer::compose (juce::Image::BitmapData& pixels, const FeedAnalysis& feed, bool accent, float physicalScale)
{
    const auto& values = feed.levels();
    const auto count = values.size() + 1;
    knotXs.resize (count);
    knotYs.resize (count);
    knotXs[0] = 0.0f;
    knotYs[0] = traceY (values.front()) * physicalScale;
    for (size_t i = 0; i < values.size(); ++i)
    {
        knotXs[i + 1] = ((float) i + 0.5f) * 2.0f * physicalScale;
        knotYs[i + 1] = traceY (values[i]) * physicalScale;
    }

    if (accent)
    {
        const auto gradient = accentFill (feed);
        tweenAcross (gradient, gradient.point1.y * physicalScale, (gradient.point2.y - gradient.point1.y) * physicalScale, rowColours, (size_t) pixels.height);
    }
    else
    {
        rowColours.assign ((size_t) pixels.height, dimFill (feed).getPixelARGB());
    }
    traceFill.fill (pixels, knotXs.data(), knotYs.data(), (int) count, (float) getHeight() * physicalScale, rowColours.data());

    if (accent)
        tweenAcross (accentLine (feed), 0.0f, (float) pixels.width, columnColours, (size_t) pixels.width);
    else
        columnColours.assign ((size_t) pixels.width, dimLine (feed).getPixelARGB());
    traceFill.stroke (pixels, knotXs.data(), knotYs.data(), (int) count, (accent ? 1.4f : 1.0f) * physicalScale, columnColours.data());
}

void SpectrumAnalyzer::paint (juce::Graphics& g)
{
    for (const auto& area : hiddenArea)
        g.excludeClipRegion (area);

    const auto& palette = screenTheme();
    const auto preShown = shows (pre) && pre.fade() > 0.0f && ! pre.levels().empty();
    const auto postShown = shows (post);
    const auto postDrawn = postShown && post.fade() > 0.0f && ! post.levels().empty();
    // The input trace takes the accent look when it is the only one shown.
    const auto preAccent = ! postShown;

    const auto physical = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto backdrop = backdropFor (physical);
    if (backdrop.image.isValid())
    {
        const auto size = (getLocalBounds().toFloat() * physical).getSmallestIntegerContainer();
        if (layer.getWidth() != size.getWidth() || layer.getHeight() != size.getHeight())
            layer = juce::Image (juce::Image::RGB, size.getWidth(), size.getHeight(), false, juce::SoftwareImageType());
        {
            const juce::Image::BitmapData source (backdrop.image, juce::Image::BitmapData::readOnly);
            juce::Image::BitmapData pixels (layer, juce::Image::BitmapData::writeOnly);
            for (int row = 0; row < pixels.height; ++row)
                std::memcpy (pixels.getLinePointer (row), source.getPixelPointer (backdrop.origin.x, backdrop.origin.y + row), (size_t) (pixels.width * pixels.pixelStride));
            if (preShown)
                compose (pixels, pre, preAccent, physical);
            if (postDrawn)
                compose (pixels, post, true, physical);
        }
        juce::Graphics::ScopedSaveState state (g);
        // The layer lies on whole device pixels: the low quality path copies it without resampling.
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImageTransformed (layer, juce::AffineTransform::scale (1.0f / physical));
    }

    if (preShown && ! backdrop.image.isValid())
    {
        fillTrace (g, pre, preAccent);
        strokeTrace (g, pre, preAccent);
    }

    if (postDrawn && ! backdrop.image.isValid())
    {
        fillTrace (g, post, true);
        strokeTrace (g, post, true);
    }

    if (hoverFade.current > 0.001f)
    {
        if (const auto* feed = shownFeed(); feed != nullptr && feed->fade() > 0.0f && ! feed->peaks().empty())
        {
            buildTrace (feed->peaks(), false);
            g.setColour (palette.text.withAlpha (hoverFade.current * 0.55f * feed->fade()));
            g.strokePath (trace, juce::PathStrokeType (1.0f));
        }
    }
}
} // namespace velor
