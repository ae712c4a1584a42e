#include "host/HostTestSupport.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace velor::hosting
{
namespace
{
using namespace velor::test;

/** A host resizing the plug-in's window asks the view to constrain the size first (VST3
    canResize and checkSizeConstraint); the bundle must answer with the editor's aspect ratio
    and its 60 % to 300 % limits. */
TEST (Vst3EditorSize, HostResizesAreConstrainedToTheAspectRatioAndLimits)
{
    auto plugin = loadBundle();
    ASSERT_NE (plugin, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);
    pumpMessagesUntil ([]
                       { return false; },
                       200);
    EXPECT_EQ (editor->getWidth(), 960);
    EXPECT_EQ (editor->getHeight(), 640);

    const struct
    {
        int width, height, expectedWidth, expectedHeight;
    } cases[] {
        { 2000, 700, 1050, 700 },
        { 1200, 1200, 1200, 800 },
        { 100, 100, 576, 384 },
        { 5000, 4000, 2880, 1920 },
        { 1440, 960, 1440, 960 },
    };
    for (const auto& c : cases)
    {
        editor->setSize (c.width, c.height);
        pumpMessagesUntil ([]
                           { return false; },
                           50);
        EXPECT_EQ (editor->getWidth(), c.expectedWidth) << c.width << " x " << c.height;
        EXPECT_EQ (editor->getHeight(), c.expectedHeight) << c.width << " x " << c.height;
    }

    // JUCE's embedding posts a callback per native resize that must run before the window goes.
    pumpMessagesUntil ([]
                       { return false; },
                       200);
    plugin->editorBeingDeleted (editor.get());
    editor.reset();
    pumpMessagesUntil ([]
                       { return false; },
                       50);
}
} // namespace
} // namespace velor::hosting
