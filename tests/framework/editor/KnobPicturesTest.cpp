/*
 * Draws the knob in three states on one background, once per skin, and compares the result with
 * stored pictures at normal and double scale. The states come from synthetic mouse events followed
 * by simulated frames, so no real pointer is involved.
 */
#include "support/EditorTestSupport.h"
#include "support/ReferencePictures.h"

#include "framework/processor/Params.h"

#include <gtest/gtest.h>

namespace velor
{
namespace
{
/** Renders three knobs on the skin's own background: at rest, hovered and being dragged. */
TEST (KnobPictures, RestHoveredAndDraggedInEverySkin)
{
    for (const auto& [skin, name] : { std::pair { Skin::instrument, "instrument" }, std::pair { Skin::studio, "studio" }, std::pair { Skin::black, "black" } })
    {
        test::ScopedSkin scopedSkin (skin);
        auto drive = params::decibels ("drive", "Drive", 0.0f, 36.0f, 9.0f, 0.0f);
        auto tone = params::percent ("tone", "Tone", -100.0f, 100.0f, -40.0f);
        auto mix = params::percent ("mix", "Mix", 0.0f, 100.0f, 100.0f);

        VelorEditor::Content background;
        background.setSize (330, 140);
        if (skin == Skin::instrument)
            background.plateBounds = { 4.0f, 4.0f, 322.0f, 126.0f };
        // Declared after the parameters and the background, so that each turn of the loop destroys
        // the knobs before the parameters they refer to.
        Knob rest (*drive, nullptr, "Drive", Knob::Style::fromMinimum);
        Knob hovered (*tone, nullptr, "Tone", Knob::Style::fromCentre);
        Knob dragged (*mix, nullptr, "Mix", Knob::Style::fromMinimum);
        // Left edges fall at 15, 119 and 223; the last knob ends at 315, leaving the same 15 pixel
        // margin in the 330 pixel width.
        auto x = 15;
        for (auto* knob : { &rest, &hovered, &dragged })
        {
            background.addAndMakeVisible (*knob);
            knob->setBounds (x, 14, 92, 112);
            x += 104;
        }

        hovered.mouseEnter (test::mouseAt (hovered, { 46.0f, 50.0f }));
        const juce::Point<float> down (46.0f, 60.0f);
        dragged.mouseEnter (test::mouseAt (dragged, down));
        dragged.mouseDown (test::mouseAt (dragged, down, {}, down));
        dragged.mouseDrag (test::mouseAt (dragged, down.translated (0.0f, 10.0f), {}, down));
        dragged.mouseDrag (test::mouseAt (dragged, down.translated (0.0f, 60.0f), {}, down));
        // Lets the hover and drag animations advance before rendering; a picture taken straight
        // after the events would catch them at their start.
        test::runFrames (60, 100.0);

        for (const auto scale : { 1.0f, 2.0f })
        {
            const auto file = "knob-" + juce::String (name) + "-" + juce::String (juce::roundToInt (scale * 100.0f)) + ".png";
            EXPECT_TRUE (test::matchesReferencePicture (render::renderComponent (background, scale), file));
        }
        // Released after both pictures are taken, since an earlier release would end the dragged
        // state they show.
        dragged.mouseUp (test::mouseAt (dragged, down.translated (0.0f, 60.0f), {}, down));
    }
}
} // namespace
} // namespace velor
