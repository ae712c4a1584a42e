#pragma once

#include <juce_core/juce_core.h>

namespace velor::test
{
/** The user folders of the test process, which the test main moves into a temporary directory. */
struct UserFolders
{
    static juce::File home() { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }

    static juce::File documents() { return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory); }

    /** True when the documents and application-data folders both lie in a temporary home. */
    static bool areRedirected()
    {
        const auto folder = home();
        return folder.getFileName().startsWith ("velor-tests-")
            && folder.isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory))
            && documents().isAChildOf (folder)
            && juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).isAChildOf (folder);
    }

    /** Empties the maker's documents folder, so every test starts without presets, favourites or
        a default preset. */
    static void clearMakerFolder() { documents().getChildFile ("Kestlewood").deleteRecursively(); }
};
} // namespace velor::test
