#include "support/UserFolders.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace
{
/** One JUCE runtime for the whole test process: the main thread is the message thread. */
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { juce.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

/** Points the home folder and the XDG folders at a fresh temporary directory before anything can
    resolve them, so no test ever reads or writes the real user's presets or settings. */
std::filesystem::path redirectUserFolders()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "velor-tests-XXXXXX").string();
    if (mkdtemp (pattern.data()) == nullptr)
        return {};

    const std::filesystem::path home (pattern);
    setenv ("HOME", home.c_str(), 1);
    setenv ("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv ("XDG_DATA_HOME", (home / ".local" / "share").c_str(), 1);
    setenv ("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    setenv ("XDG_DOCUMENTS_DIR", (home / "Documents").c_str(), 1);
    return home;
}
} // namespace

int main (int argc, char** argv)
{
    const auto home = redirectUserFolders();
    if (home.empty() || ! velor::test::UserFolders::areRedirected())
    {
        std::cerr << "could not move the user folders to a temporary directory; not running tests\n";
        return 1;
    }

    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceEnvironment);
    const auto result = RUN_ALL_TESTS();

    std::error_code ignored;
    std::filesystem::remove_all (home, ignored);
    return result;
}
