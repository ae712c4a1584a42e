#include "host/HostTestSupport.h"
#include "support/MessagePump.h"

#include "framework/editor/window/VelorEditor.h"

#include <gtest/gtest.h>

#ifndef NOMINMAX
    #define NOMINMAX
#endif
#include <windows.h>

namespace velor::test
{
namespace
{
bool isLoaded (const wchar_t* library)
{
    return GetModuleHandleW (library) != nullptr;
}

/** Opens the bundle's editor in a window and closes it again, then lets the plug-in go. */
void openAndCloseThePlugInsEditor()
{
    auto plugin = loadBundle();
    ASSERT_NE (plugin, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (0);
    editor->setVisible (true);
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

/** A host that unloads plug-ins would otherwise take graphics libraries out from under drivers that
    still use them: the plug-in's first editor pins those already loaded, so that they stay when
    their last user lets go; those not loaded yet are left alone. */
TEST (WindowsGraphicsLibraries, TheFirstEditorPinsThoseAlreadyLoaded)
{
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
TEST (WindowsSettingsFile, LiesInTheApplicationDataFolder)
{
    const auto appData = juce::File (juce::SystemStats::getEnvironmentVariable ("APPDATA", {}));
    ASSERT_TRUE (appData.isDirectory());
    EXPECT_EQ (settingsFile ("Kestlewood").getFile(), appData.getChildFile ("Kestlewood").getChildFile ("settings.xml"));
}
} // namespace velor::test
