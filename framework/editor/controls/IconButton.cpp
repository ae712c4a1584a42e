/*
 * A push button that keeps hover, press and active flags and paints its icon from them. Mouse
 * release and Return both run click, which checks that the button may act before calling onClick;
 * assistive technology has its own route through the accessibility handler. Each flag change
 * requests a repaint.
 */
#include "IconButton.h"

#include "framework/editor/base/HelpText.h"
#include "framework/editor/base/Painting.h"
#include "framework/editor/base/Theme.h"
#include "framework/quarn/base/PressHandler.h"

namespace velor
{
IconButton::IconButton (juce::Path iconPath, const juce::String& help)
    : icon (std::move (iconPath))
{
    setHelp (*this, help);
    // The title is the help text before its first colon, or the whole text when there is none:
    // "Undo: steps back" gives "Undo".
    setTitle (help.upToFirstOccurrenceOf (":", false, false));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
    // Clicking leaves keyboard focus where it was; focus comes by keyboard traversal or an
    // explicit grab.
    setMouseClickGrabsKeyboardFocus (false);
}

void IconButton::setActive (bool shouldBeActive)
{
    active = shouldBeActive;
    repaint();
}

void IconButton::click()
{
    // onClick may be empty, and calling an empty std::function would throw.
    if (onClick && active && isEnabled())
        onClick();
}

void IconButton::paint (juce::Graphics& g)
{
    const auto& t = theme();
    const auto bounds = getLocalBounds().toFloat();
    const juce::Rectangle<float> area (bounds.getX() + 1.0f, bounds.getY() + 1.0f, juce::jmax (0.0f, bounds.getWidth() - 2.0f), juce::jmax (0.0f, bounds.getHeight() - 2.0f));

    if (hovered && active)
    {
        if (t.skin == Skin::instrument)
            g.setColour (juce::Colours::black.withAlpha (pressed ? 0.12f : 0.06f));
        else
            g.setColour (t.control.withAlpha (pressed ? 1.0f : 0.7f));
        g.fillRoundedRectangle (area, 5.0f);
    }
    if (hasKeyboardFocus (false))
        drawFocusRing (g, area.reduced (3.0f), 5.0f);

    // Inactive is tested first because hovered can be true on an inactive button.
    const auto colour = ! active ? t.textGhost : hovered ? t.text
                                                         : t.textDim;
    drawIcon (g, icon, area.reduced (0.2f * area.getHeight()), colour, 1.7f);
}

void IconButton::mouseEnter (const juce::MouseEvent&)
{
    hovered = isEnabled();
    repaint();
}

void IconButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void IconButton::mouseDown (const juce::MouseEvent&)
{
    pressed = isEnabled();
    repaint();
}

void IconButton::mouseUp (const juce::MouseEvent& e)
{
    pressed = false;
    repaint();
    // Releasing outside the button cancels the click. The callback runs last, after pressed is
    // reset and the repaint is requested.
    if (getLocalBounds().contains (e.getPosition()))
        click();
}

bool IconButton::keyPressed (const juce::KeyPress& key)
{
    // Only the key code is compared, so Return counts with modifiers as well. It is consumed even
    // when click does nothing.
    if (key.getKeyCode() != juce::KeyPress::returnKey)
        return false;
    click();
    return true;
}

void IconButton::enablementChanged()
{
    // Both flags are dropped so that no highlight outlives the change; hover returns with the next
    // mouseEnter.
    hovered = pressed = false;
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> IconButton::createAccessibilityHandler()
{
    auto press = [this]
    {
        if (onClick && active)
            onClick();
    };
    return std::make_unique<quarn::PressHandler> (*this, juce::AccessibilityRole::button, std::move (press));
}
} // namespace velor
