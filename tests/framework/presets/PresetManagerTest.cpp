/*
 * Runs the preset library, its loader, its browser and its favourites through a PresetManager
 * owned by a test product, on real files below a temporary home folder. The fixture empties that
 * home before each test; a product built afterwards reads its default preset and favourites from
 * disk, so building a second product stands for starting the plug-in again. Three factory presets
 * hold indices 0 to 2 and user files follow in sorted order, which means that user indices can
 * shift with a save, a rename or a deletion. The later tests feed damaged and oversized files and
 * compare parameter snapshots before and after a load.
 */
#include "framework/presets/Favourites.h"
#include "framework/processor/Snapshot.h"
#include "support/ChangeCounter.h"
#include "support/TestProduct.h"
#include "support/UserFolders.h"

#include <gtest/gtest.h>

namespace velor::test
{
namespace
{
// The order fixes the indices the tests use. Wide has no category and no description, which brings
// out the label Factory for it. Fold Hard asks for bypass, and a load of it must leave that switch
// alone.
std::vector<FactoryPreset> testPresets()
{
    return {
        { "Warm Drive", "Mix", { { "drive", 20.0f }, { "style", 1.0f } }, {} },
        { "Wide", "", { { "xover", 1000.0f }, { "bands", 3.0f } }, {} },
        { "Fold Hard", "Creative", { { "style", 2.0f }, { "drive", 30.0f }, { "bypass", 1.0f } }, "Folds hard, yet the pick attack lives." },
    };
}

juce::StringArray namesOf (const PresetManager& presets, const std::vector<int>& indices)
{
    juce::StringArray names;
    for (auto i : indices)
        names.add (presets.getPresetEntry (i).name);
    return names;
}

juce::StringArray allNames (const PresetManager& presets)
{
    juce::StringArray names;
    for (int i = 0; i < presets.getNumPresets(); ++i)
        names.add (presets.getPresetEntry (i).name);
    return names;
}

// The name alone is not enough, since a user preset may share it with a factory one. Upper and
// lower case count as different. The result holds only until the list changes, so tests look it up
// again after saving or renaming; -1 means not found, which the manager's calls treat as no
// preset.
int indexOf (const PresetManager& presets, const juce::String& name, bool factory)
{
    for (int i = 0; i < presets.getNumPresets(); ++i)
        if (presets.getPresetEntry (i).name == name && presets.getPresetEntry (i).isFactory == factory)
            return i;
    return -1;
}

/** Every file below the temporary home, as paths relative to it. */
juce::StringArray filesInHome()
{
    juce::StringArray paths;
    for (const auto& file : UserFolders::home().findChildFiles (juce::File::findFiles, true, "*"))
        paths.add (file.getRelativePathFrom (UserFolders::home()));
    paths.sort (false);
    return paths;
}

class PresetLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This check has to come first: the next line deletes the home with all it holds, which
        // must not be the user's own. A failure here leaves SetUp before that happens.
        ASSERT_TRUE (UserFolders::areRedirected());
        UserFolders::home().deleteRecursively();
        UserFolders::home().createDirectory();
    }

    void TearDown() override { UserFolders::home().getChildFile ("Documents").deleteRecursively(); }

    static std::unique_ptr<TestProduct> makeProduct() { return std::make_unique<TestProduct> (TestProduct::Options {}, testPresets()); }

    static juce::File rootFolder() { return UserFolders::documents().getChildFile ("Kestlewood").getChildFile ("Test"); }
    static juce::File presetsFolder() { return rootFolder().getChildFile ("Presets"); }
    // The path is joined as text because getChildFile takes a name beginning with ~ for an
    // absolute path on systems other than Windows, and ~root is one of the names tested. A name
    // may also hold a subfolder, as in sub/Deep.
    static juce::File presetFile (const juce::String& name) { return juce::File (presetsFolder().getFullPathName() + "/" + name + ".velorpreset"); }
};
} // namespace

TEST_F (PresetLibrary, FoldersLieInTheTemporaryHome)
{
    auto product = makeProduct();
    const auto& presets = product->presetManager;

    EXPECT_EQ (presets.getRootFolder(), rootFolder());
    EXPECT_EQ (presets.getPresetsFolder(), presetsFolder());
    EXPECT_TRUE (presets.getRootFolder().isAChildOf (UserFolders::home()));
    EXPECT_TRUE (UserFolders::home().isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory)));
}

TEST_F (PresetLibrary, TheProductNamesTheMakersFolderAndTheKeptParameters)
{
    auto product = makeProduct();
    EXPECT_EQ (product->presetManager.getVendor(), TestProduct::vendor);

    // Qualified because the fixture of the same name hides the class inside this namespace. This
    // library works on the product's parameters but under another maker's folder.
    velor::PresetLibrary elsewhere (product->parameters, "Elsewhere", "Test", testPresets());
    elsewhere.rescan();
    EXPECT_EQ (elsewhere.getRootFolder(), UserFolders::documents().getChildFile ("Elsewhere").getChildFile ("Test"));
    EXPECT_EQ (elsewhere.savePreset ("Mine", {}), "Mine");
    EXPECT_EQ (filesInHome(), juce::StringArray ("Documents/Elsewhere/Test/Presets/Mine.velorpreset"));

    // Each row gives the loader a list of parameters it leaves alone. With an empty list loadInit
    // returns autoGain from 0 to 1 and a new change counts as an edit; with autoGain on the list
    // it stays 0 and its changes do not count.
    const struct
    {
        juce::StringArray kept;
        float autoGainAfterInit;
        bool editedByAutoGain;
    } cases[] {
        { {}, 1.0f, true },
        { { "autoGain" }, 0.0f, false },
    };

    for (const auto& c : cases)
    {
        velor::StateProperties properties (product->parameters);
        velor::PresetLoader loader (product->parameters, properties, elsewhere, c.kept);
        product->edit ("autoGain", 0.0f);
        loader.loadInit();
        EXPECT_EQ (product->valueOf ("autoGain"), c.autoGainAfterInit) << c.kept.joinIntoString (",");

        product->edit ("autoGain", 0.0f);
        EXPECT_EQ (loader.isEdited(), c.editedByAutoGain) << c.kept.joinIntoString (",");
    }
}

TEST_F (PresetLibrary, FactoryPresetsComeFirstThenUserFilesSortedIgnoringCase)
{
    auto product = makeProduct();
    auto& presets = product->presetManager;
    ASSERT_TRUE (presets.savePreset ("beta", {}));
    ASSERT_TRUE (presets.savePreset ("Alpha", "The first one"));
    ASSERT_TRUE (presets.savePreset ("gamma", {}));
    // Neither the text file nor the preset in a subfolder may show up: only the top level is read
    // and only the preset extension counts. Broken has that extension and is listed, though its
    // text is not XML.
    presetsFolder().getChildFile ("notes.txt").replaceWithText ("not a preset");
    presetsFolder().getChildFile ("sub").createDirectory();
    presetFile ("sub/Deep").replaceWithText ("<SNAPSHOT/>");
    presetFile ("Broken").replaceWithText ("description=\"x\"");

    ChangeCounter changes (presets);
    presets.rescan();
    EXPECT_EQ (changes.count(), 1);

    EXPECT_EQ (allNames (presets), juce::StringArray ({ "Warm Drive", "Wide", "Fold Hard", "Alpha", "beta", "Broken", "gamma" }));

    const auto wide = presets.getPresetEntry (1);
    EXPECT_TRUE (wide.isFactory);
    EXPECT_EQ (wide.factoryIndex, 1);
    EXPECT_EQ (wide.file, juce::File());
    EXPECT_EQ (PresetManager::getCategoryLabel (wide), "Factory");
    EXPECT_EQ (presets.getPresetEntry (2).description, "Folds hard, yet the pick attack lives.");

    const auto alpha = presets.getPresetEntry (3);
    EXPECT_FALSE (alpha.isFactory);
    EXPECT_EQ (alpha.factoryIndex, -1);
    EXPECT_EQ (alpha.category, "User");
    EXPECT_EQ (alpha.file, presetFile ("Alpha"));
    EXPECT_EQ (alpha.description, "The first one");
    EXPECT_EQ (presets.getPresetEntry (5).description, "") << "an unreadable file still lists";

    // The seven entries have the indices 0 to 6, so 7 is the first one past the end. An index
    // outside the list yields an empty entry rather than a failure.
    for (auto index : { -1, 7, 1000 })
        EXPECT_EQ (presets.getPresetEntry (index).name, "");
}

TEST_F (PresetLibrary, LoadingStartsFromTheDefaultsAndKeepsTheListeningSwitches)
{
    auto product = makeProduct();
    auto& presets = product->presetManager;
    // Each change here tests one rule of a load. gain is not named by Fold Hard and has to fall
    // back to its default 0; autoGain and bypass are kept as the user left them; uiScale and
    // fervoBand are properties of the state, not parameters, and survive.
    product->edit ("gain", 5.0f);
    product->edit ("autoGain", 0.0f);
    product->getBypassParameter()->setValueNotifyingHost (1.0f);
    product->parameters.state.setProperty ("uiScale", 1.5f, nullptr);
    product->parameters.state.setProperty ("fervoBand", 2, nullptr);

    ChangeCounter changes (presets);
    presets.loadPreset (2);

    EXPECT_EQ (product->valueOf ("gain"), 0.0f);
    EXPECT_NEAR (product->valueOf ("drive"), 30.0f, 1e-5f);
    EXPECT_EQ (product->valueOf ("style"), 2.0f);
    EXPECT_EQ (product->valueOf ("autoGain"), 0.0f);
    EXPECT_EQ (product->getBypassParameter()->getValue(), 1.0f) << "bypass is never read from a preset";
    EXPECT_EQ ((float) product->parameters.state["uiScale"], 1.5f);
    EXPECT_EQ ((int) product->parameters.state["fervoBand"], 2);
    EXPECT_EQ (presets.getCurrentPresetName(), "Fold Hard");
    EXPECT_EQ (presets.getCurrentIndex(), 2);
    EXPECT_EQ (changes.count(), 1);

    for (auto index : { -1, 3 })
    {
        presets.loadPreset (index);
        EXPECT_EQ (presets.getCurrentPresetName(), "Fold Hard");
    }

    presets.loadInit();
    EXPECT_NEAR (product->valueOf ("drive"), 9.0f, 1e-5f);
    EXPECT_EQ (product->valueOf ("autoGain"), 0.0f);
    EXPECT_EQ (presets.getCurrentPresetName(), "Init");
    EXPECT_EQ (presets.getCurrentIndex(), -1);
}

TEST_F (PresetLibrary, StepWrapsAroundAtBothEnds)
{
    auto product = makeProduct();
    auto& presets = product->presetManager;
    ASSERT_TRUE (presets.savePreset ("Mine", {}));
    ASSERT_EQ (presets.getNumPresets(), 4);

    // Four presets make a ring of 0 to 3, and between them the result is the sum modulo 4: 1 - 5 =
    // -4 gives 0 and 2 + 9 = 11 gives 3. Init lies outside the ring. From there a step forward
    // enters at 0, while a step back, or by nothing, enters at the last.
    const struct
    {
        int from; // -1: Init
        int delta;
        int expected;
    } cases[] {
        { -1, 1, 0 },
        { -1, -1, 3 },
        { -1, 0, 3 },
        { 0, -1, 3 },
        { 3, 1, 0 },
        { 1, 2, 3 },
        { 1, -5, 0 },
        { 2, 9, 3 },
    };

    for (const auto& c : cases)
    {
        if (c.from < 0)
            presets.loadInit();
        else
            presets.loadPreset (c.from);

        presets.stepPreset (c.delta);
        EXPECT_EQ (presets.getCurrentIndex(), c.expected) << "from " << c.from << " by " << c.delta;
        EXPECT_EQ (presets.getCurrentPresetName(), presets.getPresetEntry (c.expected).name);
    }
}

TEST_F (PresetLibrary, EditedMarkerToleratesTinyMoves)
{
    auto product = makeProduct();
    auto& presets = product->presetManager;
    presets.loadPreset (0);
    EXPECT_FALSE (presets.isEdited());

    auto* xover = product->parameters.getParameter ("xover");
    const auto loaded = xover->getValue();

    // The offsets are in normalised units, and the marker turns on between 0.0004 and 0.0006.
    // Going back to 0 clears it, so it reflects a comparison with the preset and is not a flag set
    // by the first edit.
    for (const auto& [offset, edited] : { std::pair { 4.0e-4f, false }, std::pair { 6.0e-4f, true }, std::pair { 0.0f, false } })
    {
        xover->setValueNotifyingHost (loaded + offset);
        EXPECT_EQ (presets.isEdited(), edited) << offset;
    }

    product->edit ("autoGain", 0.0f);
    EXPECT_FALSE (presets.isEdited()) << "switches that every load keeps do not count";

    // No preset of this name is in the list, so there is nothing to compare with and even a clear
    // change of drive does not count.
    product->parameters.state.setProperty ("presetName", "Not Listed", nullptr);
    product->edit ("drive", 33.0f);
    EXPECT_FALSE (presets.isEdited());
}

TEST_F (PresetLibrary, RevertDiscardsEdits)
{
    auto product = makeProduct();
    auto& presets = product->presetManager;

    presets.loadPreset (1);
    product->edit ("drive", 33.0f);
    ASSERT_TRUE (presets.isEdited());
    presets.revert();
    EXPECT_FALSE (presets.isEdited());
    EXPECT_NEAR (product->valueOf ("xover"), 1000.0f, 0.01f);
    EXPECT_EQ (presets.getCurrentIndex(), 1);

    presets.loadInit();
    product->edit ("drive", 33.0f);
    presets.revert();
    EXPECT_EQ (presets.getCurrentPresetName(), "Init");
    EXPECT_NEAR (product->valueOf ("drive"), 9.0f, 1e-5f);

    product->parameters.state.setProperty ("presetName", "Gone", nullptr);
    presets.revert();
    EXPECT_EQ (presets.getCurrentPresetName(), "Default");
}

TEST_F (PresetLibrary, DefaultWithoutAFileIsInit)
{
    auto product = makeProduct();
    auto& presets = product->presetManager;
    EXPECT_FALSE (presets.hasDefault());
    EXPECT_EQ (presets.getCurrentPresetName(), "Default");
    EXPECT_FALSE (presets.isEdited());

    product->edit ("drive", 30.0f);
    product->edit ("bands", 4.0f);
    EXPECT_TRUE (presets.isEdited()) << "the marker compares against the defaults";

    presets.loadDefault();
    const auto afterDefault = captureSnapshot (product->parameters);
    EXPECT_EQ (presets.getCurrentPresetName(), "Default");
    EXPECT_FALSE (presets.isEdited());

    product->edit ("drive", 30.0f);
    presets.loadInit();
    EXPECT_TRUE (captureSnapshot (product->parameters).isEquivalentTo (afterDefault));
}

TEST_F (PresetLibrary, SearchNeedsEveryWordSomewhere)
{
    auto product = makeProduct();
    auto& presets = product->presetManager;
    ASSERT_TRUE (presets.savePreset ("Warm Pad", "soft and wide"));

    // Each word has to occur in the name, the category or the description, in whatever order and
    // case. WARM mix finds Warm Drive by its name and its category Mix and passes over Warm Pad.
    // Quotes keep words together, so attack pick finds nothing in quotes but finds Fold Hard
    // without them, and a quote left open runs to the end. A query with no words finds nothing,
    // not everything.
    const struct
    {
        const char* query;
        juce::StringArray expected;
    } cases[] {
        { "warm", { "Warm Drive", "Warm Pad" } },
        { "WARM mix", { "Warm Drive" } },
        { "  creative   fold ", { "Fold Hard" } },
        { "\"pick attack\"", { "Fold Hard" } },
        { "\"attack pick\"", {} },
        { "attack pick", { "Fold Hard" } },
        { "user wide", { "Warm Pad" } },
        { "\"soft and", { "Warm Pad" } },
        { "", {} },
        { "   ", {} },
        { "\"\"", {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (namesOf (presets, presets.search (c.query)), c.expected) << c.query;
}

TEST_F (PresetLibrary, BrowserRowsGroupByCategoryWithFavouritesFirst)
{
    auto product = makeProduct();
    auto& presets = product->presetManager;
    ASSERT_TRUE (presets.savePreset ("Alpha", {}));
    presets.setFavourite (3, true);
    presets.setFavourite (2, true);

    const auto describe = [] (const std::vector<BrowserRow>& rows)
    {
        juce::StringArray lines;
        for (const auto& row : rows)
            lines.add (row.isHeader ? "# " + row.text : row.text + " " + juce::String (row.presetIndex));
        return lines;
    };

    // Without a query a favourite appears twice, under Favourites and again in its own category,
    // and the categories stand in the order in which the list first meets them.
    EXPECT_EQ (describe (presets.buildBrowserRows ("  ")),
               juce::StringArray ({ "# Favourites", "Fold Hard 2", "Alpha 3", "# Mix", "Warm Drive 0", "# Factory", "Wide 1", "# Creative", "Fold Hard 2", "# User", "Alpha 3" }));
    // With a query there are no categories: one header counts the hits, then favourites come
    // before the rest. Wide is not among them, as the letter a in its label Factory does not
    // count; its stored category is empty.
    EXPECT_EQ (describe (presets.buildBrowserRows ("a")),
               juce::StringArray ({ "# 3 presets", "Fold Hard 2", "Alpha 3", "Warm Drive 0" }));
    EXPECT_EQ (describe (presets.buildBrowserRows ("wide")), juce::StringArray ({ "# 1 preset", "Wide 1" }));
    EXPECT_EQ (describe (presets.buildBrowserRows ("nothing like it")), juce::StringArray ({ "# No presets match" }));

    presets.setFavourite (2, false);
    presets.setFavourite (3, false);
    EXPECT_EQ (presets.buildBrowserRows ({}).front().text, "Mix");
}

TEST_F (PresetLibrary, SavedNamesAreLegalFileNamesInsideThePresetsFolder)
{
    // Forbidden characters are dropped, not replaced, which is why ../../escape becomes
    // ....escape. The result is cut to 128 characters and then trimmed: 127 letters and a blank
    // with tail are cut just after the blank, and trimming takes that blank too, leaving 127.
    // Blanks inside stay, so removing the colon between Bus and Glue leaves two in a row.
    const struct
    {
        juce::String name;
        juce::String stored; // empty: saving fails
    } cases[] {
        { "   ", {} },
        { ":/\\?*", {} },
        { "  Night: Bus  ", "Night Bus" },
        { "../../escape", "....escape" },
        { "..", ".." },
        { "/etc/passwd", "etcpasswd" },
        { "C:\\Windows\\evil", "CWindowsevil" },
        { "~root", "~root" },
        { "~/outside", "~outside" },
        { "a\"#@,;<>^|b", "ab" },
        { juce::String::repeatedString ("x", 200), juce::String::repeatedString ("x", 128) },
        { "Vox *", "Vox" },
        { "# Drums", "Drums" },
        { "@ Bus : Glue ;", "Bus  Glue" },
        { "* #", {} },
        { juce::String::repeatedString ("x", 127) + " tail", juce::String::repeatedString ("x", 127) },
    };

    for (const auto& c : cases)
    {
        // The framework calls SetUp only once per test, so each row empties the home itself. It
        // has to happen before the product is built and saves, or files of the row before would be
        // counted.
        SetUp();
        auto product = makeProduct();
        auto& presets = product->presetManager;
        product->edit ("drive", 17.0f);

        EXPECT_EQ (presets.savePreset (c.name, {}), c.stored.isNotEmpty()) << c.name;
        const auto files = filesInHome();

        if (c.stored.isEmpty())
        {
            EXPECT_TRUE (files.isEmpty()) << c.name << ": " << files.joinIntoString (", ");
            EXPECT_EQ (presets.getCurrentPresetName(), "Default");
            continue;
        }

        const auto expected = presetFile (c.stored);
        EXPECT_EQ (files, juce::StringArray (expected.getRelativePathFrom (UserFolders::home()))) << c.name;
        EXPECT_EQ (expected.getParentDirectory(), presetsFolder());
        EXPECT_EQ (presets.getCurrentPresetName(), c.stored);
        EXPECT_EQ (presets.getPresetEntry (presets.getCurrentIndex()).file, expected);
    }
}

// One and one are two presets, so the test needs a file system that tells upper from lower case.
TEST_F (PresetLibrary, SavingReplacesOnlyThePresetOfThatName)
{
    auto product = makeProduct();
    auto& presets = product->presetManager;
    product->edit ("drive", 11.0f);
    ASSERT_TRUE (presets.savePreset ("One", {}));
    product->edit ("drive", 22.0f);
    ASSERT_TRUE (presets.savePreset ("one", {}));
    ASSERT_TRUE (presets.savePreset ("Two", "second"));
    const auto untouched = { presetFile ("one").loadFileAsString(), presetFile ("Two").loadFileAsString() };

    product->edit ("drive", 33.0f);
    ASSERT_TRUE (presets.savePreset ("One", "replaced"));

    EXPECT_EQ (filesInHome().size(), 3) << "no temporary files are left behind";
    EXPECT_EQ (std::vector<juce::String> ({ presetFile ("one").loadFileAsString(), presetFile ("Two").loadFileAsString() }), std::vector<juce::String> (untouched));

    presets.loadInit();
    presets.loadPreset (indexOf (presets, "One", false));
    EXPECT_NEAR (product->valueOf ("drive"), 33.0f, 1e-5f);
    EXPECT_EQ (presets.getPresetEntry (presets.getCurrentIndex()).description, "replaced");
}

TEST_F (PresetLibrary, PresetFileFormat)
{
    auto product = makeProduct();
    auto& presets = product->presetManager;
    product->getBypassParameter()->setValueNotifyingHost (1.0f);
    product->edit ("xover", 2345.6f);
    ASSERT_TRUE (presets.savePreset ("With Text", "Some words"));
    ASSERT_TRUE (presets.savePreset ("Without", {}));

    const auto text = presetFile ("With Text").loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("SNAPSHOT"));
    juce::StringArray attributes;
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        attributes.add (xml->getAttributeName (i) + "=" + xml->getAttributeValue (i));
    EXPECT_EQ (attributes, juce::StringArray ({ "plugin=Test", "formatVersion=1", "description=Some words", "savedBy=1.0.12" }));

    // One child per parameter, bypass excepted. The loop uses one index for children and
    // parameters alike, which works only while bypass is the last parameter; a parameter added
    // after it would shift the pairs.
    ASSERT_EQ (xml->getNumChildElements(), product->getParameters().size() - 1);
    for (int i = 0; i < xml->getNumChildElements(); ++i)
    {
        const auto* child = xml->getChildElement (i);
        const auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (product->getParameters()[i]);
        EXPECT_TRUE (child->hasTagName ("PARAM"));
        EXPECT_EQ (child->getStringAttribute ("id"), parameter->paramID);
        EXPECT_NEAR (child->getDoubleAttribute ("value"), product->valueOf (parameter->paramID), 1e-3);
    }
    EXPECT_EQ (xml->getChildByAttribute ("id", "bypass"), nullptr);
    EXPECT_NEAR (xml->getChildByAttribute ("id", "xover")->getDoubleAttribute ("value"), 2345.6, 1e-3);

    const auto without = juce::parseXML (presetFile ("Without"));
    EXPECT_FALSE (without->hasAttribute ("description"));
}

TEST_F (PresetLibrary, PresetsFromOtherProgramsLoadWhatThisOneKnows)
{
    auto product = makeProduct();
    auto& presets = product->presetManager;
    presetsFolder().createDirectory();
    // The root's tag and its plugin name are not checked, nor is the tag of a child: style arrives
    // through VALUE. Entries without an id or with an unknown one are passed over, and bands,
    // which has no value, ends at its default 1 instead of the 5 set below.
    presetFile ("Foreign").replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?>
<OTHER plugin="Elsewhere" formatVersion="7">
  <PARAM id="drive" value="27"/>
  <VALUE id="style" value="1"/>
  <PARAM id="bypass" value="1"/>
  <PARAM id="unknown" value="3"/>
  <PARAM value="5"/>
  <PARAM id="bands"/>
</OTHER>)");
    // The root is never closed, so this does not parse. Loading it leaves the parameters alone,
    // but the current name moves to it.
    presetFile ("Unreadable").replaceWithText ("<SNAPSHOT><PARAM id=\"drive\" value=\"30\"/>");
    presets.rescan();

    product->edit ("gain", 4.0f);
    product->edit ("bands", 5.0f);
    presets.loadPreset (indexOf (presets, "Foreign", false));
    EXPECT_NEAR (product->valueOf ("drive"), 27.0f, 1e-5f);
    EXPECT_EQ (product->valueOf ("style"), 1.0f);
    EXPECT_EQ (product->valueOf ("gain"), 0.0f);
    EXPECT_EQ (product->valueOf ("bands"), 1.0f);
    EXPECT_EQ (product->getBypassParameter()->getValue(), 0.0f);

    const auto before = captureSnapshot (product->parameters);
    presets.loadPreset (indexOf (presets, "Unreadable", false));
    EXPECT_TRUE (captureSnapshot (product->parameters).isEquivalentTo (before));
    EXPECT_EQ (presets.getCurrentPresetName(), "Unreadable");
}

TEST_F (PresetLibrary, RenamingNeverReplacesAnotherPreset)
{
    auto product = makeProduct();
    auto& presets = product->presetManager;
    ASSERT_TRUE (presets.savePreset ("Alpha", "kept description"));
    product->edit ("drive", 30.0f);
    ASSERT_TRUE (presets.savePreset ("Beta", {}));
    const auto alphaText = presetFile ("Alpha").loadFileAsString();
    const auto betaText = presetFile ("Beta").loadFileAsString();
    const auto alpha = [&]
    { return indexOf (presets, "Alpha", false); };

    // Index 3 stands for Alpha wherever it is by then. The rows try a name in use, the preset's
    // own name, a name that is empty once cleaned, a factory preset and two indices outside the
    // list; each must fail and leave both files unchanged.
    const struct
    {
        int index;
        const char* newName;
    } failures[] { { 3, "Beta" }, { 3, "Alpha" }, { 3, "  :: " }, { 0, "Factory Renamed" }, { -1, "X" }, { 99, "X" } };

    for (const auto& c : failures)
    {
        EXPECT_FALSE (presets.renamePreset (c.index == 3 ? alpha() : c.index, c.newName)) << c.newName;
        EXPECT_EQ (presetFile ("Alpha").loadFileAsString(), alphaText);
        EXPECT_EQ (presetFile ("Beta").loadFileAsString(), betaText);
    }

    presets.setFavourite (0, true);
    presets.setFavourite (alpha(), true);
    presets.setFavourite (indexOf (presets, "Beta", false), true);
    presets.loadPreset (alpha());

    ASSERT_TRUE (presets.renamePreset (alpha(), "Gamma: Ray"));
    EXPECT_FALSE (presetFile ("Alpha").exists());
    EXPECT_EQ (presetFile ("Gamma Ray").loadFileAsString(), alphaText) << "the description stays inside";
    EXPECT_EQ (presets.getCurrentPresetName(), "Gamma Ray");
    EXPECT_EQ (presets.getPresetEntry (presets.getCurrentIndex()).description, "kept description");
    // The tag is rewritten in its old place: Gamma Ray stays ahead of Beta although it sorts after
    // it in the list.
    EXPECT_EQ (rootFolder().getChildFile ("Favourites.txt").loadFileAsString(), "F:Warm Drive\r\nU:Gamma Ray\r\nU:Beta\r\n");
}

TEST_F (PresetLibrary, DeletingMovesTheFileToTheTrash)
{
    auto product = makeProduct();
    auto& presets = product->presetManager;
    ASSERT_TRUE (presets.savePreset ("Old", {}));
    ASSERT_TRUE (presets.savePreset ("Older", {}));
    presets.setFavourite (indexOf (presets, "Old", false), true);
    presets.setFavourite (0, true);
    // This is where Linux desktops keep the trash below the home. The fresh home has none, and the
    // folder has to exist for the file to be moved there.
    const auto trash = UserFolders::home().getChildFile (".local/share/Trash/files");
    ASSERT_TRUE (trash.createDirectory());

    EXPECT_FALSE (presets.deletePreset (0));
    EXPECT_FALSE (presets.deletePreset (42));

    ASSERT_TRUE (presets.deletePreset (indexOf (presets, "Old", false)));
    EXPECT_FALSE (presetFile ("Old").exists());
    EXPECT_TRUE (trash.getChildFile ("Old.velorpreset").existsAsFile());
    EXPECT_EQ (allNames (presets), juce::StringArray ({ "Warm Drive", "Wide", "Fold Hard", "Older" }));
    EXPECT_EQ (rootFolder().getChildFile ("Favourites.txt").loadFileAsString(), "F:Warm Drive\r\n");

    // Where there is no trash the file is deleted.
    trash.getParentDirectory().deleteRecursively();
    ASSERT_TRUE (presets.deletePreset (indexOf (presets, "Older", false)));
    EXPECT_FALSE (presetFile ("Older").exists());
}

TEST_F (PresetLibrary, FactoryAndUserPresetsOfOneNameAreSeparateFavourites)
{
    const auto favouritesFile = rootFolder().getChildFile ("Favourites.txt");
    {
        auto product = makeProduct();
        auto& presets = product->presetManager;
        ASSERT_TRUE (presets.savePreset ("Warm Drive", {}));
        const auto user = indexOf (presets, "Warm Drive", false);
        ASSERT_EQ (user, 3);

        ChangeCounter changes (presets);
        presets.setFavourite (0, true);
        EXPECT_EQ (changes.count(), 1);
        // Setting what is already set changes nothing and sends no notification. The same holds
        // for index 17, which is outside the list and has an empty tag.
        presets.setFavourite (0, true);
        EXPECT_EQ (changes.count(), 1);
        EXPECT_TRUE (presets.isFavourite (0));
        EXPECT_FALSE (presets.isFavourite (user));
        EXPECT_EQ (presets.getFavouriteTag (0), "F:Warm Drive");
        EXPECT_EQ (presets.getFavouriteTag (user), "U:Warm Drive");
        EXPECT_EQ (presets.getFavouriteTag (17), "");
        EXPECT_FALSE (presets.isFavourite (17));
        presets.setFavourite (17, true);
        EXPECT_EQ (changes.count(), 1);

        // Each of these is a real change and sends one notification. The last two pairs mark
        // preset 2 and clear it again, so the file below holds no line for it.
        for (const auto& [index, on] : { std::pair { user, true }, std::pair { 2, true }, std::pair { 2, false } })
        {
            const auto before = changes.count();
            presets.setFavourite (index, on);
            EXPECT_EQ (changes.count(), before + 1);
        }
    }

    juce::MemoryBlock bytes;
    ASSERT_TRUE (favouritesFile.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), "F:Warm Drive\r\nU:Warm Drive\r\n");

    auto product = makeProduct();
    EXPECT_TRUE (product->presetManager.isFavourite (0));
    EXPECT_TRUE (product->presetManager.isFavourite (3));
    EXPECT_FALSE (product->presetManager.isFavourite (1));
}

TEST_F (PresetLibrary, FavouritesFileReadsAnyLineEnds)
{
    const auto file = rootFolder().getChildFile ("Favourites.txt");
    rootFolder().createDirectory();
    // The null line-end argument has the text written as it is, with its mix of line ends, its
    // blank lines and its last line left open.
    file.replaceWithText ("F:Wide\n\n\r\nU:Mine\r\nF:Fold Hard", false, false, nullptr);

    Favourites favourites (file);
    favourites.load();
    EXPECT_EQ (favourites.getTags(), juce::StringArray ({ "F:Wide", "U:Mine", "F:Fold Hard" }));

    auto product = makeProduct();
    EXPECT_TRUE (product->presetManager.isFavourite (1));
    EXPECT_TRUE (product->presetManager.isFavourite (2));
    EXPECT_FALSE (product->presetManager.isFavourite (0));
}

// The three products stand for three starts. The first saves a default of 30 and 4000, the second
// opens with it and then clears it, and the third opens with the parameters' own defaults, 9 and
// 150.
TEST_F (PresetLibrary, DefaultPresetAtStartUp)
{
    {
        auto product = makeProduct();
        auto& presets = product->presetManager;
        EXPECT_FALSE (presets.clearDefault()) << "nothing to clear";

        product->edit ("drive", 30.0f);
        product->edit ("xover", 4000.0f);
        EXPECT_TRUE (presets.isEdited());
        ASSERT_TRUE (presets.saveAsDefault());
        EXPECT_TRUE (presets.hasDefault());
        EXPECT_FALSE (presets.isEdited()) << "the reference is rebuilt from the new file";

        const auto xml = juce::parseXML (rootFolder().getChildFile ("Default.velorpreset"));
        ASSERT_NE (xml, nullptr);
        EXPECT_FALSE (xml->hasAttribute ("description"));
        EXPECT_EQ (xml->getStringAttribute ("plugin"), "Test");
    }

    {
        auto product = makeProduct();
        EXPECT_NEAR (product->valueOf ("drive"), 30.0f, 1e-5f);
        EXPECT_NEAR (product->valueOf ("xover"), 4000.0f, 0.01f);
        // Applying the default while the product is built must not leave a step to undo, nor write
        // a preset name into the state; Default is the name shown when none is there.
        EXPECT_FALSE (product->undoManager.canUndo());
        EXPECT_FALSE (product->parameters.state.hasProperty ("presetName"));
        EXPECT_EQ (product->presetManager.getCurrentPresetName(), "Default");
        EXPECT_FALSE (product->presetManager.isEdited());

        product->edit ("drive", 1.0f);
        product->presetManager.loadDefault();
        EXPECT_NEAR (product->valueOf ("drive"), 30.0f, 1e-5f);

        EXPECT_TRUE (product->presetManager.clearDefault());
        EXPECT_FALSE (product->presetManager.hasDefault());
        // Clearing the file does not touch the parameters: drive is still 30 while the reference
        // is now 9.
        EXPECT_TRUE (product->presetManager.isEdited()) << "now the defaults are the reference";
    }

    auto product = makeProduct();
    EXPECT_NEAR (product->valueOf ("drive"), 9.0f, 1e-5f);
    EXPECT_NEAR (product->valueOf ("xover"), 150.0f, 0.01f);
}

TEST_F (PresetLibrary, AStateLoadMovesTheCurrentPreset)
{
    auto source = makeProduct();
    source->presetManager.loadPreset (1);
    juce::MemoryBlock blob;
    source->getStateInformation (blob);

    auto product = makeProduct();
    product->setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (product->presetManager.getCurrentIndex(), 1);
    product->presetManager.stepPreset (1);
    EXPECT_EQ (product->presetManager.getCurrentPresetName(), "Fold Hard");
}

TEST_F (PresetLibrary, DamagedFilesNeverCrashOrLeaveBadValues)
{
    auto product = makeProduct();
    auto& presets = product->presetManager;
    // The parameters go to 0.7 for the files saved below and bypass goes back to 0, which lets the
    // rounds show that no damaged file switches it on.
    for (auto* parameter : product->getParameters())
        parameter->setValueNotifyingHost (0.7f);
    product->getBypassParameter()->setValueNotifyingHost (0.0f);
    ASSERT_TRUE (presets.savePreset ("Good", "a description"));
    ASSERT_TRUE (presets.saveAsDefault());

    juce::MemoryBlock good;
    ASSERT_TRUE (presetFile ("Good").loadFileAsData (good));
    const auto size = (int) good.getSize();
    const juce::String xmlCharacters ("<>\"/=&;0e.-9 \r\n");
    juce::Random random (0xfade);

    // The rounds take turns: 1 to 6 bytes replaced by random ones, the file cut to a random
    // shorter length, possibly none, or 1 to 3 bytes replaced by characters common in preset XML.
    // The last kind is likelier to leave text that still parses but says something else.
    const auto mutate = [&] (int round)
    {
        auto data = good;
        auto* bytes = static_cast<juce::uint8*> (data.getData());

        switch (round % 3)
        {
            case 0:
                for (int n = 1 + random.nextInt (6); --n >= 0;)
                    bytes[random.nextInt (size)] = (juce::uint8) random.nextInt (256);
                break;
            case 1:
                data.setSize ((size_t) random.nextInt (size));
                break;
            default:
                for (int n = 1 + random.nextInt (3); --n >= 0;)
                    bytes[random.nextInt (size)] = (juce::uint8) xmlCharacters[random.nextInt (xmlCharacters.length())];
                break;
        }

        return data;
    };

    // A failed ASSERT in here leaves only the lambda; the rounds go on. NaN and infinity fail
    // isfinite, and anything else must lie in the normalised range.
    const auto expectSaneParameters = [&] (TestProduct& p, int round)
    {
        for (auto* parameter : p.getParameters())
        {
            const auto value = parameter->getValue();
            ASSERT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << "round " << round;
        }
        ASSERT_EQ (p.getBypassParameter()->getValue(), 0.0f) << "round " << round;
    };

    const auto damaged = presetFile ("Damaged");
    for (int round = 0; round < 2000; ++round)
    {
        const auto data = mutate (round);
        damaged.replaceWithData (data.getData(), data.getSize());
        presets.rescan();
        const auto before = captureSnapshot (product->parameters);
        presets.loadPreset (indexOf (presets, "Damaged", false));
        expectSaneParameters (*product, round);

        // Only cuts that reach past the closing tag and its line end are checked, 13 characters in
        // all. A file that lost no more than its last line end is still complete, and loading it
        // may change parameters. With a size of 500, lengths up to 486 count.
        if (round % 3 == 1 && (int) data.getSize() < size - (int) strlen ("</SNAPSHOT>\r\n"))
        {
            ASSERT_TRUE (captureSnapshot (product->parameters).isEquivalentTo (before)) << "a file cut short changes nothing, round " << round;
        }
        presets.isEdited();
    }

    const auto defaultFile = rootFolder().getChildFile ("Default.velorpreset");
    for (int round = 0; round < 200; ++round)
    {
        const auto data = mutate (round);
        defaultFile.replaceWithData (data.getData(), data.getSize());
        TestProduct fresh (TestProduct::Options {}, testPresets());
        expectSaneParameters (fresh, round);
        ASSERT_FALSE (fresh.undoManager.canUndo());
    }

    const auto favouritesFile = rootFolder().getChildFile ("Favourites.txt");
    for (int round = 0; round < 2000; ++round)
    {
        // From 0 to 199 random bytes. Whatever they hold, a tag must be neither empty nor broken
        // over two lines, as a line break inside one would turn it into two tags when saved and
        // read again.
        juce::MemoryBlock data ((size_t) random.nextInt (200));
        random.fillBitsRandomly (data.getData(), data.getSize());
        favouritesFile.replaceWithData (data.getData(), data.getSize());

        Favourites favourites (favouritesFile);
        favourites.load();
        for (const auto& tag : favourites.getTags())
            ASSERT_TRUE (tag.isNotEmpty() && ! tag.containsAnyOf ("\r\n")) << "round " << round;
    }
}

TEST_F (PresetLibrary, OversizedAndDeeplyNestedFilesAreIgnored)
{
    auto product = makeProduct();
    auto& presets = product->presetManager;
    presetsFolder().createDirectory();

    // Well formed, so only its size can keep it out: 150000 comments of 16 characters make 2.4
    // million.
    const auto huge = "<SNAPSHOT description=\"big\"><PARAM id=\"drive\" value=\"30\"/>" + juce::String::repeatedString ("<!-- padding -->", 150000) + "</SNAPSHOT>";
    presetFile ("Huge").replaceWithText (huge);
    // Deep enough to exhaust the stack of a recursive parser, yet small enough to be read.
    constexpr int depth = 140000;
    // Seven characters per level make 980000 in all, less than half of Huge, so this one is
    // refused for its nesting and not its length.
    presetFile ("Deep").replaceWithText ("<SNAPSHOT>" + juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth) + "</SNAPSHOT>");
    rootFolder().getChildFile ("Favourites.txt").replaceWithText (juce::String::repeatedString ("F:Wide\r\n", 200000));

    // Each line marks Wide, so a file that was read would make index 1 a favourite. The favourites
    // are read when a product is built, hence a new one.
    auto again = makeProduct();
    EXPECT_FALSE (again->presetManager.isFavourite (1));

    presets.rescan();
    const auto before = captureSnapshot (product->parameters);
    for (const auto* name : { "Huge", "Deep" })
    {
        const auto index = indexOf (presets, name, false);
        ASSERT_GE (index, 0);
        EXPECT_EQ (presets.getPresetEntry (index).description, "");
        presets.loadPreset (index);
        EXPECT_TRUE (captureSnapshot (product->parameters).isEquivalentTo (before)) << name;
    }
}
} // namespace velor::test
