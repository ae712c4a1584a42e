/*
 * Lays out switches and keys in fixed states on one sheet, renders it for two finishes at two
 * scales and compares each result with a stored picture. States that need input are produced by a
 * synthetic mouse event and by real keyboard focus, so the sheet has to be in a window and
 * messages have to be pumped. As two controls are to appear focused, each picture is assembled
 * from two renders.
 */
#include "support/EditorTestSupport.h"
#include "support/MessagePump.h"
#include "support/ReferencePictures.h"

#include "framework/quarn/controls/PearlKey.h"
#include "framework/quarn/controls/SegmentSwitch.h"

#include <gtest/gtest.h>

namespace quarn
{
namespace
{
using velor::test::plusIcon;

/** Every switch and key state on the black skin's panel colour, in one finish. */
struct Sheet : juce::Component
{
    explicit Sheet (Finish finish)
    {
        setSize (332, 132);
        const auto source = [finish]
        { return finish; };
        // The shared source captures the finish by value, so it doesn't depend on the
        // constructor's argument staying alive.
        for (auto* s : { &autoOff, &autoOn, &offOnOff, &offOnOn, &bands, &bandsFocused, &styles })
        {
            s->finishSource = source;
            addAndMakeVisible (*s);
        }
        // Switches not listed here keep their initial selection: off for the lone segment, the
        // first one for the pair.
        autoOn.setSelected (0);
        offOnOn.setSelected (1);
        bands.setSelected (2);
        bandsFocused.setSelected (2);
        styles.setSelected (1);

        autoOff.setBounds (10, 10, 52, 22);
        autoOn.setBounds (72, 10, 52, 22);
        offOnOff.setBounds (134, 10, 80, 22);
        offOnOn.setBounds (224, 10, 80, 22);
        bands.setBounds (10, 46, 150, 22);
        bandsFocused.setBounds (172, 46, 150, 22);
        styles.setBounds (10, 88, 140, 22);

        lit.isOn = []
        { return true; };
        // 30-pixel keys at a step of 42 leave gaps of 12: they start at 164, 206, 248 and 290, and
        // the last ends at 320, inside the 332-pixel sheet.
        auto x = 164;
        for (auto* key : { &unlit, &lit, &hovered, &focused })
        {
            addAndMakeVisible (*key);
            key->setBounds (x, 84, 30, 30);
            x += 42;
        }
        // No matching exit is sent, so the key stays hovered in both renders.
        hovered.mouseEnter (velor::test::mouseAt (hovered, { 15.0f, 15.0f }));
    }

    void paint (juce::Graphics& g) override { g.fillAll (velor::theme().panel); }

    SegmentSwitch autoOff { { "AUTO" }, "Auto gain" }, autoOn { { "AUTO" }, "Auto gain" };
    SegmentSwitch offOnOff { { "OFF", "ON" }, "Flip" }, offOnOn { { "OFF", "ON" }, "Flip" };
    SegmentSwitch bands { { "1", "2", "3", "4", "5" }, "Bands" }, bandsFocused { { "1", "2", "3", "4", "5" }, "Bands" };
    // Long texts in narrow segments lose their tracking and shrink.
    SegmentSwitch styles { { "TUBE", "RECTIFY", "CRUSHER" }, "Style" };
    PearlKey unlit { plusIcon(), "Add band" }, lit { plusIcon(), "Solo" }, hovered { plusIcon(), "Add band" }, focused { plusIcon(), "Add band" };
};

/** Gives `component` the keyboard focus; its window must be showing. */
bool focus (juce::Component& component)
{
    // Focus may arrive only after window messages are handled, so the request is repeated while
    // pumping until it succeeds. The false asks for focus on the component itself, not on a child.
    return velor::test::pumpMessagesUntil ([&]
                                           {
        component.grabKeyboardFocus();
        return component.hasKeyboardFocus (false); });
}

TEST (SwitchPictures, EveryStateInBothFinishesAndScales)
{
    // Sets the skin before any sheet is made, as the background is read from the current theme at
    // paint time.
    velor::test::ScopedSkin skin (velor::Skin::black);
    for (const auto& [finish, name] : { std::pair { Finish::Black, "black" }, std::pair { Finish::Purple, "purple" } })
    {
        Sheet sheet (finish);
        velor::test::showOnDesktop (sheet);
        for (const auto scale : { 1.0f, 2.0f })
        {
            // Only one control holds the focus at a time: the focused key is taken from a
            // second render.
            ASSERT_TRUE (focus (sheet.bandsFocused));
            auto picture = velor::render::renderComponent (sheet, scale);
            ASSERT_TRUE (focus (sheet.focused));
            const auto keyFocused = velor::render::renderComponent (sheet, scale);
            {
                // The block ends the Graphics object before the picture is compared, so that
                // drawing into it is finished.
                juce::Graphics g (picture);
                // Bounds are in sheet coordinates and the picture is in scaled pixels, hence the
                // multiplication. At scale 2 a 30-pixel key covers 60 pixels, and only that area
                // is replaced, which keeps the focused switch from the first render.
                g.reduceClipRegion ((sheet.focused.getBounds().toFloat() * scale).getSmallestIntegerContainer());
                g.drawImageAt (keyFocused, 0, 0);
            }
            // The scale goes into the name as a percentage, for example switches-purple-200.png.
            const auto file = "switches-" + juce::String (name) + "-" + juce::String (juce::roundToInt (scale * 100.0f)) + ".png";
            EXPECT_TRUE (velor::test::matchesReferencePicture (picture, file));
        }
    }
}
} // namespace
} // namespace quarn
