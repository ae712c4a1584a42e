/*
 * Draws a keycap and turns mouse-down, Return and the accessible press into one shared press()
 * call. Whether the key is lit is asked of isOn at each paint and each accessibility query, so
 * nothing here can fall out of step with the owner. The only state kept is the hover flag, which
 * brightens the face while the key is enabled.
 */
#include "PearlKey.h"

#include "framework/editor/base/Painting.h"
#include "framework/quarn/base/PressHandler.h"
#include "framework/quarn/base/ShadowCache.h"

namespace quarn
{
PearlKey::PearlKey (juce::Path iconPath, const juce::String& name)
    : icon (std::move (iconPath))
{
    setTitle (name);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
    // Focus then arrives by keyboard navigation, so a mouse click does not bring up the focus
    // ring.
    setMouseClickGrabsKeyboardFocus (false);
}

// Runs onClick before the repaint, so the next paint sees the owner's new state. The handler must
// leave the key alive, because repaint() still follows.
void PearlKey::press()
{
    if (onClick)
        onClick();
    repaint();
}

void PearlKey::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void PearlKey::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void PearlKey::mouseDown (const juce::MouseEvent&)
{
    press();
}

bool PearlKey::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::returnKey)
        return false;
    press();
    return true;
}

// The role is fixed when the handler is created, so isOn has to be set by then for the key to be
// announced as a toggle; the checked state is read afresh on each query.
std::unique_ptr<juce::AccessibilityHandler> PearlKey::createAccessibilityHandler()
{
    auto state = [this]
    {
        if (! isOn)
            return juce::AccessibleState();
        const auto s = juce::AccessibleState().withCheckable();
        return isOn() ? s.withChecked() : s;
    };
    return std::make_unique<PressHandler> (
        *this,
        isOn ? juce::AccessibilityRole::toggleButton : juce::AccessibilityRole::button,
        [this]
        { press(); },
        std::move (state));
}

void PearlKey::enablementChanged()
{
    repaint();
}

void PearlKey::paint (juce::Graphics& g)
{
    // A key that cannot be pressed is drawn faded, and never lit by the pointer.
    if (! isEnabled())
        g.beginTransparencyLayer (0.35f);
    paintKey (g, isEnabled() && hover);
    if (! isEnabled())
        g.endTransparencyLayer();
}

void PearlKey::paintKey (juce::Graphics& g, bool hovered)
{
    const auto lit = isOn ? isOn() : false;
    const auto bounds = getLocalBounds().toFloat();
    auto x = bounds.getX() + 2.5f, y = bounds.getY() + 2.5f;
    // For a 30 pixel wide key the face runs from 2.5 to 27.5 and the dark surround from 1 to 29.
    // The clamps keep sizes from going negative on keys under 5 pixels.
    auto w = juce::jmax (0.0f, bounds.getWidth() - 5.0f), h = juce::jmax (0.0f, bounds.getHeight() - 5.0f);

    juce::Path shadow;
    shadow.addRectangle (x + 1.5f, y + 3.0f, w, h);
    drawShadow (g, shadow, juce::Colours::black.withAlpha (lit ? 0.4f : 0.8f), 3, {}, "key");

    g.setColour (juce::Colour (0xFF0B0B0D));
    g.fillRect (x - 1.5f, y - 1.5f, juce::jmax (0.0f, w + 3.0f), juce::jmax (0.0f, h + 3.0f));

    // Pressed in, the 25 pixel face becomes 24 wide and stays centred, from 3 to 27, while its top
    // drops by 1.3.
    if (lit)
    {
        x += 0.5f;
        y += 1.3f;
        w = juce::jmax (0.0f, w - 1.0f);
        h = juce::jmax (0.0f, h - 1.0f);
    }
    const juce::Rectangle<float> face (x, y, w, h);

    const auto middle = juce::Colour (lit ? 0xFFC4C4CA : 0xFFE8E8EC);
    juce::ColourGradient pearl (juce::Colour (lit ? 0xFFD0D0D6 : 0xFFFFFFFF), face.getTopLeft(), juce::Colour (lit ? 0xFF8A8A92 : 0xFFA6A6AE), face.getBottomRight(), false);
    pearl.addColour (0.5, hovered ? middle.brighter (0.08f) : middle);
    g.setGradientFill (pearl);
    g.fillRect (face);

    g.setColour (juce::Colours::white.withAlpha (lit ? 0.4f : 0.9f));
    // Offsetting each line by half a pixel keeps its one pixel stroke inside the face.
    g.drawLine (x + 0.5f, y, x + 0.5f, y + h, 1.0f);
    g.drawLine (x, y + 0.5f, x + w, y + 0.5f, 1.0f);
    g.setColour (juce::Colour::fromRGBA (60, 60, 70, 255).withAlpha (0.6f));
    g.drawLine (x + w - 0.5f, y, x + w - 0.5f, y + h, 1.0f);
    g.drawLine (x, y + h - 0.5f, x + w, y + h - 0.5f, 1.0f);

    velor::drawIcon (g, icon, face.reduced (0.17f * w), juce::Colour (0xFF141416), 2.0f);

    if (hasKeyboardFocus (false))
    {
        g.setColour (juce::Colour (0xFFF4F4F7));
        g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, bounds.getWidth() - 1.0f), juce::jmax (0.0f, bounds.getHeight() - 1.0f), 2.0f, 1.5f);
    }
}
} // namespace quarn
