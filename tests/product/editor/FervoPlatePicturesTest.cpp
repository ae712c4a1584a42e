/*
 * Renders the plate and the saturation curve cards off screen and compares each rendering with a
 * reference picture, at scales 1 and 2. PlatePictureRig owns the processor, the band selection and
 * the plate over its backdrop: parameters go in through the processor, refresh() brings the plate
 * up to date, and the finish comes from the processor's state through a callback. CurveSheet needs
 * no processor, since it hands its inputs straight to the card's static paint.
 */
#include "support/EditorTestSupport.h"
#include "support/ReferencePictures.h"

#include "product/editor/FervoPlate.h"

#include <gtest/gtest.h>

namespace fervo
{
namespace
{
/** The plate over a dark backdrop the size of the display it floats on. */
struct Backdrop : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xFF0B0B10)); }
};

struct PlatePictureRig
{
    PlatePictureRig()
    {
        backdrop.setSize (720, 380);
        backdrop.addAndMakeVisible (plate);
        plate.setBounds (backdrop.getLocalBounds());
        // The finish is looked up in the state at each call, so a property written later takes
        // effect without setting the callback again.
        plate.finishSource = [this]
        { return quarn::readFinish (processor.parameters.state); };
    }

    void set (const juce::String& id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    juce::String name (const juce::String& what, float scale) const
    {
        return "plate-" + what + "-" + juce::String (juce::roundToInt (scale * 100.0f)) + ".png";
    }

    velor::test::ScopedSkin skin { velor::Skin::black };
    FervoProcessor processor;
    BandSelection selection { processor };
    Backdrop backdrop;
    FervoPlate plate { processor, selection };
};

TEST (FervoPlatePictures, BothFinishes)
{
    PlatePictureRig rig;
    rig.set ("bands", 3.0f);
    // The selection counts bands from 0 and the parameter ids count from 1, so index 1 goes with
    // the ids ending in 2. The band count is raised first so that this index is in range.
    rig.selection.set (1);
    rig.set ("style2", 0.0f);
    rig.set ("drive2", 15.0f);
    rig.set ("bias2", 25.0f);
    rig.set ("tone2", 20.0f);
    rig.set ("solo2", 1.0f);
    rig.plate.refresh();
    velor::test::runFrames (120, 10.0);

    for (const auto& [finish, what] : { std::pair { quarn::Finish::Purple, "purple" }, std::pair { quarn::Finish::Black, "black" } })
    {
        rig.processor.parameters.state.setProperty ("quarnFinish", (int) finish, nullptr);
        for (const auto scale : { 1.0f, 2.0f })
        {
            const auto name = rig.name (what, scale);
            EXPECT_TRUE (velor::test::matchesReferencePicture (velor::render::renderComponent (rig.backdrop, scale), name)) << name;
        }
    }
}

/** The seven styles' cards side by side, each at a drive that shows its character. */
struct CurveSheet : juce::Component
{
    CurveSheet()
    {
        setSize (7 * cardPitch + 8, 70);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xFF2A2630));
        // Indexed by style, so it needs one entry for each style; the sheet is sized for seven
        // cards, 7 * 82 + 8 = 582 wide.
        const float drives[] = { 12.0f, 12.0f, 18.0f, 9.0f, 20.0f, 12.0f, 30.0f };
        for (int style = 0; style < numSaturationStyles; ++style)
        {
            TransferCard::Inputs inputs;
            inputs.style = style;
            inputs.driveDb = drives[style];
            const auto card = TransferCard::area();
            // Subtracting the card's own position turns the target point into a shift; for style 2
            // the target is x = 8 + 2 * 82 = 172.
            TransferCard::paint (g, juce::Point<float> (8.0f + (float) (style * cardPitch), 8.0f) - card.getPosition(), inputs);
        }
    }

    static constexpr int cardPitch = 82;
};

TEST (FervoPlatePictures, EveryStylesCurve)
{
    velor::test::ScopedSkin skin (velor::Skin::black);
    CurveSheet sheet;
    for (const auto scale : { 1.0f, 2.0f })
    {
        const auto name = "plate-curves-" + juce::String (juce::roundToInt (scale * 100.0f)) + ".png";
        EXPECT_TRUE (velor::test::matchesReferencePicture (velor::render::renderComponent (sheet, scale), name)) << name;
    }
}
} // namespace
} // namespace fervo
