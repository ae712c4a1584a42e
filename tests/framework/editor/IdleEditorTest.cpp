#include "support/EditorTestSupport.h"
#include "support/MessagePump.h"

#include "framework/quarn/base/ShadowCache.h"

#include <gtest/gtest.h>

namespace velor
{
namespace
{
/** Runs simulated display frames for `seconds` while the message loop paints what they asked. */
double runFramesAndPaint (double seconds, double start)
{
    auto t = start;
    for (int frame = 0; frame < juce::roundToInt (seconds * 60.0); ++frame)
    {
        t = test::runFrames (1, t);
        test::pumpMessagesUntil ([]
                                 { return false; },
                                 16);
    }
    return t;
}

TEST (IdleEditor, SettledFollowersAndCachedArtworkPaintNothing)
{
    test::ScopedSkin skin (Skin::black);
    test::TestProduct product;
    test::PanelEditor editor (product);
    editor.setScale (0.6f);
    // Away from where other tests leave the pointer, so no real mouse event reaches the window.
    editor.setTopLeftPosition (1920 - editor.getWidth() - 8, 1080 - editor.getHeight() - 8);
    test::showOnDesktop (editor);

    auto t = juce::Time::getMillisecondCounterHiRes() * 0.001;
    t = runFramesAndPaint (0.5, t);
    ASSERT_GT (editor.panel.paints, 0) << "the window never painted";
    EXPECT_EQ (editor.panel.cache.renders, 1);

    // A hover animates, repaints the knob only, and then settles.
    const auto knobPaints = editor.knob.paints;
    editor.knob.mouseEnter (test::mouseAt (editor.knob, { 40.0f, 40.0f }));
    t = runFramesAndPaint (0.5, t);
    EXPECT_GT (editor.knob.paints, knobPaints);

    editor.panel.paints = 0;
    editor.knob.paints = 0;
    const auto shadowsRendered = quarn::ShadowCache::get().getRenderCount();
    runFramesAndPaint (1.0, t);

    EXPECT_EQ (editor.knob.paints, 0);
    EXPECT_EQ (editor.panel.paints, 0);
    EXPECT_EQ (editor.panel.cache.renders, 1);
    EXPECT_EQ (quarn::ShadowCache::get().getRenderCount(), shadowsRendered);
}
} // namespace
} // namespace velor
