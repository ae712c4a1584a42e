#include "host/HostTestSupport.h"
#include "support/EditorTestSupport.h"
#include "support/MessagePump.h"

#include "pictures/ComponentRenderer.h"
#include "product/editor/FervoEditor.h"
#include "product/engine/FervoProcessor.h"

#include <gtest/gtest.h>

#ifndef NOMINMAX
    #define NOMINMAX
#endif
#include <windows.h>

namespace velor::test
{
namespace
{
/** What the screen shows in `area`, read back through GDI as any Windows program would. */
juce::Image screenshot (juce::Rectangle<int> area)
{
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), true);
    auto* screen = GetDC (nullptr);
    auto* memory = CreateCompatibleDC (screen);
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof (BITMAPINFOHEADER);
    info.bmiHeader.biWidth = area.getWidth();
    info.bmiHeader.biHeight = -area.getHeight();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    auto* bitmap = CreateDIBSection (memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* previous = SelectObject (memory, bitmap);
    if (BitBlt (memory, 0, 0, area.getWidth(), area.getHeight(), screen, area.getX(), area.getY(), SRCCOPY))
    {
        const auto* pixels = static_cast<const juce::uint8*> (bits);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto* bgr = pixels + 4 * (y * area.getWidth() + x);
                image.setPixelAt (x, y, juce::Colour (bgr[2], bgr[1], bgr[0]));
            }
    }
    SelectObject (memory, previous);
    DeleteObject (bitmap);
    DeleteDC (memory);
    ReleaseDC (nullptr, screen);
    return image;
}

/** The share of pixels of `a` with a channel more than 8 of 255 away from `b`'s; 1 when their
    sizes differ. */
double differingShare (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return 1.0;
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            differing += juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue())) > 8;
        }
    return (double) differing / ((double) a.getWidth() * a.getHeight());
}

void pumpFor (int milliseconds)
{
    pumpMessagesUntil ([]
                       { return false; },
                       milliseconds);
}

const juce::File& screenshotFolder()
{
    static const juce::File folder { VELOR_WINDOW_TEST_DIR };
    return folder;
}

/** Runs what a vertical blank runs: one display frame of every animation, then the repaints the
    window deferred until the blank. Done by hand: JUCE's Windows vertical blank waits on DXGI,
    which Wine does not implement, so under Wine it never fires and a JUCE 7 window repaints only
    when the window system asks it to. */
double displayFrame (juce::ComponentPeer& peer, double time)
{
    time = runFrames (1, time);
    peer.performAnyPendingRepaintsNow();
    pumpFor (5);
    return time;
}

/** A bass note over quiet noise playing through the saturator for two seconds, 1/60 s of audio
    for each display frame. */
double playWithFrames (fervo::FervoProcessor& processor, juce::ComponentPeer& peer, double time)
{
    constexpr double sampleRate = 48000.0;
    constexpr int samplesPerFrame = 800;
    processor.prepareToPlay (sampleRate, samplesPerFrame);
    juce::AudioBuffer<float> block (2, samplesPerFrame);
    juce::MidiBuffer midi;
    juce::Random random (19);
    auto phase = 0.0;
    for (int frame = 0; frame < 120; ++frame)
    {
        for (int i = 0; i < samplesPerFrame; ++i)
        {
            const auto sample = 0.35f * (float) std::sin (phase) + 0.02f * (random.nextFloat() * 2.0f - 1.0f);
            phase += juce::MathConstants<double>::twoPi * 110.0 / sampleRate;
            block.setSample (0, i, sample);
            block.setSample (1, i, sample);
        }
        processor.processBlock (block, midi);
        time = displayFrame (peer, time);
    }
    return time;
}
} // namespace

/** The saturator's window on the Windows desktop, in a native window: what the screen shows is
    what the editor paints, at 100 % and after the window was resized to 150 %. The screenshots stay
    in the build folder's window-test. */
TEST (WindowsEditorWindow, TheScreenShowsWhatTheEditorPaints)
{
    fervo::FervoProcessor processor;
    const std::pair<const char*, float> settings[] { { "bands", 3.0f }, { "xover1", 180.0f }, { "xover2", 2500.0f }, { "drive", 14.0f }, { "style2", 1.0f }, { "drive2", 20.0f }, { "style3", 4.0f } };
    for (const auto& [id, value] : settings)
    {
        auto* parameter = processor.parameters.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    fervo::FervoEditor editor (processor);
    editor.setTopLeftPosition (40, 40);
    editor.addToDesktop (0);
    editor.setVisible (true);
    auto* peer = editor.getPeer();
    ASSERT_NE (peer, nullptr);
    // MinGW builds of JUCE 7 draw with the software renderer alone, which a live resize keeps.
    EXPECT_EQ (peer->getAvailableRenderingEngines(), juce::StringArray ("Software Renderer"));

    auto time = 100.0;
    for (const auto scale : { 1.0f, 1.5f })
    {
        editor.setScale (scale);
        time = playWithFrames (processor, *peer, time);
        editor.timerCallback();
        pumpFor (600);
        time = displayFrame (*peer, time);
        EXPECT_EQ (peer->getCurrentRenderingEngine(), 0);

        const auto percent = juce::String (juce::roundToInt (scale * 100.0f));
        const auto shown = screenshot (editor.getScreenBounds());
        ASSERT_TRUE (render::writePng (shown, screenshotFolder().getChildFile ("editor-" + percent + ".png")));
        const auto painted = render::renderComponent (editor, 1.0f).convertedToFormat (juce::Image::RGB);
        EXPECT_LT (differingShare (shown, painted), 0.001) << "at " << percent << " %";
    }
}

/** The bundle's editor, opened by a Windows host through the VST3 interface in a window of the
    host's, shows the saturator's window. Its animations run inside the plug-in, where no test can
    step them, so it is held to this build's own editor as it paints before any display frame. */
TEST (WindowsEditorWindow, TheBundlesEditorOpensInAHostWindow)
{
    auto plugin = loadBundle();
    ASSERT_NE (plugin, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->setTopLeftPosition (40, 40);
    editor->addToDesktop (0);
    editor->setVisible (true);
    pumpFor (1500);
    ASSERT_EQ (editor->getWidth(), 960);

    const auto shown = screenshot (editor->getScreenBounds());
    ASSERT_TRUE (render::writePng (shown, screenshotFolder().getChildFile ("editor-vst3.png")));
    fervo::FervoProcessor processor;
    fervo::FervoEditor own (processor);
    const auto painted = render::renderComponent (own, 1.0f).convertedToFormat (juce::Image::RGB);
    EXPECT_LT (differingShare (shown, painted), 0.001);

    plugin->editorBeingDeleted (editor.get());
    editor.reset();
    pumpFor (50);
}
} // namespace velor::test
