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
    and its limits: 60 %, and 300 % or the largest size whose window fits the screen. */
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

    // The window leaves the screen room for a host's frame of 24 x 80 pixels.
    const auto screen = juce::Desktop::getInstance().getDisplays().getDisplayForRect (editor->getScreenBounds())->userArea;
    const auto largest = juce::jmin (3.0f, std::floor (juce::jmin ((float) (screen.getWidth() - 24) / 960.0f, (float) (screen.getHeight() - 80) / 640.0f) * 1000.0f) / 1000.0f);
    ASSERT_GE (largest, 1.5f) << "a screen of " << screen.toString() << " is too small for this test";
    const struct
    {
        int width, height, expectedWidth, expectedHeight;
    } cases[] {
        { 2000, 700, 1050, 700 },
        { 1200, 1200, 1200, 800 },
        { 100, 100, 576, 384 },
        { 5000, 4000, juce::roundToInt (960.0f * largest), juce::roundToInt (640.0f * largest) },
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
