/*
 * Turns clicks, keys and accessible presses into select() calls, which store a clamped index
 * through setSelected() and then report it; code that mirrors outside state calls setSelected()
 * directly and stays silent. The number of segments decides the index range, the click behaviour
 * and the accessibility role. Separately, mouse movement swaps the switch's help for that of the
 * hovered segment, and the two help methods keep track of which text is showing so the owner's
 * help can come back.
 */
#include "SegmentSwitch.h"

#include "framework/editor/base/Fonts.h"
#include "framework/editor/base/HelpText.h"
#include "framework/editor/base/Painting.h"
#include "framework/quarn/base/Painters.h"
#include "framework/quarn/base/PressHandler.h"
#include "framework/quarn/base/ShadowCache.h"
#include "framework/quarn/base/TextValue.h"

namespace quarn
{
namespace
{
constexpr float segmentInset = 2.4f;
constexpr float smallestTextScale = 0.72f;
const juce::Colour outlineColour (0xFFF4F4F7);

/** The segment font, squeezed to fit `room`: first without tracking, then down to 72 % of its
    height; past that the text overflows its segment. */
juce::Font fittedFont (const juce::String& text, float room)
{
    auto font = velor::skinFont (10.5f, 3);
    auto width = std::ceil (font.getStringWidthFloat (text));
    if (width <= room)
        return font;
    font.setExtraKerningFactor (0.0f);
    width = std::ceil (font.getStringWidthFloat (text));
    // Width shrinks roughly with height, so the ratio is the scale needed. With 30 pixels of room,
    // a 40-pixel text is scaled by 0.75; a 50-pixel text would need 0.6 but stops at 0.72 and
    // stays about 36 wide.
    if (width > room)
        font.setHeight (font.getHeight() * juce::jmax (smallestTextScale, room / width));
    return font;
}
} // namespace

SegmentSwitch::SegmentSwitch (juce::StringArray segmentTexts, const juce::String& title)
    : segments (std::move (segmentTexts))
{
    // A toggle starts off. isToggle() counts the segments, so this has to follow their
    // initialisation.
    selected = isToggle() ? -1 : 0;
    setTitle (title);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
}

bool SegmentSwitch::isOffOn() const
{
    // Order, case and count must all match; "On", "Off" behaves as an ordinary two-segment
    // selector.
    return segments == juce::StringArray { "OFF", "ON" };
}

int SegmentSwitch::lowest() const noexcept
{
    return isToggle() ? -1 : 0;
}

int SegmentSwitch::highest() const noexcept
{
    // The inner limit keeps the range valid for an empty list, where size - 1 would fall below
    // lowest().
    return isToggle() ? 0 : juce::jmax (0, segments.size() - 1);
}

void SegmentSwitch::select (int index)
{
    // The index is compared before clamping. With three segments and the last selected, select (3)
    // passes this test, setSelected() clamps it to 2 and changes nothing, and onChange still
    // receives 2.
    if (index == selected || ! isEnabled())
        return;
    setSelected (index);
    if (onChange)
        onChange (selected);
}

void SegmentSwitch::setSelected (int index)
{
    // Works on a disabled switch too, since only select() checks for that; outside state can
    // therefore still be shown.
    const auto clamped = juce::jlimit (lowest(), highest(), index);
    if (clamped == selected)
        return;
    selected = clamped;
    repaint();
}

void SegmentSwitch::toggle()
{
    select (selected == 0 ? -1 : 0);
}

int SegmentSwitch::segmentAt (float x) const
{
    const auto count = juce::jmax (1, segments.size());
    const auto width = juce::jmax (1, getWidth());
    // Scales the position over the full component width: x = 50 of 120 with three segments gives
    // 1.25, so segment 1. The limit catches x at or past the right edge, where the result would be
    // 3, and positions left of the switch.
    return juce::jlimit (0, count - 1, (int) (x / (float) width * (float) count));
}

void SegmentSwitch::mouseDown (const juce::MouseEvent& e)
{
    // The click position matters only in the last branch; the other two flip wherever they are
    // hit.
    if (isToggle())
        toggle();
    else if (isOffOn())
        select (selected != 1 ? 1 : 0);
    else
        select (segmentAt (e.position.x));
}

bool SegmentSwitch::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    // Also protects the modulo below from a division by zero.
    if (segments.isEmpty())
        return false;
    if (code == juce::KeyPress::returnKey)
    {
        if (isToggle())
            toggle();
        else
            select ((selected + 1) % segments.size());
        return true;
    }
    if (segments.size() < 2)
        return false;
    if (code == juce::KeyPress::leftKey)
    {
        select (selected - 1);
        return true;
    }
    if (code == juce::KeyPress::rightKey)
    {
        select (selected + 1);
        return true;
    }
    return false;
}

void SegmentSwitch::setSegmentHelp (juce::StringArray helps)
{
    // New texts appear at the next mouse move over the switch; only an empty list takes effect at
    // once.
    segmentHelp = std::move (helps);
    if (segmentHelp.isEmpty())
        restoreOwnHelp();
}

void SegmentSwitch::mouseEnter (const juce::MouseEvent& e)
{
    showHelpFor (segmentAt (e.position.x));
}

void SegmentSwitch::mouseMove (const juce::MouseEvent& e)
{
    showHelpFor (segmentAt (e.position.x));
}

void SegmentSwitch::mouseExit (const juce::MouseEvent&)
{
    restoreOwnHelp();
}

void SegmentSwitch::showHelpFor (int segment)
{
    const auto text = juce::isPositiveAndBelow (segment, segmentHelp.size()) ? segmentHelp[segment] : juce::String();
    if (text.isEmpty())
    {
        restoreOwnHelp();
        return;
    }

    // When the mouse moves from one segment to the next, the property still holds the previous
    // segment's text, and the test below keeps that from being saved as the switch's own help.
    const auto* current = getProperties().getVarPointer (velor::helpProperty);
    // Help the owner set while a segment's text was showing becomes the switch's own help.
    if (! showingSegmentHelp || current == nullptr || current->toString() != shownSegmentHelp)
        ownHelp = current != nullptr ? *current : juce::var();
    showingSegmentHelp = true;
    shownSegmentHelp = text;
    velor::setHelp (*this, text);
}

void SegmentSwitch::restoreOwnHelp()
{
    if (! showingSegmentHelp)
        return;
    showingSegmentHelp = false;

    // A differing text means the owner has set new help in the meantime, which must not be
    // overwritten with the older saved one.
    const auto* current = getProperties().getVarPointer (velor::helpProperty);
    if (current != nullptr && current->toString() != shownSegmentHelp)
        return;
    // Void records that there was no help property at all, so it is removed again instead of being
    // left behind as an empty text.
    if (ownHelp.isVoid())
    {
        getProperties().remove (velor::helpProperty);
        setDescription ({});
    }
    else
    {
        velor::setHelp (*this, ownHelp.toString());
    }
}

std::unique_ptr<juce::AccessibilityHandler> SegmentSwitch::createAccessibilityHandler()
{
    // Three or more choices do not fit a checked state, so the switch presents itself as a combo
    // box whose value is the selected text, and a press steps onward with wrap-around.
    if (segments.size() > 2)
    {
        auto press = [this]
        { select ((selected + 1) % segments.size()); };
        auto text = [this]
        { return segments[selected]; };
        return std::make_unique<PressHandler> (*this,
                                               juce::AccessibilityRole::comboBox,
                                               std::move (press),
                                               std::function<juce::AccessibleState()> {},
                                               juce::AccessibilityHandler::Interfaces { std::make_unique<TextValue> (std::move (text)) });
    }

    auto press = [this]
    {
        if (isToggle())
            toggle();
        else
            select (1 - selected);
    };
    auto state = [this]
    {
        auto s = juce::AccessibleState().withCheckable();
        // The last segment means "on" in both cases: index 0 of a one-segment toggle, index 1 of a
        // pair.
        return selected == segments.size() - 1 ? s.withChecked() : s;
    };
    return std::make_unique<PressHandler> (*this, juce::AccessibilityRole::toggleButton, std::move (press), std::move (state));
}

void SegmentSwitch::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const juce::Rectangle<float> well (bounds.getX() + 1.0f, bounds.getY() + 1.0f, juce::jmax (0.0f, bounds.getWidth() - 2.0f), juce::jmax (0.0f, bounds.getHeight() - 2.0f));
    drawWell (g, well, finishSource ? finishSource() : Finish::Purple);

    const auto count = segments.size();
    if (count > 0)
    {
        // The padding is taken off once per side, then the rest is shared equally: a switch 124
        // wide has a well of 122, which leaves 117.2, or about 39 for each of three segments.
        const auto s = juce::jmax (0.0f, (well.getWidth() - 2.0f * segmentInset) / (float) count);
        const auto t = juce::jmax (0.0f, well.getHeight() - 2.0f * segmentInset);
        const auto x0 = well.getX() + segmentInset, y0 = well.getY() + segmentInset;
        for (int i = 0; i < count; ++i)
            paintSegment (g, i, { x0 + (float) i * s, y0, s, t });
    }

    if (hasKeyboardFocus (false))
    {
        g.setColour (outlineColour);
        g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, bounds.getWidth() - 1.0f), juce::jmax (0.0f, bounds.getHeight() - 1.0f), 3.5f, 1.5f);
    }
}

void SegmentSwitch::paintSegment (juce::Graphics& g, int index, juce::Rectangle<float> area)
{
    // A toggle that is off has selection -1, which matches no index, so no pad is drawn.
    const auto lit = index == selected;
    const auto x = area.getX(), y = area.getY(), s = area.getWidth(), t = area.getHeight();

    if (lit)
    {
        juce::Path pad;
        pad.addRoundedRectangle (area, 2.0f);
        drawShadow (g, pad, juce::Colours::black.withAlpha (0.7f), 3, { 0, 1 }, "pad");

        juce::ColourGradient face (juce::Colours::white, 0.0f, y, juce::Colour (0xFFB3B3BA), 0.0f, y + t, false);
        face.addColour (0.55, juce::Colour (0xFFE2E2E6));
        g.setGradientFill (face);
        g.fillPath (pad);

        g.setColour (juce::Colours::white.withAlpha (0.9f));
        // The line stops two pixels short at each end to clear the pad's rounded corners, whose
        // radius is also 2.
        g.drawHorizontalLine (juce::roundToInt (y + 0.7f), x + 2.0f, x + s - 2.0f);
    }

    const auto& text = segments[index];
    const auto font = fittedFont (text, s - 2.0f);
    g.setFont (font);
    g.setColour (lit ? juce::Colour (0xFF1C1C20) : juce::Colour (0xFFC8C8D0).withAlpha (0.8f));
    // Centre the ascent and descent on the segment's middle; glyphs snap to the pixel grid.
    const auto baseline = y + t / 2.0f + (font.getAscent() - font.getDescent()) / 2.0f;
    velor::drawTextLine (g, text, juce::roundToInt (x + s / 2.0f), juce::roundToInt (baseline), juce::Justification::horizontallyCentred);
}
} // namespace quarn
