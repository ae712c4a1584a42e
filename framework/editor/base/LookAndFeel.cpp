/*
 * Draws JUCE's stock widgets, among them buttons, text editors, alerts, popup menus and tooltips,
 * in the colours and fonts of the current skin. Most drawing methods read theme() at paint time,
 * but applyThemeToLookAndFeel copies colours into JUCE's colour IDs, which drawTooltip and JUCE's
 * own painting look up, so it has to run again after a skin change. Menu items and tooltips are
 * measured in one method and painted in another; their fonts and margins have to be changed
 * together.
 */
#include "LookAndFeel.h"

#include "Fonts.h"
#include "Painting.h"
#include "Theme.h"

namespace velor
{
void applyThemeToLookAndFeel (LookAndFeel& lookAndFeel)
{
    const auto& t = theme();
    const auto instrument = t.skin == Skin::instrument;

    // Has to come before the single colours below, because setting a scheme reinitialises JUCE's
    // colour IDs and would overwrite them. The nine entries are positional, in the order of JUCE's
    // ColourScheme.
    lookAndFeel.setColourScheme ({ t.bgTop, t.panel, t.panelRaised, t.line, t.text, t.panelRaised, t.bg, t.accent.primary, t.text });

    // The tooltip entries swap text and panel colours in the instrument skin, so its tooltips
    // appear inverted against the panels.
    const std::initializer_list<std::pair<int, juce::Colour>> colours {
        { juce::PopupMenu::backgroundColourId, t.panelRaised },
        { juce::PopupMenu::textColourId, t.text },
        { juce::PopupMenu::highlightedBackgroundColourId, t.menuHighlight() },
        { juce::PopupMenu::highlightedTextColourId, t.text },
        { juce::TextEditor::backgroundColourId, t.bg },
        { juce::TextEditor::textColourId, t.text },
        { juce::TextEditor::highlightColourId, t.focusAccent().withAlpha (0.35f) },
        { juce::TextEditor::outlineColourId, t.outline },
        { juce::TextEditor::focusedOutlineColourId, t.focusAccent() },
        { juce::CaretComponent::caretColourId, t.focusRingColour() },
        { juce::AlertWindow::backgroundColourId, t.panelRaised },
        { juce::AlertWindow::textColourId, t.text },
        { juce::AlertWindow::outlineColourId, t.outline },
        { juce::TextButton::buttonColourId, t.control },
        { juce::TextButton::textColourOffId, t.text },
        { juce::TextButton::textColourOnId, t.text },
        { juce::ScrollBar::thumbColourId, t.outline },
        { juce::TooltipWindow::backgroundColourId, instrument ? t.text : t.panelRaised },
        { juce::TooltipWindow::textColourId, instrument ? t.panelRaised : t.text },
        { juce::TooltipWindow::outlineColourId, t.outline },
    };
    for (const auto& [id, colour] : colours)
        lookAndFeel.setColour (id, colour);
}

juce::Typeface::Ptr LookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Only fonts that ask for the default sans-serif are redirected to the embedded faces; a font
    // that names its typeface goes to the base class.
    if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
        return defaultSansTypeface (font.isBold());
    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool highlighted, bool down)
{
    const auto& t = theme();
    const auto face = highlighted ? t.controlHover : t.control;
    const auto bounds = button.getLocalBounds().toFloat();

    if (t.skin == Skin::instrument)
    {
        // Leaves 1.5 at the top and sides and 4.5 below the key: a 100 x 30 button gets a 97 x 24
        // key. The lower limits of 0 keep tiny buttons from producing negative sizes.
        const juce::Rectangle<float> key (bounds.getX() + 1.5f, bounds.getY() + 1.5f, juce::jmax (0.0f, bounds.getWidth() - 3.0f), juce::jmax (0.0f, bounds.getHeight() - 6.0f));
        drawRaisedKey (g, key, 4.0f, face, down ? 0.7f : 0.0f);
        if (button.hasKeyboardFocus (false))
            drawFocusRing (g, key, 4.0f);
        return;
    }

    // A 1-pixel line is centred on its path, so the half-pixel inset keeps it wholly inside the
    // button. The editor and alert outlines below do the same.
    const auto r = bounds.reduced (0.5f);
    // Pressed wins over hovered, since face already holds the hover colour.
    g.setColour (down ? t.panelRaised : face);
    g.fillRoundedRectangle (r, 5.0f);
    g.setColour (t.outline);
    g.drawRoundedRectangle (r, 5.0f, 1.0f);
}

// Ignores the button's height, so text buttons of every size share one font.
juce::Font LookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return skinFont (13.0f, 1);
}

void LookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (theme().bg);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 5.0f);
}

void LookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Passing true also counts focus held by a child of the editor.
    g.setColour (editor.hasKeyboardFocus (true) ? theme().focusAccent() : theme().outline);
    g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 5.0f, 1.0f);
}

void LookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea, juce::TextLayout& layout)
{
    const auto bounds = alert.getLocalBounds().toFloat();
    g.setColour (theme().panelRaised);
    g.fillRoundedRectangle (bounds, 8.0f);
    g.setColour (theme().outline);
    g.drawRoundedRectangle (bounds.reduced (0.5f), 8.0f, 1.0f);
    // The layout carries its own fonts and colours, so it needs only its area, and it goes last to
    // lie on top of the box.
    layout.draw (g, textArea.toFloat());
}

juce::Font LookAndFeel::getAlertWindowTitleFont() { return skinFont (16.0f, 2); }
juce::Font LookAndFeel::getAlertWindowMessageFont() { return skinFont (14.0f, 0); }
juce::Font LookAndFeel::getAlertWindowFont() { return skinFont (13.5f, 0); }

void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (theme().panelRaised);
    g.setColour (theme().outline);
    g.drawRect (0, 0, width, height, 1);
}

void LookAndFeel::drawPopupMenuItem (juce::Graphics& g,
                                     const juce::Rectangle<int>& area,
                                     bool isSeparator,
                                     bool isActive,
                                     bool isHighlighted,
                                     bool isTicked,
                                     bool hasSubMenu,
                                     const juce::String& text,
                                     const juce::String& shortcutText,
                                     const juce::Drawable*,
                                     const juce::Colour*)
{
    const auto& t = theme();
    const auto instrument = t.skin == Skin::instrument;
    const auto a = area.toFloat();

    if (isSeparator)
    {
        g.setColour (t.line);
        g.fillRect (a.getX() + 8.0f, a.getY() + a.getHeight() / 2.0f, juce::jmax (0.0f, a.getWidth() - 16.0f), 1.0f);
        return;
    }

    // The box insets the row by 4 at each side and 1 above and below, which leaves a gap of 2
    // between the highlights of adjacent items.
    const juce::Rectangle<float> box (a.getX() + 4.0f, a.getY() + 1.0f, juce::jmax (0.0f, a.getWidth() - 8.0f), juce::jmax (0.0f, a.getHeight() - 2.0f));
    // A disabled item gets no highlight even under the mouse.
    if (isHighlighted && isActive)
    {
        g.setColour (t.menuHighlight());
        g.fillRoundedRectangle (box, instrument ? 4.0f : 5.0f);
    }

    // In a 200-wide row the box is 192 wide, the tick column spans 14 to 26 and the label 26 to
    // 186. Below a box width of 32 the tick column shrinks instead: a box of 26 leaves it 6 and
    // the label 0.
    const auto tickWidth = box.getWidth() < 32.0f ? juce::jmax (0.0f, box.getWidth() - 20.0f) : 12.0f;
    const juce::Rectangle<float> tick (box.getX() + 10.0f, box.getY(), tickWidth, box.getHeight());
    const juce::Rectangle<float> label (tick.getRight(), box.getY(), juce::jmax (0.0f, box.getRight() - 10.0f - tick.getRight()), box.getHeight());

    if (isTicked)
    {
        const auto dot = juce::Rectangle<float> (6.0f, 6.0f).withCentre (tick.getCentre());
        if (instrument)
            g.setColour (t.focusAccent());
        else
            g.setGradientFill (t.accentGradient (dot.getTopLeft(), dot.getBottomRight(), 1.0f));
        g.fillEllipse (dot);
    }

    g.setColour (isActive ? t.text : t.textFaint);
    g.setFont (isTicked ? skinFont (13.0f, 2) : getPopupMenuFont());
    drawFittedText (g, text, label, juce::Justification::centredLeft, 1, 1.0f);

    if (hasSubMenu)
    {
        // Centres the 6-wide chevron in the label's last 10 pixels, so it starts 8 before the
        // right edge. A narrower label shrinks that room rather than shifting the chevron far
        // outside it.
        const auto room = juce::jmin (label.getWidth(), 10.0f);
        const auto x = label.getRight() - room + (room - 6.0f) / 2.0f;
        const auto y = label.getCentreY() - 4.0f;
        juce::Path chevron;
        chevron.startNewSubPath (x, y);
        chevron.lineTo (x + 6.0f, y + 4.0f);
        chevron.lineTo (x, y + 8.0f);
        g.setColour (t.textDim);
        g.strokePath (chevron, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    else if (shortcutText.isNotEmpty())
    {
        // Reached only without a submenu, because the chevron occupies the same right-hand end of
        // the label.
        g.setColour (t.textFaint);
        drawSingleLine (g, shortcutText, label, juce::Justification::centredRight);
    }
}

void LookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& name)
{
    g.setFont (skinFont (11.5f, 2));
    g.setColour (theme().textFaint);
    const auto a = area.toFloat();
    // The 14 on the left is the item's box inset of 4 plus the tick offset of 10, so headers start
    // in line with the tick column.
    drawFittedText (g, name, { a.getX() + 14.0f, a.getY(), juce::jmax (0.0f, a.getWidth() - 28.0f), a.getHeight() - 3.0f }, juce::Justification::bottomLeft, 1, 1.0f);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return skinFont (13.0f, 0);
}

void LookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = 9;
        return;
    }
    idealHeight = 30;
    // Measured in the heavier font of ticked items, so that ticking one does not need more room.
    // Of the 56, drawPopupMenuItem uses 26 to the left of the label and 14 to the right; the other
    // 16 leave space for the chevron. Text 80 wide gives 136 and a label of 96.
    idealWidth = (int) std::ceil (skinFont (13.0f, 2).getStringWidthFloat (text)) + 56;
}

int LookAndFeel::getPopupMenuBorderSize()
{
    return 6;
}

void LookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging)
{
    // The instrument skin's faceplate carries its own grip.
    if (theme().skin == Skin::instrument)
        return;

    // Three dots form a small triangle in the corner, the outer two 5 pixels left of and above the
    // first; hovering or dragging makes them more opaque.
    g.setColour (theme().textDim.withAlpha (isMouseOver || isMouseDragging ? 0.9f : 0.45f));
    for (const auto centre : { juce::Point<float> ((float) w - 6.0f, (float) h - 6.0f),
                               juce::Point<float> ((float) w - 11.0f, (float) h - 6.0f),
                               juce::Point<float> ((float) w - 6.0f, (float) h - 11.0f) })
        g.fillEllipse (juce::Rectangle<float> (2.4f, 2.4f).withCentre (centre));
}

juce::Rectangle<int> LookAndFeel::getTooltipBounds (const juce::String& text, juce::Point<int> mouse, juce::Rectangle<int> parentArea)
{
    // Has to match the font in drawTooltip, or the text would no longer fit the measured box.
    const auto font = skinFont (12.5f, 0);
    const auto tw = (int) std::ceil (font.getStringWidthFloat (text));
    const auto th = (int) std::ceil (font.getHeight());
    // The 24 is drawTooltip's margin of 12 on each side. At the cap of 360 the text has 336 left,
    // and longer text must be fitted into that single line.
    const auto width = juce::jmin (tw + 24, 360);
    const auto height = th + 14;

    // Opens toward the middle of the parent. In an area 1000 wide starting at 0, with the mouse at
    // 800 and a 124-wide tip, x is 800 - 124 - 12 = 664.
    const auto x = mouse.x > parentArea.getCentreX() ? mouse.x - width - 12 : mouse.x + 24;
    // Above the mouse, the tip's height of th + 14 puts its lower edge at mouse.y - 6, the same
    // gap of 6 as below it.
    const auto y = mouse.y > parentArea.getCentreY() ? mouse.y - th - 20 : mouse.y + 6;

    // Moves the tip back inside the parent where it would stick out, and shrinks it if the parent
    // is smaller.
    return juce::Rectangle<int> (x, y, width, height).constrainedWithin (parentArea);
}

void LookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto bounds = juce::Rectangle<int> (width, height).toFloat();
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds, 5.0f);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 5.0f, 1.0f);
    g.setColour (findColour (juce::TooltipWindow::textColourId));
    g.setFont (skinFont (12.5f, 0));
    drawFittedText (g, text, { 12.0f, 4.0f, (float) width - 24.0f, (float) height - 8.0f }, juce::Justification::centredLeft, 1, 1.0f);
}
} // namespace velor
