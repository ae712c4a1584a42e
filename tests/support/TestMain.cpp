/*
 * Runs the test process: it either lists the test labels and quits, or moves the user folders,
 * runs the tests and deletes the temporary home.
 */
#include "support/TestLabels.h"
#include "support/UserFolders.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <filesystem>
#include <iostream>
#include <string_view>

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
} // namespace

int main (int argc, char** argv)
{
    // Answered before any folder is created or JUCE is started.
    if (argc == 2 && std::string_view (argv[1]) == "--velor_list_labels")
    {
        velor::test::printTestLabels();
        return 0;
    }

    // Must come before the tests and JUCE start, since either could resolve the real folders.
    const auto home = velor::test::UserFolders::redirect();
    if (home.empty() || ! velor::test::UserFolders::areRedirected())
    {
        std::cerr << "could not move the user folders to a temporary directory; not running tests\n";
        return 1;
    }

    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceEnvironment);
    const auto result = RUN_ALL_TESTS();

    // With an error code `remove_all` reports failure without throwing, so a failed clean-up
    // cannot change the test result.
    std::error_code ignored;
    std::filesystem::remove_all (home, ignored);
    return result;
}
