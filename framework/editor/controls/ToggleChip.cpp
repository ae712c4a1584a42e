/*
 * Keeps an on/off state in `on` and an eased copy of it in `onAmount`, which the two paint
 * routines blend from. Clicks, the Return key and the accessibility action all go through
 * toggle(). With a parameter attached, toggle() writes the parameter and the attachment's callback
 * brings the state back; without one it sets the state directly. The owner's setters change the
 * state without calling onToggle, so an owner may call them from inside that callback.
 */
#include "ToggleChip.h"

#include "framework/editor/base/Fonts.h"
#include "framework/editor/base/Painting.h"
#include "framework/editor/base/Theme.h"
#include "framework/quarn/base/PressHandler.h"

namespace velor
{
ToggleChip::ToggleChip (const juce::String& chipText, juce::RangedAudioParameter* parameter, juce::UndoManager* undo)
    : text (chipText)
    , animation (*this, [this] (double dt)
                 {
        // Both followers are advanced before the results are combined; a direct || would skip the
        // second one whenever the first returned true.
        const auto a = hover.advance (dt);
        const auto b = onAmount.advance (dt);
        return a || b; })
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
    // A click leaves the keyboard focus where it was, while the chip can still be reached by Tab.
    setMouseClickGrabsKeyboardFocus (false);
    setTitle (text);

    if (parameter != nullptr)
    {
        // The callback receives the value in parameter units and is the one place where a bound
        // chip's state changes after a toggle. It snaps, so parameter changes show at once,
        // without easing.
        attachment = std::make_unique<juce::ParameterAttachment> (
            *parameter,
            [this] (float value)
            {
                on = value >= 0.5f;
                onAmount.snapTo (on ? 1.0f : 0.0f);
                repaint();
            },
            undo);
        // Runs the callback once now, so the chip starts with the parameter's state instead of
        // off.
        attachment->sendInitialUpdate();
    }
}

void ToggleChip::setOn (bool shouldBeOn)
{
    on = shouldBeOn;
    onAmount.target = on ? 1.0f : 0.0f;
    repaint();
}

void ToggleChip::snapOn (bool shouldBeOn)
{
    on = shouldBeOn;
    onAmount.snapTo (on ? 1.0f : 0.0f);
    repaint();
}

void ToggleChip::setText (const juce::String& newText)
{
    text = newText;
    setTitle (text);
    repaint();
}

void ToggleChip::setUseAlertColour (bool shouldUseAlert)
{
    useAlertColour = shouldUseAlert;
    repaint();
}

void ToggleChip::setIcon (juce::Path iconPath)
{
    icon = std::move (iconPath);
    // An empty path takes the icon away, and the label is centred again.
    hasIcon = ! icon.isEmpty();
    repaint();
}

void ToggleChip::toggle()
{
    // The new state is fixed before anything is written, because the attachment's callback can
    // change `on` before onToggle is called.
    const auto n = ! on;
    if (attachment != nullptr)
        attachment->setValueAsCompleteGesture (n ? 1.0f : 0.0f);
    else
        setOn (n);
    if (onToggle)
        onToggle (n);
}

void ToggleChip::mouseEnter (const juce::MouseEvent&)
{
    hover.target = isEnabled() ? 1.0f : 0.0f;
}

void ToggleChip::mouseExit (const juce::MouseEvent&)
{
    hover.target = 0.0f;
}

void ToggleChip::mouseUp (const juce::MouseEvent& e)
{
    // The press counts on release, so dragging off the chip before letting go cancels it.
    if (! isEnabled() || ! getLocalBounds().contains (e.getPosition()))
        return;
    if (onAltClick && e.mods.isAltDown())
        onAltClick();
    else
        toggle();
}

bool ToggleChip::keyPressed (const juce::KeyPress& key)
{
    // Returning false leaves the key to the parent components.
    if (! isEnabled() || key.getKeyCode() != juce::KeyPress::returnKey)
        return false;
    toggle();
    return true;
}

void ToggleChip::enablementChanged()
{
    // The light goes out on enabling too, so a chip enabled under a resting pointer stays unlit
    // until the pointer enters again.
    hover.target = 0.0f;
    repaint();
}

void ToggleChip::paint (juce::Graphics& g)
{
    const auto onColour = useAlertColour ? theme().alert : theme().focusAccent();
    const auto disabled = ! isEnabled();
    // The layer fades the finished chip as one picture; fading each shape by itself would let the
    // overlapping ones show through.
    if (disabled)
        g.beginTransparencyLayer (0.4f);
    if (theme().skin == Skin::instrument)
        paintKey (g, onColour);
    else
        paintPill (g, onColour);
    if (disabled)
        g.endTransparencyLayer();
}

void ToggleChip::paintPill (juce::Graphics& g, juce::Colour onColour)
{
    const auto& t = theme();
    const auto a = onAmount.current, hv = hover.current;
    const auto bounds = getLocalBounds().toFloat();
    // The half-pixel inset keeps the one-pixel outline inside the bounds and on whole pixels. The
    // limits at zero stop a tiny chip from getting a negative size.
    const juce::Rectangle<float> r (bounds.getX() + 0.5f, bounds.getY() + 0.5f, juce::jmax (0.0f, bounds.getWidth() - 1.0f), juce::jmax (0.0f, bounds.getHeight() - 1.0f));
    const auto corner = r.getHeight() / 2.0f;

    g.setColour (t.control.interpolatedWith (t.controlHover, hv));
    g.fillRoundedRectangle (r, corner);
    auto outline = t.line;
    if (a > 0.001f)
    {
        g.setColour (onColour.withAlpha (0.16f * a));
        g.fillRoundedRectangle (r, corner);
        outline = onColour.withAlpha (0.55f * a);
    }
    g.setColour (outline);
    g.drawRoundedRectangle (r, corner, 1.0f);

    if (hasKeyboardFocus (false))
        drawFocusRing (g, r, corner);

    auto content = juce::Rectangle<float> (r.getX() + 10.0f, r.getY(), juce::jmax (0.0f, r.getWidth() - 20.0f), r.getHeight());
    const auto colour = t.textDim.interpolatedWith (t.text, 0.5f * hv).interpolatedWith (onColour.brighter (0.2f), a);

    if (hasIcon)
    {
        // The icon takes 62% of the height but never more than the space left, and the text then
        // starts 4 pixels after it.
        const auto side = juce::jmin (content.getWidth(), 0.62f * r.getHeight());
        drawIcon (g, icon, juce::Rectangle<float> (content.getX(), content.getCentreY() - side / 2.0f, side, side), colour, 1.8f);
        content.removeFromLeft (juce::jmin (content.getWidth(), side + 4.0f));
    }

    g.setColour (colour);
    g.setFont (skinFont (12.0f, a > 0.5f ? 2 : 1));
    drawSingleLine (g, labelCase (text), content, hasIcon ? juce::Justification::centredLeft : juce::Justification::centred);
}

void ToggleChip::paintKey (juce::Graphics& g, juce::Colour onColour)
{
    const auto& t = theme();
    const auto a = onAmount.current, hv = hover.current;
    const auto bounds = getLocalBounds().toFloat();
    // The key leaves 1.5 pixels above and 4.5 below, room for the face to sink by 2.1. In a
    // 28-pixel chip the face covers 1.5 to 23.5 when off and 3.6 to 25.6 when on.
    const juce::Rectangle<float> key (bounds.getX() + 1.5f, bounds.getY() + 1.5f, juce::jmax (0.0f, bounds.getWidth() - 3.0f), juce::jmax (0.0f, bounds.getHeight() - 6.0f));
    const auto faceColour = t.control.interpolatedWith (t.controlHover, hv).interpolatedWith (onColour, a);

    drawRaisedKey (g, key, 4.0f, faceColour, 0.7f * a);
    const auto ft = key.getY() + 2.1f * a;
    // The lamp, focus ring, icon and text are placed from this shifted face, so they sink with it.
    const auto face = key.withY (ft);

    if ((1.0f - a) * hv > 0.001f)
    {
        g.setColour (juce::Colours::black.withAlpha (0.16f * (1.0f - a) * hv));
        g.drawRoundedRectangle (face.reduced (0.5f), 4.0f, 1.0f);
    }

    const juce::Point<float> lamp (key.getRight() - 8.5f, ft + 8.5f);
    // A darker face gets a cream lamp and a bright one the accent colour, so the lamp stands out
    // from either.
    const auto lampColour = faceColour.getPerceivedBrightness() < 0.75f ? juce::Colour (0xFFFFF8E6) : t.focusAccent();
    if (a > 0.5f)
    {
        g.setColour (lampColour.withAlpha (0.35f));
        g.fillEllipse (juce::Rectangle<float> (9.0f, 9.0f).withCentre (lamp));
        g.setColour (lampColour);
        g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (lamp));
    }
    else
    {
        g.setColour (t.textGhost.darker (0.1f));
        g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (lamp));
        g.setColour (juce::Colours::black.withAlpha (0.18f));
        g.drawEllipse (juce::Rectangle<float> (4.5f, 4.5f).withCentre (lamp), 0.75f);
    }

    if (hasKeyboardFocus (false))
        drawFocusRing (g, face, 4.0f);

    // Of the 30 pixels taken off the width, 19 are on the right, where the lamp's glow reaches 13
    // pixels in from the edge.
    auto content = juce::Rectangle<float> (key.getX() + 11.0f, ft, juce::jmax (0.0f, key.getWidth() - 30.0f), face.getHeight());
    if (hasIcon)
    {
        const auto side = juce::jmin (content.getWidth(), 0.55f * face.getHeight());
        drawIcon (g, icon, juce::Rectangle<float> (content.getX(), content.getCentreY() - side / 2.0f, side, side), t.text, 1.8f);
        content.removeFromLeft (juce::jmin (content.getWidth(), side + 4.0f));
    }

    g.setColour (t.text);
    g.setFont (skinFont (13.0f, a > 0.5f ? 2 : 1));
    drawFittedText (g, labelCase (text), content, hasIcon ? juce::Justification::centredLeft : juce::Justification::centred, 1, 0.85f);
}

std::unique_ptr<juce::AccessibilityHandler> ToggleChip::createAccessibilityHandler()
{
    return std::make_unique<quarn::PressHandler> (
        *this, juce::AccessibilityRole::toggleButton, [this]
        { toggle(); },
        [this]
        {
            // The state is read from `on` at each query, so it cannot lag behind the chip.
            auto state = juce::AccessibleState().withCheckable();
            return on ? state.withChecked() : state;
        });
}
} // namespace velor
