/*
 * Renders the display in several states and compares it with stored reference pictures at single
 * and double scale. A test lays out the bands, feeds the analyzers if it needs spectra, puts the
 * pointer or the parameters where it wants them and then calls expectPictures(). Signal phase and
 * frame time are carried in the rig, so successive feeds continue one signal.
 */
#include "ScreenRig.h"
#include "support/AnalyzerRig.h"
#include "support/ReferencePictures.h"

#include <gtest/gtest.h>

namespace fervo
{
namespace
{
constexpr int pictureWidth = 720, pictureHeight = 380;

/** The display in a window of its own, its spectra fed for a second: pink noise going in, and
    coming out with the odd harmonics of a 200 Hz tone added, as a saturator makes them. */
struct PictureRig : test::ScreenRig
{
    PictureRig()
        : ScreenRig (pictureWidth, pictureHeight)
    {
        showOnDesktop();
    }

    void feed (double seconds)
    {
        // One frame's worth of audio: 48000 samples a second at 60 frames a second make 800.
        // Changing either rate means changing this size too.
        juce::AudioBuffer<float> in (1, 800), out (1, 800);
        for (int frame = 0; frame < juce::roundToInt (seconds * 60.0); ++frame)
        {
            // The phase is in seconds and is kept between calls, so the tone runs on without a
            // jump at a block's edge or from one feed to the next.
            for (int i = 0; i < in.getNumSamples(); ++i, phase += 1.0 / 48000.0)
            {
                const auto noise = pink.next();
                auto tone = 0.0;
                // Multiples of 200 Hz: 200, 600, 1000 and 1400 Hz, falling in level. The tone goes
                // to the output alone, which makes the two spectra differ at these places.
                for (const auto& [harmonic, amplitude] : { std::pair { 1, 0.4 }, std::pair { 3, 0.12 }, std::pair { 5, 0.05 }, std::pair { 7, 0.02 } })
                    tone += amplitude * std::sin (juce::MathConstants<double>::twoPi * 200.0 * harmonic * phase);
                in.setSample (0, i, noise);
                out.setSample (0, i, noise + (float) tone);
            }
            processor.preAnalyzer.push (in);
            processor.postAnalyzer.push (out);
            time = velor::test::runFrames (1, time);
        }
    }

    void expectPictures (const juce::String& what)
    {
        for (const auto scale : { 1.0f, 2.0f })
        {
            // The scale becomes a percentage in the file name, such as "screen-1band-100.png" and
            // "screen-1band-200.png". A changed label therefore asks for other reference files.
            const auto name = "screen-" + what + "-" + juce::String (juce::roundToInt (scale * 100.0f)) + ".png";
            EXPECT_TRUE (velor::test::matchesReferencePicture (velor::render::renderComponent (screen, scale), name)) << name;
        }
    }

    velor::test::PinkNoise pink { 7, 0.08f };
    double phase = 0.0;
};

TEST (FervoScreenPictures, OneThreeAndFiveBands)
{
    // The signal is fed once; the later layouts are brought up to date with single frames. Band
    // indices passed to bandParameterId start at 0, so solo on 3 and bypass on 4 concern the last
    // two of five bands.
    PictureRig rig;
    rig.layout (1);
    rig.feed (1.0);
    rig.expectPictures ("1band");

    rig.layout (3);
    rig.selection.set (1);
    rig.set (bandParameterId ("style", 1), 4.0f);
    rig.set (bandParameterId ("drive", 1), 20.0f);
    rig.frame();
    rig.expectPictures ("3bands");

    rig.layout (5);
    rig.selection.set (3);
    rig.set (bandParameterId ("style", 2), 6.0f);
    rig.set (bandParameterId ("drive", 2), 36.0f);
    rig.set (bandParameterId ("solo", 3), 1.0f);
    rig.set (bandParameterId ("bandBypass", 4), 1.0f);
    rig.frame();
    rig.expectPictures ("5bands");
}

TEST (FervoScreenPictures, HoveredCrossoverAndCardWithItsAddButtons)
{
    PictureRig rig;
    rig.layout (3);
    rig.feed (1.0);
    rig.move (rig.screen.getGeometry().handle (1));
    rig.expectPictures ("hover");

    const auto geometry = rig.screen.getGeometry();
    // The card is hovered first because add buttons exist just for the band under the pointer.
    // Going straight to the button's place would show none.
    rig.move (geometry.cards[1].getCentre());
    rig.move (geometry.addButton (1, true).getCentre());
    rig.expectPictures ("split");

    // With every band in use the buttons are drawn disabled.
    rig.layout (5);
    const auto full = rig.screen.getGeometry();
    rig.move (full.cards[2].getCentre());
    rig.move (full.addButton (2, true).getCentre());
    rig.expectPictures ("split-full");
}

TEST (FervoScreenPictures, DraggedCrossover)
{
    PictureRig rig;
    rig.layout (4);
    rig.feed (1.0);
    const auto handle = rig.screen.getGeometry().handle (1);
    rig.down (handle.translated (2.0f, 0.0f));
    rig.drag (handle.translated (60.0f, 0.0f), handle);
    // The picture is taken while the button is still down, to catch the look of a drag. The
    // release afterwards ends the gesture.
    rig.frame();
    rig.expectPictures ("drag");
    rig.up (handle.translated (60.0f, 0.0f), handle);
}

TEST (FervoScreenPictures, HarmonicTag)
{
    PictureRig rig;
    rig.layout (1);
    rig.feed (0.5);
    // 600 Hz is the third harmonic of the 200 Hz tone. The first feed builds up the spectra, and
    // the second keeps frames running while the pointer rests there.
    rig.move ({ rig.screen.getGeometry().xForFrequency (600.0f), 200.0f });
    rig.feed (0.5);
    ASSERT_TRUE (rig.screen.showsHarmonicTag());
    EXPECT_EQ (rig.screen.getHarmonicTag().getNumber(), 3);
    rig.expectPictures ("harmonic");
}

TEST (FervoScreenPictures, NarrowBandsKeepTheirCardsApart)
{
    PictureRig rig;
    // Four crossovers within one octave leave the lower bands far narrower than a card. Nothing is
    // fed, as the picture is about the cards.
    rig.layout (5, { 20.0f, 25.0f, 32.0f, 40.0f });
    rig.selection.set (2);
    rig.frame();
    rig.expectPictures ("narrow");
}
} // namespace
} // namespace fervo
