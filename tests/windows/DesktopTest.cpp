#include "host/HostTestSupport.h"
#include "support/EditorTestSupport.h"
#include "support/MessagePump.h"

#include "DemoSong.h"
#include "framework/editor/window/VelorEditor.h"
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

/** Two seconds of the demo song playing through the saturator, 1/60 s of audio for each display
    frame. */
double playWithFrames (fervo::FervoProcessor& processor, juce::ComponentPeer& peer, double time)
{
    constexpr int samplesPerFrame = 800;
    const auto song = render::DemoSong::render();
    processor.prepareToPlay (render::DemoSong::defaultSampleRate, samplesPerFrame);
    juce::AudioBuffer<float> block (2, samplesPerFrame);
    juce::MidiBuffer midi;
    for (int frame = 0; frame < 120; ++frame)
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, song, ch, frame * samplesPerFrame, samplesPerFrame);
        processor.processBlock (block, midi);
        time = displayFrame (peer, time);
    }
    return time;
}

/** The bundle's editor, opened as a host opens it, in a window of the host's at (40, 40); closed
    again as a host closes it, once JUCE's embedding has run the callbacks it posted. */
class HostedEditor
{
public:
    explicit HostedEditor (juce::AudioPluginInstance& pluginToHost)
        : plugin (pluginToHost)
        , editor (pluginToHost.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;
        editor->setTopLeftPosition (40, 40);
        editor->addToDesktop (0);
        editor->setVisible (true);
        pumpFor (1500);
    }

    ~HostedEditor()
    {
        pumpFor (200);
        if (editor != nullptr)
            plugin.editorBeingDeleted (editor.get());
        editor.reset();
        pumpFor (50);
    }

    juce::AudioProcessorEditor* get() const { return editor.get(); }

private:
    juce::AudioPluginInstance& plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace

/** The saturator's window on the Windows desktop, in a native window: what the screen shows is
    what the editor paints, at 100 % and after the window was resized to 150 %. The screenshots stay
    in the build folder's window-test. */
TEST (EditorWindow, TheScreenShowsWhatTheEditorPaints)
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
TEST (EditorWindow, TheBundlesEditorOpensInAHostWindow)
{
    auto plugin = loadBundle();
    ASSERT_NE (plugin, nullptr);
    const HostedEditor hosted (*plugin);
    ASSERT_NE (hosted.get(), nullptr);
    ASSERT_EQ (hosted.get()->getWidth(), 960);

    const auto shown = screenshot (hosted.get()->getScreenBounds());
    ASSERT_TRUE (render::writePng (shown, screenshotFolder().getChildFile ("editor-vst3.png")));
    fervo::FervoProcessor processor;
    fervo::FervoEditor own (processor);
    const auto painted = render::renderComponent (own, 1.0f).convertedToFormat (juce::Image::RGB);
    EXPECT_LT (differingShare (shown, painted), 0.001);
}

/** A host that unloads plug-ins would otherwise take graphics libraries out from under drivers that
    still use them: the plug-in's first editor pins those already loaded, so that they stay when
    their last user lets go; those not loaded yet are left alone. */
TEST (GraphicsLibraries, TheFirstEditorPinsThoseAlreadyLoaded)
{
    const auto isLoaded = [] (const wchar_t* library)
    { return GetModuleHandleW (library) != nullptr; };
    const auto openAndCloseThePlugInsEditor = []
    {
        auto plugin = loadBundle();
        ASSERT_NE (plugin, nullptr);
        const HostedEditor hosted (*plugin);
        ASSERT_NE (hosted.get(), nullptr);
    };

    ASSERT_FALSE (isLoaded (L"d3d11.dll"));
    ASSERT_FALSE (isLoaded (L"dcomp.dll"));
    auto* d2d1 = LoadLibraryW (L"d2d1.dll");
    ASSERT_NE (d2d1, nullptr);

    // Without a pin, letting go unloads a library: the proof that a pinned one stays.
    auto* unpinned = LoadLibraryW (L"d3d9.dll");
    ASSERT_NE (unpinned, nullptr);
    FreeLibrary (unpinned);
    ASSERT_FALSE (isLoaded (L"d3d9.dll"));

    openAndCloseThePlugInsEditor();
    FreeLibrary (d2d1);
    EXPECT_TRUE (isLoaded (L"d2d1.dll"));
    EXPECT_FALSE (isLoaded (L"d3d11.dll"));
    EXPECT_FALSE (isLoaded (L"dcomp.dll"));

    // Once per process: what a later editor finds loaded is not pinned.
    auto* d3d11 = LoadLibraryW (L"d3d11.dll");
    ASSERT_NE (d3d11, nullptr);
    openAndCloseThePlugInsEditor();
    FreeLibrary (d3d11);
    EXPECT_FALSE (isLoaded (L"d3d11.dll"));
}

/** The skin the user chooses lives in the application-data folder, %APPDATA% on Windows. */
TEST (SettingsFile, LiesInTheApplicationDataFolder)
{
    const auto appData = juce::File (juce::SystemStats::getEnvironmentVariable ("APPDATA", {}));
    ASSERT_TRUE (appData.isDirectory());
    EXPECT_EQ (settingsFile ("Kestlewood").getFile(), appData.getChildFile ("Kestlewood").getChildFile ("settings.xml"));
}
} // namespace velor::test
