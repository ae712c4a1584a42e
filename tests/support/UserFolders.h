#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <filesystem>

namespace velor::test
{
/** The user folders of the test process, which the test main moves into a temporary directory. */
struct UserFolders
{
    static juce::File home() { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }

    static juce::File documents() { return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory); }

#if JUCE_WINDOWS
    /** JUCE finds Windows' user folders through the shell, which reads them from the registry, so
        one process cannot move them: on Windows the tests run only in a Wine prefix of their own
        (tests/windows/wine-run.sh), whose user folders belong to the tests. Returns a fresh
        temporary folder all the same, which the caller removes. Test processes run side by side,
        so the name is random and the folder must be new: a folder another process made, and will
        remove, is never shared. */
    static std::filesystem::path redirect()
    {
        const std::filesystem::path temp (juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName().toWideCharPointer());
        std::error_code error;
        std::filesystem::create_directories (temp, error);

        juce::Random random;
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            const auto name = "velor-tests-" + juce::String::toHexString (random.nextInt64());
            const auto folder = temp / name.toWideCharPointer();
            if (std::filesystem::create_directory (folder, error))
                return folder;
        }
        return {};
    }

    /** True inside the Wine prefix that wine-run.sh made for the tests. */
    static bool areRedirected() { return juce::SystemStats::getEnvironmentVariable ("VELOR_PRIVATE_WINE_PREFIX", {}).isNotEmpty(); }
#else
    /** Points the home folder and the XDG folders at a fresh temporary directory, which it returns
        (empty on failure). Call it before anything can resolve them, so no test ever reads or
        writes the real user's presets or settings. */
    static std::filesystem::path redirect()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "velor-tests-XXXXXX").string();
        if (mkdtemp (pattern.data()) == nullptr)
            return {};

        const std::filesystem::path folder (pattern);
        setenv ("HOME", folder.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (folder / ".config").c_str(), 1);
        setenv ("XDG_DATA_HOME", (folder / ".local" / "share").c_str(), 1);
        setenv ("XDG_CACHE_HOME", (folder / ".cache").c_str(), 1);
        setenv ("XDG_DOCUMENTS_DIR", (folder / "Documents").c_str(), 1);
        return folder;
    }

    /** True when the documents and application-data folders both lie in a temporary home. */
    static bool areRedirected()
    {
        const auto folder = home();
        return folder.getFileName().startsWith ("velor-tests-")
               && folder.isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory))
               && documents().isAChildOf (folder)
               && juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).isAChildOf (folder);
    }
#endif

    /** Empties the maker's documents folder, so every test starts without presets, favourites or
        a default preset. */
    static void clearMakerFolder() { documents().getChildFile ("Kestlewood").deleteRecursively(); }
};
} // namespace velor::test
