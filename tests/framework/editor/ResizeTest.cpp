/*
 * Checks how an editor settles after its size changes: the cached drawing keeps its scale while a
 * resize is running, and a wrong aspect is put right afterwards. Each test opens an editor on a
 * product, draws it once, changes its size, then pumps messages so that the resize-end timer can
 * fire before the final state is compared.
 */
#include "support/EditorTestSupport.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace velor
{
namespace
{
/** Lets the resize-end timer (180 ms) run. */
void waitForResizeEnd()
{
    // The condition is never true, so the pump runs its full 500 ms and outlasts the timer.
    test::pumpMessagesUntil ([]
                             { return false; },
                             500);
}

TEST (Resize, RenderScaleIsFrozenDuringALiveResize)
{
    test::TestProduct product;
    test::PanelEditor editor (product);
    render::renderComponent (editor, 2.0f);
    ASSERT_EQ (editor.panel.cache.renders, 1);
    EXPECT_FLOAT_EQ (editor.panel.cache.scale, 2.0f);

    editor.setSize (1200, 800);
    render::renderComponent (editor, 2.5f / 1.25f * 1.5f);
    EXPECT_EQ (editor.panel.cache.renders, 1) << "rebuilt during the live resize";
    EXPECT_FLOAT_EQ (editor.panel.cache.scale, 2.0f);

    waitForResizeEnd();
    // The editor is now 1200 / 960 = 1.25 times its base size, so drawing at 2.4 asks for a cache
    // scale of 2.4 x 1.25 = 3.
    render::renderComponent (editor, 2.4f);
    EXPECT_EQ (editor.panel.cache.renders, 2);
    EXPECT_NEAR (editor.panel.cache.scale, 3.0f, 0.01f);
}

TEST (Resize, AHostSizeOfTheWrongAspectGetsOneCorrection)
{
    test::TestProduct product;
    test::PanelEditor editor (product);
    render::renderComponent (editor, 1.0f);

    editor.setSize (1200, 640);
    waitForResizeEnd();
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1200, 800));
    EXPECT_FLOAT_EQ (product.getUiScale(), 1.25f);
}

TEST (Resize, AHostThatRefusesTheCorrectionKeepsItsSizeLetterboxed)
{
    test::TestProduct product;
    test::PanelEditor editor (product);
    render::renderComponent (editor, 1.0f);

    int editorResizes = 0;
    struct Counter : juce::ComponentListener
    {
        explicit Counter (int& n)
            : count (n)
        {
        }
        void componentMovedOrResized (juce::Component&, bool, bool wasResized) override { count += wasResized ? 1 : 0; }
        int& count;
    } counter (editorResizes);

    juce::Component host;
    host.setSize (1200, 640);
    host.addAndMakeVisible (editor);
    editor.addComponentListener (&counter);
    editor.setBounds (host.getLocalBounds());
    waitForResizeEnd();

    // One request for 1200 x 800, then back to the host's size, and nothing more.
    EXPECT_EQ (editor.getBounds(), host.getLocalBounds());
    // The size set by the host, the request and the way back make three.
    EXPECT_EQ (editorResizes, 3);
    EXPECT_EQ (editor.content.getTransform(), juce::AffineTransform::scale (1.0f).translated (120.0f, 0.0f));
    waitForResizeEnd();
    EXPECT_EQ (editorResizes, 3);
    // The counter is destroyed before the editor, so it has to be detached while both are alive.
    editor.removeComponentListener (&counter);
    host.removeChildComponent (&editor);
}
} // namespace
} // namespace velor
