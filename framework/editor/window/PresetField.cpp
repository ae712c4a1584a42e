/*
 * Draws the header's preset name box and turns each way of pressing it into one onClick call. The
 * owner pushes the name and edited flag in through show(), which stores them, asks for a repaint
 * and tells screen readers. Painting then works from that stored state alone, shortening the name
 * so that the name, star and chevron share the width. Mouse press, Return key and accessibility
 * press all end in the same callback, which may be unset.
 */
#include "PresetField.h"

#include "framework/editor/base/Fonts.h"
#include "framework/editor/base/HelpText.h"
#include "framework/editor/base/Painting.h"
#include "framework/editor/base/Theme.h"
#include "framework/quarn/base/TextValue.h"

namespace velor
{
namespace
{
juce::Path chevron()
{
    juce::Path path;
    path.startNewSubPath (6.0f, 9.0f);
    path.lineTo (12.0f, 15.0f);
    path.lineTo (18.0f, 9.0f);
    return path;
}

/** A button whose value screen readers read: the preset name and whether it is edited. */
class FieldHandler : public juce::AccessibilityHandler
{
public:
    // The lambdas refer to the field itself, which holds because JUCE keeps the handler inside the
    // component it describes. The value is read on request, so show() has only to announce a
    // change.
    FieldHandler (PresetField& field)
        : juce::AccessibilityHandler (field,
                                      juce::AccessibilityRole::button,
                                      juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [&field]
                                                                              {
                                                                                  if (field.onClick)
                                                                                      field.onClick(); }),
                                      { std::make_unique<quarn::TextValue> ([&field]
                                                                            { return field.getText() + (field.isEdited() ? " (edited)" : ""); }) })
    {
    }
};
} // namespace

PresetField::PresetField()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
    // Tab can reach the box, but a click leaves the keyboard focus where it was.
    setMouseClickGrabsKeyboardFocus (false);
    setTitle ("Preset");
    setHelp (*this, "Presets: click to browse and search; * = edited (Revert in the panel)");
}

void PresetField::show (const juce::String& name, bool isEdited)
{
    // Repeated calls with the same state must not repaint or make a screen reader speak again.
    if (name == text && isEdited == edited)
        return;
    text = name;
    edited = isEdited;
    repaint();
    // Null while the component is in no window.
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

juce::String PresetField::fitName (const juce::String& name, const juce::Font& font, float width)
{
    if (font.getStringWidthFloat (name) <= width)
        return name;

    auto kept = name;
    // The dots are measured with the text, so what is returned fits unless a single character plus
    // dots is already too wide. Trimming afterwards turns "Warm " into "Warm..." and can only make
    // it narrower.
    while (kept.length() > 1 && font.getStringWidthFloat (kept + "...") > width)
        kept = kept.dropLastCharacters (1);
    return kept.trimEnd() + "...";
}

void PresetField::paint (juce::Graphics& g)
{
    const auto& t = theme();
    const auto bounds = getLocalBounds().toFloat();

    if (hovered)
    {
        g.setColour (t.skin == Skin::instrument ? juce::Colours::black.withAlpha (0.05f) : t.control.withAlpha (0.7f));
        g.fillRoundedRectangle (bounds, 5.0f);
    }
    if (hasKeyboardFocus (false))
        drawFocusRing (g, bounds.reduced (3.0f), 5.0f);

    auto inner = bounds.reduced (10.0f, 0.0f);
    drawIcon (g, chevron(), inner.removeFromRight (juce::jmin (inner.getWidth(), 12.0f)), t.textDim, 1.8f);
    inner.removeFromRight (juce::jmin (inner.getWidth(), 4.0f));

    const auto nameFont = skinFont (14.0f, 1);
    const auto starFont = skinFont (15.0f, 3);
    // The name is centred and the star hangs to its right, so its room is taken off twice: a star
    // 8 wide needs 11 with its gap, and the name gets 22 less.
    const auto starRoom = edited ? starFont.getStringWidthFloat ("*") + 3.0f : 0.0f;
    const auto name = fitName (text, nameFont, juce::jmax (0.0f, inner.getWidth() - 2.0f * starRoom));
    const auto nameWidth = (int) nameFont.getStringWidthFloat (name);
    const auto x = juce::roundToInt (inner.getCentreX() - (float) nameWidth / 2.0f);
    // Centres the text height, not the baseline: ascent 11 and descent 3 put the baseline 4 below
    // the middle, leaving 7 on either side.
    const auto baseline = juce::roundToInt (bounds.getCentreY() + (nameFont.getAscent() - nameFont.getDescent()) / 2.0f);

    g.setColour (t.text);
    g.setFont (nameFont);
    drawTextLine (g, name, x, baseline, juce::Justification::left);
    if (edited)
    {
        g.setColour (t.focusAccent());
        g.setFont (starFont);
        drawTextLine (g, "*", juce::roundToInt ((float) x + (float) nameWidth + 3.0f), baseline, juce::Justification::left);
    }
}

void PresetField::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

void PresetField::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void PresetField::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

bool PresetField::keyPressed (const juce::KeyPress& key)
{
    // Keys not handled here go on to the parent. The key code ignores modifiers, so Shift+Return
    // works too.
    if (key.getKeyCode() != juce::KeyPress::returnKey)
        return false;
    if (onClick)
        onClick();
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> PresetField::createAccessibilityHandler()
{
    return std::make_unique<FieldHandler> (*this);
}
} // namespace velor
