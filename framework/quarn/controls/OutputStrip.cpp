/*
 * Draws a two-channel output meter with clip lamps and a peak readout above a column of hosted
 * knobs, repainting little more than what moved. The animation callback takes the levels, advances
 * the meter and calls repaintChanges(), which compares each channel's marks with those last
 * painted. Moved rows collect in movedRows while askedRows holds the request under way; paint()
 * records what it drew and settles both. The parts that stand still come from a cached image
 * filled by paintBackground().
 */
#include "OutputStrip.h"

#include "framework/editor/base/HelpText.h"
#include "framework/editor/base/Painting.h"
#include "framework/editor/base/Theme.h"
#include "framework/quarn/base/Painters.h"
#include "framework/quarn/base/PressHandler.h"
#include "framework/quarn/base/TextValue.h"

#include <span>

namespace quarn
{
namespace
{
constexpr float lampRadius = 2.6f;
constexpr float lampY = 68.8f;
constexpr float barWidth = 14.4f;
/** Left edge of each channel's bar and centre of its lamp and letter. */
constexpr float barX[] = { 30.4f, 50.4f };
// Each centre is its bar's left edge plus half of barWidth, 30.4 + 7.2 = 37.6, so these numbers
// move together with barX and barWidth.
constexpr float channelCentreX[] = { 37.6f, 57.6f };
/** Where the bars and markers start and end inside the meter well. */
constexpr float meterInset = 4.8f;
/** Levels above this one have a visible bar; lower ones sit on the meter's bottom edge. */
constexpr float lowestShownDb = -60.0f;

const juce::Colour markInk (0xFFF2F2F5);
const juce::Colour sheenInk (16, 14, 24);
const juce::Colour peakRed (0xFFFF3B30);

float snap (float y, float pixelSnap) noexcept
{
    // At a snap of 2, 10.3 becomes 10.5, the nearest half unit. pixelSnap must be above zero.
    return std::round (pixelSnap * y) / pixelSnap;
}

juce::ColourGradient barGradient (juce::Rectangle<float> meterArea, float opacity)
{
    const auto colour = [opacity] (juce::uint32 argb)
    { return juce::Colour (argb).withMultipliedAlpha (opacity); };
    const auto x = meterArea.getCentreX();
    // The gradient spans the whole meter and not the bar, so a colour stands for a level and a
    // rising bar uncovers more of it.
    const auto bottom = OutputStrip::levelToY (-60.0f, meterArea);
    const auto top = OutputStrip::levelToY (0.0f, meterArea);
    juce::ColourGradient gradient (colour (0xFF6E6A80), x, bottom, colour (0xFFF6F4FA), x, top, false);
    // A well lower than its two insets puts bottom above top, and the fractions below would leave
    // the range 0 to 1.
    if (bottom > top)
    {
        const auto fromBottom = [&] (float levelDb)
        { return (double) ((bottom - OutputStrip::levelToY (levelDb, meterArea)) / (bottom - top)); };
        // -24 dB lies 0.38 of the way up and -9 dB about 0.77, following the bend in levelToY().
        gradient.addColour (fromBottom (-24.0f), colour (0xFFA6A2B6));
        gradient.addColour (fromBottom (-9.0f), colour (0xFFD6D3E0));
    }
    return gradient;
}

juce::ColourGradient barSheen (float x, float opacity)
{
    // Runs sideways from the bar's own left edge, so each bar needs its own sheen.
    juce::ColourGradient sheen (sheenInk.withAlpha (0.34f * opacity), x, 0.0f, sheenInk.withAlpha (0.42f * opacity), x + barWidth, 0.0f, false);
    sheen.addColour (0.16, sheenInk.withAlpha (0.08f * opacity));
    sheen.addColour (0.36, juce::Colours::white.withAlpha (0.16f * opacity));
    sheen.addColour (0.58, sheenInk.withAlpha (0.0f));
    sheen.addColour (0.84, sheenInk.withAlpha (0.18f * opacity));
    return sheen;
}

void fillBar (juce::Graphics& g, juce::Rectangle<float> bar, juce::Rectangle<float> meterArea, float opacity, float sheenOpacity)
{
    g.setGradientFill (barGradient (meterArea, opacity));
    g.fillRect (bar);
    g.setGradientFill (barSheen (bar.getX(), sheenOpacity));
    g.fillRect (bar);
}
} // namespace

OutputStrip::OutputStrip (velor::LevelMeterSource& levelSource, std::vector<velor::Knob*> hostedKnobs, const juce::String& labelText)
    : source (levelSource)
    , knobs (std::move (hostedKnobs))
    , label (labelText)
    , animation (*this,
                 [this] (double dt)
                 {
                     // A mono source shows its one reading in both bars; channel 0 is not taken a
                     // second time.
                     const auto left = source.take (0);
                     const auto right = source.getNumChannels() >= 2 ? source.take (1) : left;
                     const auto lampsBefore = std::make_pair (meter.channel (0).clip, meter.channel (1).clip);
                     meter.advance (dt, { left, right });

                     repaintChanges();
                     // The lamps lie between the two wells, so a lamp that just lit needs its own repaint.
                     if (lampsBefore != std::make_pair (meter.channel (0).clip, meter.channel (1).clip))
                         repaint (lampArea());
                     return false;
                 })
{
    // The knobs are not owned. A null entry is allowed and still takes up a slot in resized().
    for (auto* knob : knobs)
        if (knob != nullptr)
            addAndMakeVisible (*knob);

    setTitle ("Output meter");
    velor::setHelp (*this, "Output: peak meter. Click it to reset the peak and the clip lamps");
}

OutputStrip::~OutputStrip() = default;

void OutputStrip::setExtraControl (juce::Component* control, int position)
{
    // The control is not owned, and null gives its room back to the meter.
    extraControl = control;
    extraPosition = position;
    if (extraControl != nullptr)
        addAndMakeVisible (*extraControl);
    // Called directly, because the strip's size hasn't changed and the new control still needs its
    // place.
    resized();
}

void OutputStrip::advanceFrame (double timeSeconds)
{
    animation.frame (timeSeconds);
}

void OutputStrip::resetPeaks()
{
    meter.reset();
    // The whole strip, since bars, markers, lamps and readout may all change at once.
    repaint();
}

float OutputStrip::levelToY (float levelDb, juce::Rectangle<float> area) noexcept
{
    // Two straight pieces that meet at -24 dB: the top 24 dB take 62% of the height and the 36 dB
    // below take 38%. -12 dB gives 0.31 and -42 dB gives 0.81. Levels above 0 dB or below -60 dB
    // stop at the ends.
    const auto s = levelDb > -24.0f ? -levelDb / 24.0f * 0.62f : 0.62f + (-levelDb - 24.0f) / 36.0f * 0.38f;
    return area.getY() + meterInset + (area.getHeight() - 2.0f * meterInset) * juce::jlimit (0.0f, 1.0f, s);
}

juce::String OutputStrip::readoutText (float highestPeakDb)
{
    // Peaks this low count as no signal and show a plain dash.
    if (highestPeakDb <= -100.0f)
        return "-";
    // The digits come from the absolute value and the sign is put in front, so -3.27 shows 3.3
    // after a minus and 1.2 has no plus.
    const auto digits = juce::String (std::abs (highestPeakDb), 1);
    return highestPeakDb < 0.0f ? juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")) + digits : digits;
}

juce::Colour OutputStrip::readoutColour (float highestPeakDb) noexcept
{
    return highestPeakDb >= PeakMeterState::clipDb ? peakRed : juce::Colour (0xFFF4F4F7);
}

void OutputStrip::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto extraRoom = extraControl != nullptr ? 40.0f : 0.0f;
    const auto count = (int) knobs.size();
    // Counted in units that are multiplied by 0.8 below: 127 becomes the 101.6 step between knobs.
    // Two knobs without an extra control reserve 298, which is 238.4 on screen. Change these
    // numbers together with the steps in the loop.
    const auto reserve = count == 0 ? 40.0f : (float) (count - 1) * 127.0f + 171.0f + extraRoom;

    meterArea = { 25.6f, 83.2f, 44.0f, juce::jmax (0.0f, h - 83.2f - 0.8f * reserve) };
    readoutArea = { w / 2.0f - 26.4f, 32.8f, 52.8f, 20.8f };

    // The column is laid out from the bottom, with a as the lower edge of the current knob. At a
    // height of 600 the last knob starts at y = 500 and the one above it at about 398.
    auto a = h - 14.4f;
    for (int i = count - 1; i >= 0; --i)
    {
        // The position must be the index of a knob slot; with any other value the control gets no
        // bounds here.
        const auto extraHere = extraControl != nullptr && i == extraPosition;
        // Lifts the knob by 32 and leaves that room beneath it, where the control takes 9.6 to
        // 31.6.
        if (extraHere)
            a -= 0.8f * extraRoom;
        if (knobs[(size_t) i] != nullptr)
            knobs[(size_t) i]->setBounds (juce::roundToInt (w / 2.0f - 30.0f), juce::roundToInt (a - 85.6f), 60, 86);
        if (extraHere)
            extraControl->setBounds (juce::roundToInt (w / 2.0f - 25.6f), juce::roundToInt (a + 9.6f), 51, 22);
        a -= 101.6f;
    }

    // Tab walks the column from the top: each knob, then the control placed under it.
    int order = 0;
    for (int i = 0; i < count; ++i)
    {
        if (knobs[(size_t) i] != nullptr)
            knobs[(size_t) i]->setExplicitFocusOrder (++order);
        if (extraControl != nullptr && i == extraPosition)
            extraControl->setExplicitFocusOrder (++order);
    }
}

juce::Rectangle<int> OutputStrip::lampArea() const
{
    // One rectangle takes in both lamps with 9.1 units around each centre for the glow.
    const auto glow = 3.5f * lampRadius;
    return juce::Rectangle<float>::leftTopRightBottom (channelCentreX[0] - glow, lampY - glow, channelCentreX[1] + glow, lampY + glow + 1.0f)
        .getSmallestIntegerContainer()
        .expanded (1);
}

OutputStrip::ChannelMarks OutputStrip::marksOf (int ch, float pixelSnap) const
{
    const auto& state = meter.channel (ch);
    ChannelMarks marks;
    marks.barShown = state.bar > lowestShownDb;
    // Snapped as paintBars() draws it, so a change that stays within one pixel gives equal marks
    // and no repaint. A hidden bar counts as lying on the bottom edge, so its appearance covers
    // all the rows it fills.
    marks.barTop = snap (marks.barShown ? levelToY (state.bar, meterArea) : meterArea.getBottom() - meterInset, pixelSnap);
    marks.holdShown = state.hold > lowestShownDb;
    if (marks.holdShown)
    {
        marks.hold = snap (levelToY (state.hold, meterArea), pixelSnap);
        marks.holdRed = state.hold >= PeakMeterState::clipDb;
    }
    return marks;
}

void OutputStrip::repaintChanges()
{
    // Until the first paint there are no shown marks to compare with, so both wells are asked for
    // whole.
    if (shownSnap <= 0.0f)
    {
        repaint (meterArea.getSmallestIntegerContainer());
        repaint (readoutArea.getSmallestIntegerContainer());
        return;
    }

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto now = marksOf (ch, shownSnap);
        const auto& was = shownMarks[(size_t) ch];
        if (now == was)
            continue;
        // The bar's fill below both tops is the same; its top line and the markers move.
        auto rows = juce::Range<float>::between (was.barTop, now.barTop);
        // The bar's light top line is one device pixel high and reaches below the lower of the two
        // tops.
        rows = rows.withEnd (rows.getEnd() + 1.0f / shownSnap);
        // Markers are drawn 1.5 high, so 0.75 on either side covers both the old one, to erase it,
        // and the new one.
        for (const auto* marks : { &was, &now })
            if (marks->holdShown)
                rows = rows.getUnionWith ({ marks->hold - 0.75f, marks->hold + 0.75f });
        // Rows add up over frames until a paint covers them.
        auto& moved = movedRows[(size_t) ch];
        moved = moved.isEmpty() ? rows : moved.getUnionWith (rows);
    }
    // Both bars in one area, so that the meter keeps the window's list of areas short.
    const auto moved = movedRows[0].isEmpty() ? movedRows[1] : movedRows[1].isEmpty() ? movedRows[0]
                                                                                      : movedRows[0].getUnionWith (movedRows[1]);
    // While a request is open no other is made. Rows that move meanwhile stay in movedRows, and
    // the first frame after the paint asks for them.
    if (! moved.isEmpty() && askedRows.isEmpty())
    {
        askedRows = moved;
        repaint (juce::Rectangle<float>::leftTopRightBottom (barX[0], moved.getStart() - 1.0f, barX[1] + barWidth, moved.getEnd() + 1.0f).getSmallestIntegerContainer());
    }
    // Compared with the value last drawn, so a steady peak costs no text drawing.
    if (meter.getHighestPeak() != shownHighest && ! readoutAsked)
    {
        readoutAsked = true;
        repaint (readoutArea.getSmallestIntegerContainer());
    }
}

void OutputStrip::mouseDown (const juce::MouseEvent&)
{
    resetPeaks();
}

void OutputStrip::paint (juce::Graphics& g)
{
    const auto finish = finishSource ? finishSource() : Finish::Purple;
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The lower limit keeps the divisions by pixelSnap away from zero.
    const auto pixelSnap = juce::jmax (0.5f, scale);
    const auto skin = (int) velor::theme().skin;

    // These are the inputs that rebuild the image. If paintBackground() comes to depend on
    // something else that changes, it must join this test, or the old image stays on screen.
    if (background.image.isNull() || background.bounds != getLocalBounds() || background.meterArea != meterArea
        || background.scale != scale || background.finish != finish || background.skin != skin)
    {
        background = { juce::Image (juce::Image::ARGB,
                                    juce::jmax (1, juce::roundToInt ((float) getWidth() * scale)),
                                    juce::jmax (1, juce::roundToInt ((float) getHeight() * scale)),
                                    true),
                       getLocalBounds(),
                       meterArea,
                       scale,
                       finish,
                       skin };
        juce::Graphics imageGraphics (background.image);
        // The image is sized in device pixels, and this lets the painting code keep its usual
        // units; drawing it scales back by the inverse, so one image pixel meets one device pixel.
        imageGraphics.addTransform (juce::AffineTransform::scale (scale));
        paintBackground (imageGraphics, finish, pixelSnap);
    }
    g.drawImageTransformed (background.image, juce::AffineTransform::scale (1.0f / scale));

    // Most frames repaint only the bars, and the readout's text costs more than the bars.
    const auto highest = meter.getHighestPeak();
    const auto readoutShown = g.clipRegionIntersects (readoutArea.getSmallestIntegerContainer());
    if (readoutShown)
        drawReadout (g, readoutArea, readoutText (highest), 13.5f, {}, 1.0f, false, readoutColour (highest));

    // Only lit lamps are drawn; the sockets in the background show when a lamp is off.
    for (int ch = 0; ch < 2; ++ch)
        if (meter.channel (ch).clip)
            drawLitLamp (g, { channelCentreX[ch], lampY }, lampRadius);

    paintBars (g, pixelSnap);

    shownSnap = pixelSnap;
    // Stored only if the readout was really drawn. A paint of the bars alone would otherwise mark
    // a new peak as shown and it would never be asked for.
    if (readoutShown)
        shownHighest = highest;
    // Cleared after any paint: if the readout lay outside it, shownHighest still differs and the
    // next frame asks again.
    readoutAsked = false;
    for (int ch = 0; ch < 2; ++ch)
    {
        shownMarks[(size_t) ch] = marksOf (ch, pixelSnap);
        // What moved outside the rows asked for is still to be painted.
        auto& moved = movedRows[(size_t) ch];
        if (! askedRows.isEmpty() && askedRows.contains (moved))
            moved = {};
    }
    // Cleared last, because the loop above still needs it to tell which rows were asked for.
    askedRows = {};
}

void OutputStrip::paintBackground (juce::Graphics& g, Finish finish, float pixelSnap)
{
    const auto w = (float) getWidth();

    drawPanel (panelCache, g, *this, getLocalBounds(), finish, 37);

    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.45f), w / 2.0f, 24.0f, juce::Colours::transparentBlack, w / 2.0f + 32.0f, 24.0f, true));
    g.fillRect (juce::Rectangle<float> (w / 2.0f - 32.0f, 14.4f, 64.0f, 17.6f));
    drawEngravedLabel (g, label, w / 2.0f, 27.2f, 11.5f, 0.92f, 65.6f);

    drawWell (g, readoutArea, finish);
    for (const auto x : channelCentreX)
        drawLampSocket (g, { x, lampY }, lampRadius);
    // The well goes down before the scale and the empty bars, which are drawn over it.
    drawWell (g, meterArea, finish);

    paintScale (g);
    paintEmptyBars (g, pixelSnap);

    const auto labelBaseline = meterArea.getBottom() + 14.4f;
    drawEngravedLabel (g, "L", channelCentreX[0], labelBaseline, 9.0f, 0.7f, 0.0f);
    drawEngravedLabel (g, "R", channelCentreX[1], labelBaseline, 9.0f, 0.7f, 0.0f);
}

void OutputStrip::paintScale (juce::Graphics& g) const
{
    // Decibels below full scale; a taller meter has room for more marks.
    static constexpr int tallMarks[] = { 0, 3, 6, 9, 12, 18, 24, 36, 48, 60 };
    static constexpr int mediumMarks[] = { 0, 3, 6, 12, 18, 24, 36, 60 };
    static constexpr int shortMarks[] = { 0, 6, 12, 24, 60 };
    // Undoes the 0.8 scale before the limits are compared: a well 240 high counts as 300 and takes
    // the medium marks.
    const auto designHeight = meterArea.getHeight() / 0.8f;
    const auto marks = designHeight > 300.0f   ? std::span<const int> (tallMarks)
                       : designHeight > 260.0f ? std::span<const int> (mediumMarks)
                                               : std::span<const int> (shortMarks);

    const auto numberWidth = meterArea.getX() - 5.0f;
    g.setFont (digitFont (11.0f, 3));
    for (const auto n : marks)
    {
        // The marks count downward from full scale, so the sign is turned. Using levelToY() keeps
        // them level with the bars.
        const auto y = levelToY ((float) -n, meterArea);
        const auto text = juce::String (n);
        // A dark copy 0.6 lower goes first and serves as the number's shadow.
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        velor::drawSingleLine (g, text, { 0.0f, y - 5.4f, numberWidth, 11.0f }, juce::Justification::centredRight);
        g.setColour (markInk.withAlpha (n == 0 ? 0.9f : 0.6f));
        velor::drawSingleLine (g, text, { 0.0f, y - 6.0f, numberWidth, 11.0f }, juce::Justification::centredRight);
        g.setColour (markInk.withAlpha (0.35f));
        g.fillRect (juce::Rectangle<float> (meterArea.getX() - 3.5f, y - 0.4f, 2.5f, 0.8f));
    }
}

void OutputStrip::paintEmptyBars (juce::Graphics& g, float pixelSnap) const
{
    // Spans 0 to -60 dB with the same gradient at 7% opacity, so the full track stays faintly
    // visible behind the live bars.
    const auto top = snap (levelToY (0.0f, meterArea), pixelSnap);
    const auto bottom = snap (meterArea.getBottom() - meterInset, pixelSnap);
    for (const auto x : barX)
        fillBar (g, { x, top, barWidth, bottom - top }, meterArea, 0.07f, 0.5f);
}

void OutputStrip::paintBars (juce::Graphics& g, float pixelSnap) const
{
    // Rounded as in paintEmptyBars(), so live and empty bars end on the same pixel row.
    const auto bottom = snap (meterArea.getBottom() - meterInset, pixelSnap);
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto& state = meter.channel (ch);
        const auto x = barX[ch];
        if (state.bar > lowestShownDb)
        {
            const auto y = snap (levelToY (state.bar, meterArea), pixelSnap);
            fillBar (g, { x, y, barWidth, bottom - y }, meterArea, 1.0f, 1.0f);
            g.setColour (juce::Colours::white.withAlpha (0.55f));
            // One device pixel high at any scale; repaintChanges() adds the same height to its
            // rows.
            g.fillRect (juce::Rectangle<float> (x, y, barWidth, 1.0f / pixelSnap));
        }
        // Tested apart from the bar, because the held peak can stay in view after the bar has
        // dropped. Drawn later, it lies on top.
        if (state.hold > lowestShownDb)
        {
            const auto y = snap (levelToY (state.hold, meterArea), pixelSnap);
            // The limit matches holdRed in marksOf(), which makes a change of colour alone count
            // as a difference.
            g.setColour (state.hold >= PeakMeterState::clipDb ? peakRed : juce::Colours::white.withAlpha (0.95f));
            g.fillRect (juce::Rectangle<float> (x, y - 0.75f, barWidth, 1.5f));
        }
    }
}

std::unique_ptr<juce::AccessibilityHandler> OutputStrip::createAccessibilityHandler()
{
    // Pressing through accessibility does what a mouse click does, and the value offers the same
    // text as the painted readout.
    return std::make_unique<PressHandler> (
        *this,
        juce::AccessibilityRole::group,
        [this]
        { resetPeaks(); },
        std::function<juce::AccessibleState()> {},
        juce::AccessibilityHandler::Interfaces { std::make_unique<TextValue> ([this]
                                                                              { return readoutText (meter.getHighestPeak()); }) });
}
} // namespace quarn
