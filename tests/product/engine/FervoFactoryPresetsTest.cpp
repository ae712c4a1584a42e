/*
 * Checks the built-in presets both as plain data and as loaded through the processor's preset
 * manager. The fixture gives every test its own processor and an emptied preset folder, and reads
 * parameters in their real units. Presets are addressed by their position in the factory list, so
 * the order in the first test's table is what the numbers in the other tests rely on. Loading a
 * preset must set what it lists and return the rest to defaults, apart from settings such as
 * autoGain that presets leave alone.
 */
#include "product/engine/FervoFactoryPresets.h"
#include "product/engine/FervoProcessor.h"
#include "support/UserFolders.h"

#include <gtest/gtest.h>

namespace fervo
{
namespace
{
class FactoryPresets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failure here leaves SetUp before the folder is cleared, and gtest then skips the test
        // body.
        ASSERT_TRUE (velor::test::UserFolders::areRedirected());
        velor::test::UserFolders::clearMakerFolder();
    }

    void TearDown() override { velor::test::UserFolders::clearMakerFolder(); }

    // Parameters store a value from 0 to 1; this converts it to the units presets are written in.
    // The id must exist, since the pointer is used unchecked.
    float valueOf (const juce::String& id) const
    {
        auto* parameter = processor.parameters.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    // The default converted the same way as valueOf, so the two can be compared directly.
    float defaultOf (const juce::String& id) const
    {
        auto* parameter = processor.parameters.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getDefaultValue());
    }

    // Keeps the order of the indices, so a comparison also checks the order of search results.
    juce::StringArray namesOf (const std::vector<int>& indices) const
    {
        juce::StringArray names;
        for (auto i : indices)
            names.add (processor.presetManager.getPresetEntry (i).name);
        return names;
    }

    FervoProcessor processor;
};
} // namespace

TEST_F (FactoryPresets, FifteenInBrowserOrder)
{
    // Name and category by index. The categories are not contiguous: Mix, Bass and Drums come back
    // at 12 to 14, after Creative.
    const std::pair<const char*, const char*> expected[] {
        { "Bus Thickener", "Mix" },
        { "Subtle Warmth", "Mix" },
        { "Tape-Style Glue", "Mix" },
        { "Hard Edge", "Drums" },
        { "Snare Clip Edge", "Drums" },
        { "Vocal Air", "Vocals" },
        { "Radio Voice", "Vocals" },
        { "Guitar Bite", "Guitar" },
        { "808 Growl", "Bass" },
        { "Fuzz Box", "Creative" },
        { "Metal Fold", "Creative" },
        { "Lo-Fi Crunch", "Creative" },
        { "Clean Low, Hot Top", "Mix" },
        { "Bass Grit, Smooth Mids", "Bass" },
        { "Drum Bus Split", "Drums" },
    };

    const auto presets = createFactoryPresets();
    // Stops the test on a mismatch, because the loop below indexes expected by the preset's
    // position.
    ASSERT_EQ (presets.size(), std::size (expected));
    // The manager must list the factory presets and nothing more, which holds only while the
    // preset folder is empty.
    ASSERT_EQ (processor.presetManager.getNumPresets(), (int) presets.size());

    for (size_t i = 0; i < presets.size(); ++i)
    {
        EXPECT_EQ (presets[i].name, expected[i].first);
        EXPECT_EQ (presets[i].category, expected[i].second);
        // Guitar Bite is the only preset with a description.
        EXPECT_EQ (presets[i].description.isNotEmpty(), presets[i].name == "Guitar Bite") << presets[i].name;

        for (const auto& [id, value] : presets[i].values)
        {
            auto* parameter = processor.parameters.getParameter (id);
            // Presets name parameters by string, so a misspelt id shows up here as a null pointer.
            ASSERT_NE (parameter, nullptr) << presets[i].name << ": " << id;
            EXPECT_NE (id, "bypass");
            const auto& range = parameter->getNormalisableRange();
            EXPECT_TRUE (value >= range.start && value <= range.end) << presets[i].name << ": " << id << " = " << value;
        }
    }

    EXPECT_EQ (presets[7].description,
               "Tube-style crunch with a little upper-mid push: adds edge to a clean or lightly driven guitar. Blended 70% so the pick attack stays natural.");

    juce::StringArray headings;
    // An empty query lists everything. Each category must appear as one heading, placed where it
    // first occurs in the list, even though three of them continue further down.
    for (const auto& row : processor.presetManager.buildBrowserRows ({}))
        if (row.isHeader)
            headings.add (row.text);
    EXPECT_EQ (headings, juce::StringArray ({ "Mix", "Drums", "Vocals", "Guitar", "Bass", "Creative" }));
}

TEST_F (FactoryPresets, LoadingSetsOnlyWhatAPresetLists)
{
    const auto presets = createFactoryPresets();

    // Every preset after the one with the most settings, so leftovers would show.
    for (size_t i = 0; i < presets.size(); ++i)
    {
        // Preset 13 is loaded first every time, so a value it sets and the next preset does not
        // list must be seen going back to its default.
        processor.presetManager.loadPreset (13);
        processor.presetManager.loadPreset ((int) i);
        EXPECT_EQ (processor.presetManager.getCurrentPresetName(), presets[i].name);
        EXPECT_FALSE (processor.presetManager.isEdited()) << presets[i].name;

        // Walks all of the processor's parameters, not just those in the preset, so an unexpected
        // change to an unrelated one fails too.
        for (auto* parameter : processor.getParameters())
        {
            const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->paramID;
            const auto listed = std::find_if (presets[i].values.begin(), presets[i].values.end(), [&id] (const auto& v)
                                              { return v.first == id; });
            const auto expected = listed != presets[i].values.end() ? listed->second : defaultOf (id);
            // The tolerance grows with the value, as the round trip through 0 to 1 costs relative
            // precision: 8 Hz at 8000 Hz, but never less than 0.001.
            EXPECT_NEAR (valueOf (id), expected, 1e-3f * std::max (1.0f, std::abs (expected))) << presets[i].name << ": " << id;
        }
    }
}

TEST_F (FactoryPresets, LiveInTheMakersFolderAndKeepAutoGain)
{
    auto& presets = processor.presetManager;
    EXPECT_EQ (presets.getRootFolder(), velor::test::UserFolders::documents().getChildFile ("Kestlewood").getChildFile ("Fervo"));

    // Moved before loading. Neither a preset nor Init may put it back, and the difference must not
    // mark the preset as edited.
    processor.parameters.getParameter ("autoGain")->setValueNotifyingHost (0.0f);
    presets.loadPreset (0);
    EXPECT_EQ (valueOf ("autoGain"), 0.0f);
    EXPECT_FALSE (presets.isEdited());
    presets.loadInit();
    EXPECT_EQ (valueOf ("autoGain"), 0.0f);
}

TEST_F (FactoryPresets, CleanLowHotTop)
{
    processor.presetManager.loadPreset (12);
    EXPECT_EQ (valueOf ("bands"), 2.0f);
    EXPECT_NEAR (valueOf ("xover1"), 250.0f, 0.01f);
    EXPECT_EQ (valueOf ("style"), 2.0f);
    EXPECT_NEAR (valueOf ("drive2"), 14.0f, 1e-4f);

    // The preset uses two bands, so slots 3 to 5 (index 2 and up) must hold exact defaults in
    // every listed parameter.
    for (int band = 2; band < maxBands; ++band)
        for (const auto* base : { "drive", "style", "bias", "tone", "mix", "solo", "bandBypass", "emphasis", "sag" })
        {
            const auto id = bandParameterId (base, band);
            EXPECT_EQ (valueOf (id), defaultOf (id)) << id;
        }
}

TEST_F (FactoryPresets, LoFiCrunchAfterDrumBusSplit)
{
    // Drum Bus Split has three bands, so it can leave values in slots 2 and 3 and in the
    // crossovers. The one-band preset loaded next must clear them even though those slots are then
    // inactive.
    processor.presetManager.loadPreset (14);
    ASSERT_EQ (valueOf ("bands"), 3.0f);
    processor.presetManager.loadPreset (11);

    EXPECT_EQ (valueOf ("bands"), 1.0f);
    for (int x = 0; x < numCrossovers; ++x)
        EXPECT_NEAR (valueOf (crossoverId (x)), defaultOf (crossoverId (x)), 0.01f);

    for (int band = 1; band < 3; ++band)
        for (const auto* base : { "drive", "style", "tone", "mix" })
            EXPECT_EQ (valueOf (bandParameterId (base, band)), defaultOf (bandParameterId (base, band))) << base << band;

    // Ids without a number belong to band 1, the one band this preset uses.
    EXPECT_EQ (valueOf ("style"), 6.0f);
    EXPECT_NEAR (valueOf ("drive"), 22.0f, 1e-4f);
    EXPECT_NEAR (valueOf ("tone"), -30.0f, 1e-4f);
    EXPECT_NEAR (valueOf ("mix"), 80.0f, 1e-4f);
}

TEST_F (FactoryPresets, Search)
{
    auto& presets = processor.presetManager;
    // Both words must match, but in different fields: the category gives "drums" and the name
    // gives "clip". The other presets in Drums lack the second word.
    EXPECT_EQ (namesOf (presets.search ("drums clip")), juce::StringArray ("Snare Clip Edge"));
    // The first row of a search result is the count, in the singular for one match.
    EXPECT_EQ (presets.buildBrowserRows ("drums clip").front().text, "1 preset");
    EXPECT_EQ (namesOf (presets.search ("guitar")), juce::StringArray ("Guitar Bite"));
    // The phrase occurs only in the description, as the last check of this test confirms, so
    // descriptions must be searched too.
    EXPECT_EQ (namesOf (presets.search ("\"pick attack\"")), juce::StringArray ("Guitar Bite"));

    const auto guitarBite = presets.getPresetEntry (7);
    for (const auto& text : { guitarBite.name, guitarBite.category, guitarBite.description })
        EXPECT_TRUE (text.containsIgnoreCase ("guitar")) << text;
    EXPECT_FALSE ((guitarBite.name + " " + guitarBite.category).containsIgnoreCase ("pick attack"));
}

TEST_F (FactoryPresets, SteppingWrapsAround)
{
    auto& presets = processor.presetManager;
    // Init lies outside the list: one step forward from it reaches index 0. From there a step back
    // goes to the last preset, index 14, and not to Init.
    presets.loadInit();
    presets.stepPreset (1);
    EXPECT_EQ (presets.getCurrentPresetName(), "Bus Thickener");

    presets.stepPreset (-1);
    EXPECT_EQ (presets.getCurrentPresetName(), "Drum Bus Split");
    presets.stepPreset (1);
    EXPECT_EQ (presets.getCurrentPresetName(), "Bus Thickener");
}
} // namespace fervo
