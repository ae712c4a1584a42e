/*
 * Shows help for the component under the mouse on the left and places chips on the right. Mouse
 * events from the watched tree go through findHelp, and a changed result triggers a repaint. The
 * two halves share the chip bounds: resized sets them, and paint reads them back to learn how much
 * width the text may use.
 */
#include "FooterBar.h"

#include "framework/editor/base/Fonts.h"
#include "framework/editor/base/HelpText.h"
#include "framework/editor/base/Painting.h"
#include "framework/editor/base/Theme.h"

namespace velor
{
FooterBar::FooterBar (juce::Component& watchedComponent)
    : watched (watchedComponent)
{
    // With true, events from nested children arrive too, and eventComponent then names the child
    // that was hit.
    watched.addMouseListener (this, true);
}

FooterBar::~FooterBar()
{
    // The watched component must still exist here, so it has to outlive the bar.
    watched.removeMouseListener (this);
}

void FooterBar::addChip (juce::Component& component, int width)
{
    // Chips are held by plain pointer and not owned; each must stay alive as long as the bar lays
    // out or paints.
    chips.push_back ({ &component, width });
    addAndMakeVisible (component);
    resized();
}

void FooterBar::showHelpFor (juce::Component* component)
{
    const auto text = findHelp (component);
    if (text != helpText)
    {
        helpText = text;
        repaint();
    }
}

void FooterBar::mouseMove (const juce::MouseEvent& e)
{
    showHelpFor (e.eventComponent);
}

void FooterBar::mouseEnter (const juce::MouseEvent& e)
{
    showHelpFor (e.eventComponent);
}

void FooterBar::mouseExit (const juce::MouseEvent&)
{
    if (helpText.isNotEmpty())
    {
        helpText.clear();
        repaint();
    }
}

void FooterBar::resized()
{
    const auto h = getHeight(), w = getWidth();
    // Chip height is capped at 22: a bar 40 high gives min(38 - 8, 22) = 22 and y = 16 / 2 + 2 =
    // 10.
    const auto c = juce::jmin (juce::jmax (0, h - 2) - 8, 22);
    const auto y = (juce::jmax (0, h - 2) - c) / 2 + 2;
    // Remaining width inside 8 px margins. At w = 200, e is 184; a chip of 50 spans x 142 to 192,
    // then e falls to 126 with the 8 px gap. Once e reaches 0, further chips get zero width.
    auto e = juce::jmax (0, w - 16);
    for (const auto& chip : chips)
    {
        const auto f = juce::jmin (chip.width, e);
        chip.component->setBounds (e - f + 8, y, f, juce::jmax (0, c));
        e -= f;
        e -= juce::jmin (8, e);
    }
    repaint();
}

void FooterBar::paint (juce::Graphics& g)
{
    const auto& t = theme();
    const auto instrument = t.skin == Skin::instrument;
    const auto bounds = getLocalBounds().toFloat();

    if (instrument)
    {
        g.setColour (t.text);
        g.fillRect (0.0f, 1.0f, bounds.getWidth(), 1.5f);
    }
    else
    {
        g.setColour (t.bg.withAlpha (0.7f));
        g.fillRect (bounds);
        g.setColour (t.line);
        g.fillRect (0.0f, 0.0f, bounds.getWidth(), 1.0f);
    }

    auto right = bounds.getWidth() - 14.0f;
    for (const auto& chip : chips)
        if (chip.component->isVisible())
            right = juce::jmin (right, (float) chip.component->getX() - 12.0f);
    const juce::Rectangle<float> area (14.0f, 2.0f, right - 14.0f, juce::jmax (0.0f, bounds.getHeight() - 2.0f));
    // Below 90 px no text is drawn at all.
    if (area.getWidth() < 90.0f)
        return;

    const auto isHint = helpText.isEmpty();
    auto font = skinFont (instrument ? 11.5f : 12.0f, 0);
    juce::String text = isHint ? standingHint : helpText;
    if (isHint && font.getStringWidthFloat (text) > area.getWidth())
        text = shortHint;

    g.setColour (isHint ? t.textFaint : t.textDim);
    if (font.getStringWidthFloat (text) <= area.getWidth())
    {
        g.setFont (font);
        drawSingleLine (g, text, area, juce::Justification::centredLeft);
    }
    else
    {
        g.setFont (skinFont (11.0f, 0));
        drawFittedText (g, text, area, juce::Justification::centredLeft, 2, 1.0f);
    }
}
} // namespace velor
