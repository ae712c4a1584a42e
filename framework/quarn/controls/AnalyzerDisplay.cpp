/*
 * Draws the live level traces of two feeds and finds the peak under the pointer. step() runs the
 * feeds' analysis, moves the hover fade and the readout on, and then asks for a repaint of either
 * the strips where a trace moved or the whole display. paint() first clears the record of what was
 * asked, then composes traces and backdrop into a kept image, or draws paths when no backdrop
 * fits. `composed` and `composedHeights` describe what that image holds, `pending` gathers
 * movement until it is painted, and resized() must have sized the buffers beforehand.
 */
#include "AnalyzerDisplay.h"

#include "framework/editor/base/RenderScaleHolder.h"
#include "framework/editor/base/Theme.h"

#include <algorithm>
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
    // Written as a negated chain of what must hold, so a NaN is refused as well. A refused call
    // changes nothing. xForFrequency and traceY rely on this for their logarithms and divisions.
    if (! (newMinHz > 0.0f && newMaxHz > newMinHz && newTopDb > newFloorDb))
        return;
    minHz = newMinHz;
    maxHz = newMaxHz;
    floorDb = newFloorDb;
    topDb = newTopDb;
    repaintWhole();
}

void SpectrumAnalyzer::setTraceOpacity (float opacity)
{
    traceOpacity = juce::jlimit (0.0f, 1.0f, opacity);
    repaintWhole();
}

// Entering looks for a peak at once and restarts the interval, leaving drops the peak, and a move
// in between just stores x, which the next readout in step() picks up.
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
            repaintWhole();
        }
    }
}

// Passes no previous index, so unlike the hover readout it does not stick to an earlier peak.
SpectrumAnalyzer::Peak SpectrumAnalyzer::peakNear (float x, float toleranceOctaves) const
{
    if (const auto* feed = shownFeed())
        return peakAt (*feed, false, x, toleranceOctaves, -1).peak;
    return {};
}

juce::PopupMenu SpectrumAnalyzer::createSettingsMenu()
{
    // The menu's callback can run after the display is gone, so it holds a pointer that turns null
    // rather than `this`.
    return AnalyzerSettings::createMenu (pre.exists(), post.exists(), [safe = juce::Component::SafePointer<SpectrumAnalyzer> (this)]
                                         {
                                             if (safe == nullptr)
                                                 return;
                                             safe->repaintWhole();
                                             if (safe->onSettingsChosen)
                                                 safe->onSettingsChosen(); });
}

// A positive range setting counts down from topDb; otherwise floorDb is the bottom. With topDb 0,
// a range of 60 and a height of 300, a level of -30 lands at 150. Levels above topDb stay at 0;
// those far below stop 2 units under the edge, where the line is out of sight.
float SpectrumAnalyzer::traceY (float level) const noexcept
{
    const auto height = (float) getHeight();
    const auto rangeDb = AnalyzerSettings::range();
    const auto bottomDb = rangeDb > 0.0f ? topDb - rangeDb : floorDb;
    return juce::jlimit (0.0f, height + 2.0f, (topDb - level) * height / (topDb - bottomDb));
}

// Equal ratios take equal widths: from 20 to 20000 Hz over 900 units, 200 Hz lies at 300. The
// result is not limited to the display, so the callers do that; the tiny minimum keeps zero and
// negative input out of the logarithm.
float SpectrumAnalyzer::xForFrequency (float hz) const noexcept
{
    return (float) getWidth() * std::log (std::max (hz, 1.0e-6f) / minHz) / std::log (maxHz / minHz);
}

void SpectrumAnalyzer::resized()
{
    // One point for every 2 units, rounded up: a width of 301 gives 151 points.
    displayPoints = std::max (1, (int) std::ceil (getWidth() / 2.0));
    trace.preallocateSpace (3 * (displayPoints + 4));
    // One knot more than points: a first knot at 0 carries the trace to the left edge, then come
    // 1, 3, 5 and so on. traceHeights adds the matching height.
    knotPoints.resize ((size_t) displayPoints + 1);
    knotPoints[0] = 0.0f;
    for (int i = 0; i < displayPoints; ++i)
        knotPoints[(size_t) i + 1] = ((float) i + 0.5f) * 2.0f;
    for (auto* feedHeights : { &heights[0], &heights[1], &composedHeights[0], &composedHeights[1] })
        feedHeights->reserve (knotPoints.size());
    // Two strips: the window's list of areas to repaint keeps room for four after it drops one,
    // and the output meter asks for two.
    pending.setSize (getWidth(), getHeight(), 2);
    damage.setSize (getWidth(), getHeight(), 16);
    asked.assign ((size_t) std::max (1, pending.getNumStrips()), {});
    // Forces the next paint to compose the whole image at the new size.
    composed.reset();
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

// Returning true leaves a repaint of the whole display to the caller; strip repaints are asked for
// in here, and the result is then false.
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
        // process() stands before `|| changed`, so the second feed is processed even when the
        // first has changed.
        for (auto* feed : { &pre, &post })
            changed = feed->process (minHz, analysedTop, displayPoints, dt, timing, slope) || changed;
    }

    hoverFade.target = hovering ? 1.0f : 0.0f;
    const auto fadeMoved = hoverFade.advance (dt);
    changed = fadeMoved || changed;

    readoutTimer += dt;
    if (readoutTimer >= readoutInterval)
    {
        readoutTimer = 0.0;
        updateHoverPeak();
    }

    // Also true on the first frame without a change: for changes of yes, yes, no, no the frames
    // repainted are the first three.
    const auto repaintNow = changed || changed != lastChanged;
    lastChanged = changed;
    if (! repaintNow && ! wholeRepaintWanted)
        return false;
    // The peak-hold trace is drawn over the composed image; while it shows, the whole display is painted.
    if (! wholeRepaintWanted && ! fadeMoved && hoverFade.current <= 0.001f && repaintTraceChanges())
        return false;
    return askForWholeRepaint();
}

// Returns true when the caller must now repaint everything. False means that such a repaint is
// already on its way or has been put off.
bool SpectrumAnalyzer::askForWholeRepaint()
{
    // The window's list of areas drops one that a new one covers, and then shrinks its storage:
    // nothing is asked while an area asked before waits to be painted.
    if (wholeRepaintAsked)
        return false;
    if (std::any_of (asked.begin(), asked.end(), [] (const auto& area)
                     { return ! area.isEmpty(); }))
    {
        // step() tries again on later frames, until paint has emptied the asked areas.
        wholeRepaintWanted = true;
        return false;
    }
    wholeRepaintWanted = false;
    wholeRepaintAsked = true;
    return true;
}

void SpectrumAnalyzer::repaintWhole()
{
    if (askForWholeRepaint())
        repaint();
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

// Picks the best local maximum near x on the displayed points, then lets the feed refine its
// frequency. Distance costs up to about 6 of score at the edge of the reach, so a near peak beats
// a slightly higher one far off. An empty result means too few points, no candidate or a failed
// refinement.
SpectrumAnalyzer::Search SpectrumAnalyzer::peakAt (const FeedAnalysis& feed, bool useHeld, float x, float toleranceOctaves, int previousIndex) const noexcept
{
    const auto& values = feed.levels();
    const auto count = (int) values.size();
    const auto width = (float) getWidth();
    if (count <= 7 || width <= 0.0f)
        return {};

    const auto pixelsPerOctave = width / std::log2 (maxHz / minHz);
    // In points of 2 units. Ten octaves over 900 units give 90 units per octave, so a tolerance of
    // 0.4 reaches 18 points and the prominence radius below is 22. The minimum of 2 also keeps the
    // score's divisor above zero.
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
        // A peak must stand at least 3 above the lowest level within the prominence radius and be
        // drawn at least 4 units above the bottom.
        return v - lowest >= 3.0f && traceY (v) <= bottom - 4.0f;
    };
    const auto score = [&] (int i)
    { return values[(size_t) i] - std::abs ((float) i - centre) * 6.0f / (float) reach; };

    // The search stays 2 points clear of both ends because isCandidate reads i - 2 to i + 2.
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
        // Follows the highest candidate within 2 points of the previous peak. It is kept unless
        // another scores more than 3 better, so two similar peaks do not take turns.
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
    // The height comes from the displayed level and not from the refined one, so the mark sits on
    // the drawn trace.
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

    // Near 1000 Hz a rise of less than about 29 Hz keeps the old frequency. x is worked out again
    // from it, since the range or width may have changed, and the level is held too while it moves
    // by less than 1.
    if (next.found && hoverPeak.found && std::abs (std::log2 (next.frequency / hoverPeak.frequency)) < readoutHoldOctaves)
    {
        next.frequency = hoverPeak.frequency;
        next.x = juce::jlimit (0.0f, (float) getWidth(), xForFrequency (next.frequency));
        if (std::abs (next.level - hoverPeak.level) < 1.0f)
            next.level = hoverPeak.level;
    }
    // Reverses the point positions (i + 0.5) * 2: point 10 lies at 21, and 21 / 2 is cut to 10.
    hoverIndex = next.found ? (int) (next.x / 2.0f) : -1;

    const auto moved = next.found != hoverPeak.found
                       || std::abs (next.frequency - hoverPeak.frequency) > 0.001f
                       || next.x != hoverPeak.x
                       || next.y != hoverPeak.y
                       || juce::roundToInt (next.level) != juce::roundToInt (hoverPeak.level);
    hoverPeak = next;
    if (moved)
        repaintWhole();
}

// Rebuilds the one shared path, so a trace has to be filled or stroked before the next is built.
// The closed form adds the two bottom corners for filling; the open form leaves them out, or the
// stroke would run along the sides and the bottom.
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

// The kept image also holds what lies under hidden areas, so uncovering one needs a repaint but no
// new composing.
void SpectrumAnalyzer::setHiddenArea (juce::RectangleList<int> area)
{
    hiddenArea = std::move (area);
    repaintWhole();
}

// This and the three colour methods after it serve both the path drawing and the composed image,
// which keeps the two alike. Above a quarter of the height the fill keeps its first colour.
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
        // With the gradient starting at 75 and spanning 225, pixel 187 is halfway: (187.5 - 75) /
        // 225 * 256 = 128. Pixels before the start or past the end take the end colours.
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
    // composeArea copies rows straight from the backdrop, so the needed device pixels must lie
    // inside the image and its format must match the RGB layer. Anything else returns an empty
    // backdrop, and paint then draws paths.
    const auto needed = (getLocalBounds().toFloat() * physicalScale).getSmallestIntegerContainer().withPosition (backdrop.origin);
    if (! backdrop.image.isValid() || backdrop.image.getFormat() != juce::Image::RGB || ! backdrop.image.getBounds().contains (needed))
        return {};
    return backdrop;
}

bool SpectrumAnalyzer::drawsBackdrop (float physicalScale) const
{
    return backdropFor (physicalScale).image.isValid();
}

// Collects what the composed pixels depend on besides the levels and the backdrop. A value that
// changes the picture but is missing here would leave old pixels in place, since a matching look
// lets paintLayer redraw just the moved parts.
SpectrumAnalyzer::Look SpectrumAnalyzer::currentLook() const
{
    const auto& palette = screenTheme();
    Look look;
    // A feed's levels match the knots once it has run at the current width.
    const auto drawable = [this] (const FeedAnalysis& feed)
    { return shows (feed) && feed.fade() > 0.0f && ! feed.levels().empty() && feed.levels().size() < knotPoints.size(); };
    look.preShown = drawable (pre);
    look.postDrawn = drawable (post);
    // The input trace takes the accent look when it is the only one shown.
    look.preAccent = ! shows (post);
    look.preFade = pre.fade();
    look.postFade = post.fade();
    look.opacity = traceOpacity;
    look.rangeDb = AnalyzerSettings::range();
    look.floorDb = floorDb;
    look.topDb = topDb;
    look.primary = palette.accent.primary.getARGB();
    look.secondary = palette.accent.secondary.getARGB();
    look.bright = palette.bright.getARGB();
    look.width = getWidth();
    look.height = getHeight();
    return look;
}

// Gives n + 1 heights for n levels, the first doubled for the knot at 0. A feed that is not drawn
// gives none.
void SpectrumAnalyzer::traceHeights (const FeedAnalysis& feed, bool drawn, std::vector<float>& result) const
{
    const auto& values = feed.levels();
    if (! drawn || values.empty())
    {
        result.clear();
        return;
    }
    result.resize (values.size() + 1);
    result[0] = traceY (values.front());
    for (size_t i = 0; i < values.size(); ++i)
        result[i + 1] = traceY (values[i]);
}

namespace
{
// How far around a moved segment the pixels may change: half the widest stroke, its edge's
// antialiasing and the rounding to device pixels.
constexpr float damageReach = 2.0f;

/** The knots from the last one at or left of `left` to the first one at or right of `right`. */
std::pair<int, int> knotsAcross (const std::vector<float>& xs, float left, float right)
{
    // With knots at 0, 1, 3, 5, 7 and 9, a span from 4 to 6 gives the knots from 3 to 7, so
    // segments that enter from either side are included.
    const auto first = std::max (0, (int) (std::upper_bound (xs.begin(), xs.end(), left) - xs.begin()) - 1);
    const auto last = std::min ((int) xs.size() - 1, (int) (std::lower_bound (xs.begin(), xs.end(), right) - xs.begin()));
    return { first, std::max (first, last) };
}
} // namespace

// Compares the current heights with those last composed and asks for the areas that differ.
// Returns false when that is not possible: nothing composed yet, another look, differing sizes or
// a whole repaint under way; step() then turns to the whole display.
bool SpectrumAnalyzer::repaintTraceChanges()
{
    if (wholeRepaintAsked || ! composed.has_value() || ! (composed->look == currentLook()))
        return false;

    const auto look = composed->look;
    traceHeights (pre, look.preShown, heights[0]);
    traceHeights (post, look.postDrawn, heights[1]);
    for (size_t feed = 0; feed < heights.size(); ++feed)
    {
        if (heights[feed].size() != composedHeights[feed].size() || heights[feed].size() > knotPoints.size())
            return false;
        pending.add (knotPoints.data(), composedHeights[feed].data(), heights[feed].data(), (int) heights[feed].size(), damageReach);
    }

    const auto ask = [this] (size_t index, juce::Rectangle<int> area)
    {
        // An area still waiting to be painted is not asked for again; further movement stays in
        // `pending`.
        if (area.isEmpty() || ! asked[index].isEmpty())
            return;
        asked[index] = area;
        repaint (area);
    };
    if (! stripRepaints)
    {
        // The strips' window areas may overlap, so one rectangle covers them all and is recorded
        // under index 0.
        ask (0, pending.getBounds().getSmallestIntegerContainer());
        return true;
    }
    for (int strip = 0; strip < pending.getNumStrips(); ++strip)
    {
        const auto part = pending.getStrip (strip);
        if (! part.isEmpty())
            ask ((size_t) strip, visiblePart (pending.getStripColumns (strip).withTop ((int) std::floor (part.getY())).withBottom ((int) std::ceil (part.getBottom()))));
    }
    return true;
}

// Must run before paintLayer, which may change stripRepaints: the areas in `asked` are indexed by
// the mode in which they were asked. Movement outside the painted areas stays pending, and
// emptying `asked` lets new repaints through.
void SpectrumAnalyzer::forgetPaintedChanges()
{
    for (int strip = 0; strip < pending.getNumStrips(); ++strip)
    {
        const auto& area = asked[stripRepaints ? (size_t) strip : 0];
        if (wholeRepaintAsked)
            pending.keepOutside (strip, 0.0f, (float) getHeight());
        else if (! area.isEmpty())
            pending.keepOutside (strip, (float) area.getY(), (float) area.getBottom());
    }
    std::fill (asked.begin(), asked.end(), juce::Rectangle<int>());
    wholeRepaintAsked = false;
}

juce::Rectangle<int> SpectrumAnalyzer::visiblePart (juce::Rectangle<int> area) const
{
    // Trims just for hidden rectangles that span the area's width, so that the result stays one
    // rectangle. For rows 10 to 50, hidden rows 0 to 30 leave 30 to 50, while hidden rows 20 to 30
    // change nothing.
    for (const auto& hidden : hiddenArea)
    {
        if (hidden.getX() > area.getX() || hidden.getRight() < area.getRight())
            continue;
        if (hidden.getY() <= area.getY() && hidden.getBottom() >= area.getBottom())
            return {};
        if (hidden.getY() <= area.getY() && hidden.getBottom() > area.getY())
            area.setTop (hidden.getBottom());
        else if (hidden.getBottom() >= area.getBottom() && hidden.getY() < area.getBottom())
            area.setBottom (hidden.getY());
    }
    return area;
}

// Tells whether neighbouring strips stay disjoint after rounding to window pixels. At a scale of
// 1.5 a boundary at 151 falls on 226.5: the left strip ends at 227 and the right one starts at
// 226, so they overlap and the answer is false.
bool SpectrumAnalyzer::stripsStayApart() const
{
    auto* peer = getPeer();
    if (peer == nullptr)
        return false;
    auto& top = peer->getComponent();
    const auto peerBounds = peer->getBounds();
    if (top.getWidth() <= 0 || top.getHeight() <= 0)
        return false;
    // As a repaint travels: through each parent's transform, then the window's own scale.
    const juce::Point<float> toWindow ((float) peerBounds.getWidth() / (float) top.getWidth() * (float) peer->getPlatformScaleFactor(),
                                       (float) peerBounds.getHeight() / (float) top.getHeight() * (float) peer->getPlatformScaleFactor());
    const auto inWindow = [&] (int strip)
    { return (top.getLocalArea (this, pending.getStripColumns (strip)).toFloat() * toWindow).getSmallestIntegerContainer(); };
    for (int strip = 0; strip + 1 < pending.getNumStrips(); ++strip)
        if (inWindow (strip).getRight() > inWindow (strip + 1).getX())
            return false;
    return true;
}

// Converts the knots to device pixels on each call, but the colours just for a whole composition:
// the fill has one colour per row, the line one per column. The layer must already have its final
// size, as the colour tables are as long as its sides.
void SpectrumAnalyzer::prepareLayerTrace (LayerTrace& layerTrace, const std::vector<float>& knotHeights, const FeedAnalysis& feed, bool accent, float physicalScale, bool withColours)
{
    const auto count = knotHeights.size();
    layerTrace.xs.resize (count);
    layerTrace.ys.resize (count);
    layerTrace.lineWidth = (accent ? 1.4f : 1.0f) * physicalScale;
    for (size_t i = 0; i < count; ++i)
    {
        layerTrace.xs[i] = knotPoints[i] * physicalScale;
        layerTrace.ys[i] = knotHeights[i] * physicalScale;
    }

    // The colours change only with the look, the size or the scale, when the image is composed whole.
    if (! withColours)
        return;
    const auto rows = (size_t) layer.getHeight(), columns = (size_t) layer.getWidth();
    if (accent)
    {
        const auto gradient = accentFill (feed);
        tweenAcross (gradient, gradient.point1.y * physicalScale, (gradient.point2.y - gradient.point1.y) * physicalScale, layerTrace.rows, rows);
        tweenAcross (accentLine (feed), 0.0f, (float) columns, layerTrace.columns, columns);
    }
    else
    {
        layerTrace.rows.assign (rows, dimFill (feed).getPixelARGB());
        layerTrace.columns.assign (columns, dimLine (feed).getPixelARGB());
    }
}

// Copying the backdrop first wipes the old trace, so a part can be composed again without colour
// building up. The second feed goes over the first.
void SpectrumAnalyzer::composeArea (juce::Image::BitmapData& pixels, const juce::Image::BitmapData& source, juce::Point<int> origin, juce::Rectangle<int> area, const Look& look)
{
    area = area.getIntersection ({ pixels.width, pixels.height });
    if (area.isEmpty())
        return;
    for (int row = area.getY(); row < area.getBottom(); ++row)
        std::memcpy (pixels.getPixelPointer (area.getX(), row), source.getPixelPointer (origin.x + area.getX(), origin.y + row), (size_t) (area.getWidth() * pixels.pixelStride));

    const auto bottom = (float) pixels.height;
    for (const auto feed : { 0, 1 })
    {
        if (! (feed == 0 ? look.preShown : look.postDrawn))
            continue;
        const auto& t = layerTraces[(size_t) feed];
        // Widened by the line width, so that a stroke centred just outside still colours the
        // area's edge.
        const auto [first, last] = knotsAcross (t.xs, (float) area.getX() - t.lineWidth, (float) area.getRight() + t.lineWidth);
        const auto count = last - first + 1;
        traceFill.fill (pixels, area, t.xs.data() + first, t.ys.data() + first, count, bottom, t.rows.data());
        traceFill.stroke (pixels, area, t.xs.data() + first, t.ys.data() + first, count, t.lineWidth, t.columns.data());
    }
}

void SpectrumAnalyzer::paintLayer (juce::Graphics& g, const Backdrop& backdrop, const Look& look, float physical)
{
    const auto size = (getLocalBounds().toFloat() * physical).getSmallestIntegerContainer();
    if (layer.getWidth() != size.getWidth() || layer.getHeight() != size.getHeight())
    {
        // Left uncleared, because resetting `composed` makes this paint write it whole. The
        // software type gives the direct pixel access used below.
        layer = juce::Image (juce::Image::RGB, size.getWidth(), size.getHeight(), false, juce::SoftwareImageType());
        composed.reset();
    }
    // Holds the backdrop's pixel address, origin and revision besides the look, so a change in one
    // of them also leads to a whole composition.
    const LayerKey key { look, backdrop.image.getPixelData(), backdrop.origin, backdrop.revision, physical };
    const auto whole = ! composed.has_value() || ! (*composed == key);
    traceHeights (pre, look.preShown, heights[0]);
    traceHeights (post, look.postDrawn, heights[1]);
    {
        const juce::Image::BitmapData source (backdrop.image, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData pixels (layer, juce::Image::BitmapData::readWrite);
        if (look.preShown)
            prepareLayerTrace (layerTraces[0], heights[0], pre, look.preAccent, physical, whole);
        if (look.postDrawn)
            prepareLayerTrace (layerTraces[1], heights[1], post, true, physical, whole);

        if (whole)
        {
            composeArea (pixels, source, backdrop.origin, layer.getBounds(), look);
            stripRepaints = stripsStayApart();
        }
        else
        {
            // Only where the traces moved does the image change.
            damage.clear();
            for (size_t feed = 0; feed < heights.size(); ++feed)
                damage.add (knotPoints.data(), composedHeights[feed].data(), heights[feed].data(), (int) heights[feed].size(), damageReach);
            for (int strip = 0; strip < damage.getNumStrips(); ++strip)
                if (const auto part = damage.getStrip (strip); ! part.isEmpty())
                    composeArea (pixels, source, backdrop.origin, (part * physical).getSmallestIntegerContainer(), look);
        }
    }
    // Recorded once the pixels are written; the next comparison of heights starts from here.
    composed = key;
    composedHeights = heights;

    // Strip by strip: the renderer clips each image it draws to every area being repainted, at a
    // cost that grows with how many of them the image spans.
    for (int strip = 0; strip < pending.getNumStrips(); ++strip)
    {
        juce::Graphics::ScopedSaveState state (g);
        if (! g.reduceClipRegion (pending.getStripColumns (strip)))
            continue;
        const auto area = (g.getClipBounds().toFloat() * physical).getSmallestIntegerContainer().getIntersection (layer.getBounds());
        if (area.isEmpty())
            continue;
        // The layer lies on whole device pixels: the low quality path copies it without resampling.
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        // Moves by device pixels first and then scales back to units, so a layer pixel meets one
        // device pixel.
        g.drawImageTransformed (layer.getClippedImage (area), juce::AffineTransform::translation (area.getPosition().toFloat()).scaled (1.0f / physical));
    }
}

void SpectrumAnalyzer::paint (juce::Graphics& g)
{
    forgetPaintedChanges();
    for (const auto& area : hiddenArea)
        g.excludeClipRegion (area);

    const auto& palette = screenTheme();
    const auto look = currentLook();
    const auto physical = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (const auto backdrop = backdropFor (physical); backdrop.image.isValid())
    {
        paintLayer (g, backdrop, look, physical);
    }
    else
    {
        // The kept image is no longer current, and without it repaintTraceChanges falls back on
        // whole repaints.
        composed.reset();
        if (look.preShown)
        {
            fillTrace (g, pre, look.preAccent);
            strokeTrace (g, pre, look.preAccent);
        }
        if (look.postDrawn)
        {
            fillTrace (g, post, true);
            strokeTrace (g, post, true);
        }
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
