/*
 * Draws the glass well with its readout and chevron, and turns clicks, keys and accessibility
 * presses into an opened menu or an index step. No choice is stored here: painting and the
 * accessibility value ask getText afresh, and step reads getIndex and getCount before handing a
 * new index to onSelect. No method here repaints after a selection, so the owner has to trigger
 * that when the text changes.
 */
#include "GlassDropdown.h"

#include "framework/editor/base/Painting.h"
#include "framework/quarn/base/Painters.h"
#include "framework/quarn/base/PressHandler.h"
#include "framework/quarn/base/TextValue.h"

namespace quarn
{
namespace
{
const juce::Colour ink (0xFFF4F4F7);
const juce::Colour chevronInk (0xFFEEEEF1);
constexpr float chevronSide = 8.8f;
constexpr float textInset = 7.2f;

juce::Path chevron()
{
    juce::Path path;
    path.startNewSubPath (6.0f, 9.0f);
    path.lineTo (12.0f, 15.0f);
    path.lineTo (18.0f, 9.0f);
    return path;
}
} // namespace

GlassDropdown::GlassDropdown()
{
    setWantsKeyboardFocus (true);
    // Tab can focus the control but a click does not, so opening the menu by mouse leaves the
    // focus where it was.
    setMouseClickGrabsKeyboardFocus (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void GlassDropdown::showMenu()
{
    if (! isEnabled() || ! buildMenu)
        return;
    juce::PopupMenu menu;
    buildMenu (menu);
    // An empty menu is dropped here, so a buildMenu with nothing to offer makes the click a no-op.
    if (menu.getNumItems() == 0)
        return;
    // The dropdown's own look-and-feel (the editor's) rather than whatever the process default is.
    menu.setLookAndFeel (&getLookAndFeel());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMinimumWidth (getWidth()));
}

GlassDropdown::Readout GlassDropdown::splitReadout (const juce::String& text)
{
    const auto space = text.indexOfChar (' ');
    // Requires at least one character before the space, which rules out both "no space" (-1) and a
    // leading space (0).
    if (space >= 1)
    {
        const auto number = text.substring (0, space);
        // A sign is not in the set, so "-3 dB" stays whole as the number, just as "Soft Clip" does
        // because of its letters.
        if (number.containsOnly ("0123456789."))
            return { number, text.substring (space + 1) };
    }
    return { text, {} };
}

juce::String GlassDropdown::currentText() const
{
    return getText ? getText() : juce::String();
}

void GlassDropdown::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const juce::Rectangle<float> well (bounds.getX() + 1.0f, bounds.getY() + 1.0f, juce::jmax (0.0f, bounds.getWidth() - 2.0f), juce::jmax (0.0f, bounds.getHeight() - 2.0f));
    drawWell (g, well, finishSource ? finishSource() : Finish::Purple);

    // Being disabled wins over hover, so a disabled dropdown stays dim under the mouse.
    const auto opacity = ! isEnabled() ? 0.4f : hover ? 1.0f
                                                      : 0.95f;

    auto inner = juce::Rectangle<float> (well.getX() + textInset, well.getY(), juce::jmax (0.0f, well.getWidth() - 2.0f * textInset), well.getHeight());
    const auto chevronWidth = juce::jmin (inner.getWidth(), chevronSide);
    // Centres the icon on its reserved slot. With only 4 pixels of inner width the slot is 4 wide,
    // the 8.8 icon overhangs it by 2.4 on each side and the text gets no width.
    const juce::Rectangle<float> chevronBox (inner.getRight() - chevronWidth + (chevronWidth - chevronSide) / 2.0f, inner.getCentreY() - chevronSide / 2.0f, chevronSide, chevronSide);
    velor::drawIcon (g, chevron(), chevronBox, chevronInk.withAlpha (0.8f * opacity), 1.6f);
    inner.setWidth (inner.getWidth() - chevronWidth);

    const auto readout = splitReadout (currentText());
    drawReadout (g, inner, readout.number.toUpperCase(), 14.0f, readout.unit.toUpperCase(), opacity, true, ink);

    if (hasKeyboardFocus (false))
    {
        g.setColour (ink);
        g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, bounds.getWidth() - 1.0f), juce::jmax (0.0f, bounds.getHeight() - 1.0f), 3.5f, 1.5f);
    }
}

void GlassDropdown::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void GlassDropdown::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void GlassDropdown::mouseDown (const juce::MouseEvent&)
{
    showMenu();
}

bool GlassDropdown::keyPressed (const juce::KeyPress& key)
{
    if (! isEnabled())
        return false;

    const auto code = key.getKeyCode();
    if (code == juce::KeyPress::returnKey)
    {
        showMenu();
        // The key counts as used even if no menu opened or the index was already at its end, so it
        // does not travel on to the parent.
        return true;
    }
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::upKey)
    {
        step (-1);
        return true;
    }
    if (code == juce::KeyPress::rightKey || code == juce::KeyPress::downKey)
    {
        step (1);
        return true;
    }
    return false;
}

void GlassDropdown::step (int delta)
{
    if (! getIndex || ! getCount || ! onSelect)
        return;
    const auto count = getCount();
    if (count <= 0)
        return;
    const auto current = getIndex();
    // Stops at both ends instead of wrapping. A current index of -1 with 4 choices lands on 0 in
    // either direction.
    const auto next = juce::jlimit (0, count - 1, current + delta);
    if (next != current)
        onSelect (next);
}

std::unique_ptr<juce::AccessibilityHandler> GlassDropdown::createAccessibilityHandler()
{
    return std::make_unique<PressHandler> (
        *this,
        juce::AccessibilityRole::comboBox,
        [this]
        { showMenu(); },
        nullptr,
        juce::AccessibilityHandler::Interfaces (std::make_unique<TextValue> ([this]
                                                                             { return currentText(); })));
}
} // namespace quarn
