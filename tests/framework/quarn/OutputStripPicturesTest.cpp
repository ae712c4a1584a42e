#include "support/EditorTestSupport.h"
#include "support/ReferencePictures.h"

#include "framework/processor/Params.h"
#include "framework/quarn/controls/OutputStrip.h"

#include <gtest/gtest.h>

namespace quarn
{
namespace
{
/** The strip at its output-column size in the black skin, hosting a knob with a control under
    it: the left lamp lit by a full-scale peak, the bars at -14 and -22 dB and both hold markers
    above them (the left one red at full scale). */
TEST (OutputStripPictures, LitLampBarsAndHoldsInBothFinishes)
{
    velor::test::ScopedSkin skin (velor::Skin::black);
    const auto gain = [] (float db)
    { return juce::Decibels::decibelsToGain (db); };

    for (const auto& [finish, name] : { std::pair { Finish::Black, "black" }, std::pair { Finish::Purple, "purple" } })
    {
        velor::LevelMeterSource source;
        auto output = velor::params::decibels ("output", "Output", -24.0f, 24.0f, -3.5f, 0.0f);
        velor::Knob knob (*output, nullptr, "Output", velor::Knob::Style::fromCentre);
        juce::Component extra;
        OutputStrip strip (source, { &knob }, "Peak");
        strip.finishSource = [finish = finish]
        { return finish; };
        strip.setExtraControl (&extra, 0);
        strip.setSize (88, 536);

        juce::AudioBuffer<float> block (2, 32);
        const auto write = [&] (float left, float right)
        {
            block.clear();
            block.setSample (0, 5, left);
            block.setSample (1, 9, right);
            source.write (block);
        };

        auto time = 10.0;
        write (1.0f, gain (-9.0f));
        strip.advanceFrame (time);
        for (int i = 0; i < 60; ++i)
        {
            write (gain (-14.0f), gain (-22.0f));
            strip.advanceFrame (time += 1.0 / 60.0);
        }

        for (const auto scale : { 1.0f, 2.0f })
        {
            const auto file = "strip-" + juce::String (name) + "-" + juce::String (juce::roundToInt (scale * 100.0f)) + ".png";
            EXPECT_TRUE (velor::test::matchesReferencePicture (velor::render::renderComponent (strip, scale), file));
        }
    }
}
} // namespace
} // namespace quarn
