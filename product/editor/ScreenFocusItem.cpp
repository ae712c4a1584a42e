/*
 * Gives a drawn thing on the display keyboard focus, key handling and an accessible press and
 * value through callbacks set from outside, and asks the parent to repaint whenever the focus
 * comes or goes.
 */
#include "ScreenFocusItem.h"

#include "framework/quarn/base/PressHandler.h"
#include "framework/quarn/base/TextValue.h"

namespace fervo
{
ScreenFocusItem::ScreenFocusItem (juce::AccessibilityRole accessibilityRole, const juce::String& title)
    : role (accessibilityRole)
{
    setTitle (title);
    setWantsKeyboardFocus (true);
    setInterceptsMouseClicks (false, false);
}

bool ScreenFocusItem::keyPressed (const juce::KeyPress& key)
{
    // The owner's handler is asked first, so it can claim Return before the press does. A false
    // result lets the key travel on to the parent.
    if (onKey && onKey (key))
        return true;
    if (key.getKeyCode() != juce::KeyPress::returnKey || ! onPress)
        return false;
    onPress();
    return true;
}

void ScreenFocusItem::focusGained (FocusChangeType)
{
    repaintDisplay();
}

void ScreenFocusItem::focusLost (FocusChangeType)
{
    repaintDisplay();
}

// The area is in the parent's coordinates and six points larger on each side, to cover a ring
// drawn outside the item.
void ScreenFocusItem::repaintDisplay()
{
    // The display draws the focus ring around what this item stands for.
    if (auto* display = getParentComponent())
        display->repaint (getBoundsInParent().expanded (6));
}

std::unique_ptr<juce::AccessibilityHandler> ScreenFocusItem::createAccessibilityHandler()
{
    // Both lambdas read the callbacks when they are called, so these may be set after the handler
    // exists.
    return std::make_unique<quarn::PressHandler> (
        *this,
        role,
        [this]
        {
            if (onPress)
                onPress();
        },
        std::function<juce::AccessibleState()> {},
        juce::AccessibilityHandler::Interfaces { std::make_unique<quarn::TextValue> ([this]
                                                                                     { return valueText ? valueText() : juce::String(); }) });
}
} // namespace fervo
