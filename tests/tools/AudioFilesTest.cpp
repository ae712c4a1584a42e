/*
 * Checks that a group of output files reaches its folder together or not at all, and that the demo
 * song comes out the same on each render and keeps its length and peak level at other sample
 * rates. The file test works in a folder of its own under the test process's home and removes it
 * at the end.
 */
#include "AudioFiles.h"
#include "DemoSong.h"
#include "support/UserFolders.h"

#include <gtest/gtest.h>

namespace velor::test
{
TEST (PendingOutputs, NothingAppearsUnlessEveryOutputIsComplete)
{
    const auto folder = UserFolders::home().getNonexistentChildFile ("pending-outputs", "");
    ASSERT_TRUE (folder.createDirectory());
    const auto existing = folder.getChildFile ("b.txt");
    existing.replaceWithText ("kept");

    {
        // Leaves scope uncommitted at the closing brace, so the checks after it see the folder
        // once the destructor has run.
        render::PendingOutputs outputs;
        const auto write = [] (const char* text)
        { return [text] (juce::OutputStream& stream)
          { return stream.writeText (text, false, false, nullptr); }; };
        ASSERT_TRUE (outputs.add (folder.getChildFile ("a.txt"), write ("first")).wasOk());
        ASSERT_TRUE (outputs.add (existing, write ("second")).wasOk());
        EXPECT_TRUE (outputs.add (folder.getChildFile ("c.txt"), [] (juce::OutputStream&)
                                  { return false; })
                         .failed());
    }
    // Just b.txt, still with its old text: a.txt was added without error and yet did not appear. A
    // leftover temporary file would raise the count, since hidden files are counted too.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_EQ (existing.loadFileAsString(), "kept");

    {
        render::PendingOutputs outputs;
        ASSERT_TRUE (outputs.add (folder.getChildFile ("a.txt"), [] (juce::OutputStream& stream)
                                  { return stream.writeText ("first", false, false, nullptr); })
                         .wasOk());
        EXPECT_FALSE (folder.getChildFile ("a.txt").exists());
        ASSERT_TRUE (outputs.commit().wasOk());
    }
    EXPECT_EQ (folder.getChildFile ("a.txt").loadFileAsString(), "first");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
    folder.deleteRecursively();
}

TEST (DemoSong, IsTheSameEveryTimeAndAtEveryRate)
{
    const auto first = render::DemoSong::render();
    const auto second = render::DemoSong::render();
    ASSERT_EQ (first.getNumSamples(), 480000);
    ASSERT_EQ (first.getNumChannels(), 2);
    // Compares bits rather than values, so even 0.0 against -0.0 would fail.
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (0, std::memcmp (first.getReadPointer (ch), second.getReadPointer (ch), sizeof (float) * (size_t) first.getNumSamples()));

    for (auto rate : { 44100.0, 96000.0 })
    {
        const auto song = render::DemoSong::render (rate);
        EXPECT_EQ (song.getNumSamples(), (int) (rate * render::DemoSong::lengthSeconds));
        EXPECT_NEAR (juce::Decibels::gainToDecibels (song.getMagnitude (0, song.getNumSamples())), -6.0f, 0.01f);
    }
}
} // namespace velor::test
