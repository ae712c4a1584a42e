#pragma once

#include "support/EditorTestSupport.h"
#include "support/ParameterEdits.h"

#include "product/editor/FervoScreen.h"

namespace fervo::test
{
/** A saturator and its band display at a given size, with the plate's rectangle where the editor
    puts it, in the black skin. */
struct ScreenRig
{
    explicit ScreenRig (int width = 872, int height = 556)
    {
        processor.postAnalyzer.setSampleRate (48000.0);
        processor.preAnalyzer.setSampleRate (48000.0);
        screen.setSize (width, height);
        screen.setPlateArea ({ width / 2 - 302, height - 166, 605, 140 });
    }

    /** Moves a parameter to `value` in its own units as one complete gesture. */
    void set (const juce::String& id, float value) { velor::test::editParameter (processor.parameters, id, value); }

    float valueOf (const juce::String& id) const { return velor::test::parameterValue (processor.parameters, id); }

    /** Bands and crossovers, and an undo history that starts after them. */
    void layout (int bands, std::array<float, numCrossovers> crossovers = { 150.0f, 800.0f, 3000.0f, 8000.0f })
    {
        for (int i = 0; i < numCrossovers; ++i)
            set (crossoverId (i), crossovers[(size_t) i]);
        set ("bands", (float) bands);
        processor.undoManager.clearUndoHistory();
        frame();
    }

    /** In a window of its own at the bottom left, clear of the other tests' windows and of where
        they leave the pointer; the analyser runs and accessibility answers only there. */
    void showOnDesktop()
    {
        screen.setTopLeftPosition (8, 1080 - screen.getHeight() - 8);
        velor::test::showOnDesktop (screen);
    }

    void frame() { screen.frame (time += 1.0 / 60.0); }

    void move (juce::Point<float> p, juce::ModifierKeys mods = {}) { screen.mouseMove (velor::test::mouseAt (screen, p, mods)); }
    void down (juce::Point<float> p, juce::ModifierKeys mods = {}) { screen.mouseDown (velor::test::mouseAt (screen, p, mods, p)); }
    void drag (juce::Point<float> p, juce::Point<float> from, juce::ModifierKeys mods = {}) { screen.mouseDrag (velor::test::mouseAt (screen, p, mods, from)); }
    void up (juce::Point<float> p, juce::Point<float> from) { screen.mouseUp (velor::test::mouseAt (screen, p, {}, from)); }

    /** A point of band `band`'s span on the spectrum, clear of the cards, lines and plate. */
    juce::Point<float> inBandArea (int band) const
    {
        const auto geometry = screen.getGeometry();
        const auto& span = geometry.spans[(size_t) band];
        return { (span.left + span.right) * 0.5f, 110.0f };
    }

    velor::test::ScopedSkin skin { velor::Skin::black };
    FervoProcessor processor;
    BandSelection selection { processor };
    FervoScreen screen { processor, selection };
    double time = 50.0;
};
} // namespace fervo::test
