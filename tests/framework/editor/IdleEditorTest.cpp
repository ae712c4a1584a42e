#include "support/EditorTestSupport.h"
#include "support/MessagePump.h"

#include "framework/quarn/base/ShadowCache.h"

#include <gtest/gtest.h>

namespace velor
{
namespace
{
/** Runs display frames for at least `seconds` while the message loop paints what they asked. The
    frames read the wall clock, as the window's own vertical blank does, so that the two never
    take turns at moving time backwards. */
void runFramesAndPaint (double seconds)
{
    for (int frame = 0; frame < juce::roundToInt (seconds * 60.0); ++frame)
    {
        Animation::frameAll (juce::Time::getMillisecondCounterHiRes() * 0.001);
        test::pumpMessagesUntil ([]
                                 { return false; },
                                 16);
    }
}

TEST (IdleEditor, AFrameThatTakesNoTimeMovesNothing)
{
    Follower hover { 0.0f, 1.0f, 80.0f };
    EXPECT_FALSE (hover.advance (0.0)) << "nothing to repaint";
    EXPECT_FALSE (hover.advance (-0.02));
    EXPECT_EQ (hover.current, 0.0f);
    EXPECT_TRUE (hover.advance (1.0 / 60.0));
    EXPECT_GT (hover.current, 0.0f);
}

TEST (IdleEditor, SettledFollowersAndCachedArtworkPaintNothing)
{
    test::ScopedSkin skin (Skin::black);
    test::TestProduct product;
    test::PanelEditor editor (product);
    editor.setScale (0.6f);
    test::showBeyondTheScreen (editor);

    runFramesAndPaint (0.5);
    ASSERT_GT (editor.panel.paints, 0) << "the window never painted";
    EXPECT_EQ (editor.panel.cache.renders, 1);

    // A hover animates, repaints the knob only, and then settles (its 80 ms follower within 0.75 s).
    const auto knobPaints = editor.knob.paints;
    editor.knob.mouseEnter (test::mouseAt (editor.knob, { 40.0f, 40.0f }));
    runFramesAndPaint (1.0);
    EXPECT_GT (editor.knob.paints, knobPaints);

    editor.panel.paints = 0;
    editor.knob.paints = 0;
    const auto shadowsRendered = quarn::ShadowCache::get().getRenderCount();
    runFramesAndPaint (1.0);

    EXPECT_EQ (editor.knob.paints, 0);
    EXPECT_EQ (editor.panel.paints, 0);
    EXPECT_EQ (editor.panel.cache.renders, 1);
    EXPECT_EQ (quarn::ShadowCache::get().getRenderCount(), shadowsRendered);
}
} // namespace
} // namespace velor
