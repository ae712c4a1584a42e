/*
 * Saves and restores a plugin's state through the calls a host makes, and checks what comes back.
 * Helpers turn a TestProduct into a binary blob, a blob into XML and XML or plain text back into a
 * blob, so a test can alter the saved data at either level before loading it. The tests typically
 * save from one product, load into another and compare values or whole blobs. Refused data must
 * leave the product byte for byte as it was, while accepted data must end in parameter values
 * within range. The last test saves on a second thread while the editor is resized.
 */
#include "framework/processor/PluginState.h"
#include "support/EditorTestSupport.h"
#include "support/TestLabels.h"
#include "support/TestProduct.h"

#include <gtest/gtest.h>

#include <thread>

namespace velor
{
namespace
{
using test::TestProduct;

juce::MemoryBlock saveState (juce::AudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

void loadState (juce::AudioProcessor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
}

// Reads the blob with JUCE's own reader, so the tests look at the saved data independently of the
// product's loading code.
std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& blob)
{
    return juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
}

juce::MemoryBlock blobOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (xml, blob);
    return blob;
}

/** A blob with the right magic number around any text. */
juce::MemoryBlock blobOf (const juce::String& text)
{
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out (blob, false);
    // writeInt stores the low byte first, so the magic number lands as 56 43 32 21, the order the
    // layout test reads it in.
    out.writeInt (0x21324356);
    // The length counts UTF-8 bytes and leaves out the closing zero: "hello" gives 5, and the
    // whole blob takes 8 + 5 + 1 = 14 bytes.
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out << text;
    out.writeByte (0);
    return blob;
}

/** A product with every parameter away from its default, editor properties on the tree, a
        preset name, and B live with A holding other settings. */
void makeEverythingDiffer (TestProduct& product)
{
    // Must come before the switch: this is the value the stored slot A keeps, and the round trip
    // test looks for 4.0 there after switching back.
    product.edit ("drive", 4.0f);
    product.abCompare.switchTo (1);

    // Works on normalised values. A default of 0.5 or less moves to 0.7 and a higher one to 0.2,
    // so the requested value is at least 0.2 away from the default.
    for (auto* parameter : product.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue() > 0.5f ? 0.2f : 0.7f);

    // The null undo manager keeps these property changes out of the undo history.
    product.parameters.state.setProperty ("uiScale", 1.25f, nullptr);
    product.parameters.state.setProperty ("quarnFinish", "Purple", nullptr);
    product.parameters.state.setProperty ("presetName", "Night Bus", nullptr);
}
} // namespace

TEST (PluginState, RoundTripIntoAFreshInstance)
{
    TestProduct source;
    makeEverythingDiffer (source);
    const auto blob = saveState (source);

    TestProduct restored;
    // Gives the target a value and an undo history of its own, so the load has something to
    // replace and to clear.
    restored.edit ("gain", 3.0f);
    loadState (restored, blob);

    for (auto* parameter : source.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->paramID;
        // Guards the next check: if a parameter still had its default, source and restored would
        // agree even when nothing was loaded.
        EXPECT_NE (restored.valueOf (id), TestProduct().valueOf (id)) << id;
        EXPECT_NEAR (restored.valueOf (id), source.valueOf (id), 1e-4f) << id;
    }

    const auto& state = restored.parameters.state;
    EXPECT_EQ ((float) state["uiScale"], 1.25f);
    EXPECT_EQ (state["quarnFinish"].toString(), "Purple");
    EXPECT_EQ (restored.presetManager.getCurrentPresetName(), "Night Bus");
    EXPECT_EQ (restored.abCompare.getActiveSlot(), 1);
    EXPECT_FALSE (restored.undoManager.canUndo()) << "loading a state clears the history";
    // Saving again must give the same bytes, which also covers attribute order and the stored
    // slot.
    EXPECT_EQ (saveState (restored), blob);

    // Slot A must come from the blob. Its gain is 0.0, so the 3.0 edited into this instance before
    // the load has not survived there.
    restored.abCompare.switchTo (0);
    EXPECT_NEAR (restored.valueOf ("drive"), 4.0f, 1e-5f);
    EXPECT_NEAR (restored.valueOf ("gain"), 0.0f, 1e-5f);
}

TEST (PluginState, BlobLayoutAndVersionAttributes)
{
    TestProduct product;
    product.parameters.state.setProperty ("uiScale", 1.5f, nullptr);
    product.abCompare.switchTo (1);
    const auto blob = saveState (product);

    const auto* bytes = static_cast<const juce::uint8*> (blob.getData());
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    // Nine bytes are not text: four of magic number, four of length and the closing zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), (int) blob.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = xmlOf (blob);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("VELOR_STATE"));
    // The two version attributes are looked up from the end because properties such as uiScale
    // come before them and their number may vary.
    const auto attributes = xml->getNumAttributes();
    ASSERT_GE (attributes, 3);
    EXPECT_EQ (xml->getAttributeName (attributes - 2), "stateVersion");
    EXPECT_EQ (xml->getAttributeValue (attributes - 2), "1");
    EXPECT_EQ (xml->getAttributeName (attributes - 1), "savedBy");
    EXPECT_EQ (xml->getAttributeValue (attributes - 1), "1.0.12");

    // An assertion that stops the test, because the loop and the lookup below index children by
    // this count: the parameters first, then the A/B element.
    ASSERT_EQ (xml->getNumChildElements(), product.getParameters().size() + 1);
    for (int i = 0; i < product.getParameters().size(); ++i)
        EXPECT_TRUE (xml->getChildElement (i)->hasTagName ("PARAM"));

    const auto* compare = xml->getChildElement (product.getParameters().size());
    EXPECT_TRUE (compare->hasTagName ("AB_COMPARE"));
    EXPECT_EQ (compare->getIntAttribute ("active"), 1);
    // The live slot is already saved as the PARAM elements, so just the other slot needs a
    // snapshot; here B is live and A is stored.
    ASSERT_EQ (compare->getNumChildElements(), 1);
    EXPECT_TRUE (compare->getChildElement (0)->hasTagName ("SNAPSHOT"));

    TestProduct restored;
    loadState (restored, blob);
    // The version attributes and the A/B element belong to the saved form. They must not stay in
    // the live tree after loading, while ordinary properties such as uiScale do.
    EXPECT_FALSE (restored.parameters.state.hasProperty ("stateVersion"));
    EXPECT_FALSE (restored.parameters.state.hasProperty ("savedBy"));
    EXPECT_FALSE (restored.parameters.state.getChildWithName ("AB_COMPARE").isValid());
    EXPECT_EQ ((float) restored.parameters.state["uiScale"], 1.5f);
}

TEST (PluginState, AFreshInstanceSavesNoStoredSlot)
{
    TestProduct product;
    const auto xml = xmlOf (saveState (product));
    const auto* compare = xml->getChildByName ("AB_COMPARE");
    ASSERT_NE (compare, nullptr);
    // The fallback of -1 tells a missing attribute from a saved 0.
    EXPECT_EQ (compare->getIntAttribute ("active", -1), 0);
    EXPECT_EQ (compare->getNumChildElements(), 0);
}

TEST (PluginState, ALengthFieldBeyondTheDataReadsTheBytesPresent)
{
    TestProduct source;
    source.edit ("drive", 21.0f);
    auto blob = saveState (source);
    // Index 1 is the second 32-bit word, bytes 4 to 7, which hold the length. The swap keeps it
    // little-endian on any machine.
    static_cast<juce::uint32*> (blob.getData())[1] = juce::ByteOrder::swapIfBigEndian ((juce::uint32) blob.getSize() * 4);

    TestProduct restored;
    loadState (restored, blob);
    EXPECT_NEAR (restored.valueOf ("drive"), 21.0f, 1e-5f);
}

TEST (PluginState, ABlobThatIsNotAStateChangesNothing)
{
    TestProduct source;
    source.edit ("drive", 30.0f);
    const auto good = saveState (source);

    const auto withLength = [&good] (juce::uint32 length)
    {
        auto blob = good;
        static_cast<juce::uint32*> (blob.getData())[1] = juce::ByteOrder::swapIfBigEndian (length);
        return blob;
    };

    auto wrongMagic = good;
    // Flips the lowest bit of the first byte, 0x56 to 0x57, and leaves the rest of the blob
    // intact.
    static_cast<char*> (wrongMagic.getData())[0] ^= 0x01;

    // Header and XML are well formed and the child names a real parameter, so the root's tag is
    // the reason to refuse it.
    juce::XmlElement foreign ("OTHER_PLUGIN_STATE");
    foreign.createNewChildElement ("PARAM")->setAttribute ("id", "drive");

    // Read as a signed int, 2^31 becomes negative and 2^32 - 1 becomes -1, so these lengths differ
    // from the merely oversized one that the test above expects to load. The shortened text also
    // has a length beyond its data, but there the XML itself is incomplete.
    const struct
    {
        const char* what;
        juce::MemoryBlock blob;
    } cases[] {
        { "empty", {} },
        { "header only", juce::MemoryBlock (good.getData(), 8) },
        { "wrong magic", wrongMagic },
        { "zero length", withLength (0) },
        { "length of 2^31", withLength (0x80000000u) },
        { "length of 2^32 - 1", withLength (0xffffffffu) },
        { "text cut short", juce::MemoryBlock (good.getData(), good.getSize() / 2) },
        { "cut inside the root's attributes", blobOf (juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <VELOR_STATE uiScale=\"1.25\" quarn")) },
        { "not XML", blobOf (juce::String ("hello")) },
        { "foreign root", blobOf (foreign) },
    };

    for (const auto& c : cases)
    {
        TestProduct product;
        // Values away from the defaults and a filled undo history make a partial load or a reset
        // show up in the checks below.
        product.edit ("gain", -6.0f);
        product.parameters.state.setProperty ("uiScale", 0.75f, nullptr);
        const auto before = saveState (product);

        loadState (product, c.blob);
        EXPECT_EQ (saveState (product), before) << c.what;
        EXPECT_TRUE (product.undoManager.canUndo()) << c.what << ": the history stays";
    }

    TestProduct product;
    const auto before = saveState (product);
    // A null pointer with a positive size: the size alone must not lead to a read.
    product.setStateInformation (nullptr, 100);
    EXPECT_EQ (saveState (product), before);
}

TEST (PluginState, AStateWithFewerParametersGivesTheRestTheirDefaults)
{
    TestProduct source;
    source.edit ("drive", 20.0f);
    auto xml = xmlOf (saveState (source));

    // As an older product version without "xover" and "bands", and before state versions.
    for (const auto* id : { "xover", "bands" })
        xml->removeChildElement (xml->getChildByAttribute ("id", id), true);
    xml->removeChildElement (xml->getChildByName ("AB_COMPARE"), true);
    // A state without this attribute counts as version 0, which is why the upgrade is expected to
    // run once, with 0.
    xml->removeAttribute ("stateVersion");
    xml->removeAttribute ("savedBy");

    TestProduct restored;
    // Moves both parameters and the active slot first, so 150, 1 and slot 0 at the end can only be
    // the result of the load, not of values left alone.
    restored.edit ("xover", 5000.0f);
    restored.edit ("bands", 4.0f);
    restored.abCompare.switchTo (1);
    loadState (restored, blobOf (*xml));

    EXPECT_NEAR (restored.valueOf ("drive"), 20.0f, 1e-5f);
    EXPECT_NEAR (restored.valueOf ("xover"), 150.0f, 0.01f);
    EXPECT_EQ (restored.valueOf ("bands"), 1.0f);
    EXPECT_EQ (restored.abCompare.getActiveSlot(), 0);
    EXPECT_EQ (restored.upgradedFrom, std::vector<int> { 0 });
}

TEST (PluginState, OnlyVersionZeroStatesAreUpgraded)
{
    TestProduct source;
    TestProduct restored;
    // A current save carries stateVersion 1, so no upgrade may run.
    loadState (restored, saveState (source));
    EXPECT_TRUE (restored.upgradedFrom.empty());
}

TEST (PluginState, ValuesThatAreNotNumbersTakeTheirDefaults)
{
    // The last one looks like a number but is too large for a double and overflows to infinity.
    for (const auto* value : { "nan", "inf", "-inf", "1e999" })
    {
        TestProduct source;
        auto xml = xmlOf (saveState (source));
        xml->getChildByAttribute ("id", "drive")->setAttribute ("value", value);

        TestProduct restored;
        // Separates the two possible outcomes: 9 means the default was taken, 30 would mean the
        // old value was kept.
        restored.edit ("drive", 30.0f);
        loadState (restored, blobOf (*xml));
        EXPECT_NEAR (restored.valueOf ("drive"), 9.0f, 1e-5f) << value;
    }
}

TEST (PluginState, OutOfRangeValuesAreClampedAndSavedAsClamped)
{
    TestProduct source;
    auto xml = xmlOf (saveState (source));
    xml->getChildByAttribute ("id", "drive")->setAttribute ("value", 500.0);
    xml->getChildByAttribute ("id", "xover")->setAttribute ("value", -3.0);
    xml->getChildByAttribute ("id", "autoGain")->setAttribute ("value", 9.0);
    // Lies between two steps and must snap to the nearest, 1. The other three lie outside their
    // ranges and end at the closest limit, such as 500 at 36.
    xml->getChildByAttribute ("id", "style")->setAttribute ("value", 1.4);

    TestProduct restored;
    loadState (restored, blobOf (*xml));
    EXPECT_EQ (restored.valueOf ("drive"), 36.0f);
    EXPECT_NEAR (restored.valueOf ("xover"), 20.0f, 1e-3f);
    EXPECT_EQ (restored.valueOf ("autoGain"), 1.0f);
    EXPECT_EQ (restored.valueOf ("style"), 1.0f);

    // The saved state holds what the parameters hold, so it loads back byte for byte.
    const auto saved = xmlOf (saveState (restored));
    EXPECT_EQ ((double) saved->getChildByAttribute ("id", "drive")->getDoubleAttribute ("value"), 36.0);
    EXPECT_EQ ((double) saved->getChildByAttribute ("id", "autoGain")->getDoubleAttribute ("value"), 1.0);
    EXPECT_EQ ((double) saved->getChildByAttribute ("id", "style")->getDoubleAttribute ("value"), 1.0);
    TestProduct reloaded;
    loadState (reloaded, saveState (restored));
    EXPECT_EQ (saveState (reloaded), saveState (restored));
}

TEST (PluginState, MutatedBlobsNeverCrashOrLeaveBadValues)
{
    TestProduct source;
    makeEverythingDiffer (source);
    const auto good = saveState (source);
    const auto goodSize = (int) good.getSize();

    TestProduct product;
    // The fixed seed makes each run produce the same mutations, so a round number in a failure
    // message can be reproduced.
    juce::Random random (0x5eed);

    for (int round = 0; round < 6000; ++round)
    {
        // Each round damages a new copy of the good blob, but the product is kept, so accepted
        // loads and slot switches carry over into later rounds.
        auto blob = good;
        auto* bytes = static_cast<juce::uint8*> (blob.getData());

        switch (round % 4)
        {
            case 0: // a few bytes anywhere, the header included
                for (int n = 1 + random.nextInt (6); --n >= 0;)
                    bytes[random.nextInt (goodSize)] = (juce::uint8) random.nextInt (256);
                break;
            case 1: // cut short
                // Gives 0 to goodSize - 1 bytes, so at least the closing zero is lost. The resize
                // may move the data, and bytes is not used after it.
                blob.setSize ((size_t) random.nextInt (goodSize));
                break;
            case 2: // characters that matter to XML, in the text
                // Offsets run from 8 to goodSize - 2, which spares the header and the closing
                // zero. The string holds 13 characters, matching nextInt (13).
                for (int n = 1 + random.nextInt (3); --n >= 0;)
                    bytes[8 + random.nextInt (goodSize - 9)] = (juce::uint8) juce::String ("<>\"/=&;0e.-9 ")[random.nextInt (13)];
                break;
            default: // a random length field
                static_cast<juce::uint32*> (blob.getData())[1] = (juce::uint32) random.nextInt();
                break;
        }

        const auto before = saveState (product);
        loadState (product, blob);

        // JUCE's parser forgives a damaged closing tag of the root; a cut before it loses content.
        const auto cutBeforeTheEnd = round % 4 == 1 && (int) blob.getSize() < goodSize - 1 - (int) strlen ("</VELOR_STATE>");
        // The size check comes first because comparing four bytes of a shorter blob would read
        // past its end. Such short blobs are covered by the cut check instead.
        const auto magicChanged = blob.getSize() >= 4 && std::memcmp (blob.getData(), good.getData(), 4) != 0;
        const auto readable = PluginState::read (blob.getData(), (int) blob.getSize(), "VELOR_STATE").isValid();
        ASSERT_FALSE (readable && (cutBeforeTheEnd || magicChanged)) << "round " << round;
        // Damage may still leave a readable state, which is then allowed to change the product;
        // just the refused blobs must change nothing.
        if (! readable)
        {
            ASSERT_EQ (saveState (product), before) << "round " << round;
        }

        for (auto* parameter : product.getParameters())
        {
            const auto value = parameter->getValue();
            ASSERT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << "round " << round;
        }

        ASSERT_TRUE (juce::isPositiveAndBelow (product.abCompare.getActiveSlot(), 2));
        // Brings in the stored slot, whose values may also come from the damaged blob and would
        // otherwise go unchecked. With slots 0 and 1, 1 - slot gives the other one.
        product.abCompare.switchTo (1 - product.abCompare.getActiveSlot());
        for (auto* parameter : product.getParameters())
            ASSERT_TRUE (std::isfinite (parameter->getValue())) << "round " << round << " after switching";
    }
}

TEST (PluginState, DeeplyNestedXmlIsRefused)
{
    // The XML is well formed, about 1.4 MB of it, so depth is what matters here: code that
    // recurses once per level could run out of stack.
    constexpr int depth = 200000;
    const auto text = "<VELOR_STATE>" + juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth) + "</VELOR_STATE>";

    TestProduct product;
    const auto before = saveState (product);
    loadState (product, blobOf (text));
    EXPECT_EQ (saveState (product), before);
}

/** A host may save the state on a thread of its own at any time, also while the user drags the
    window's corner and the editor stores its scale in that state. */
VELOR_TEST_LABELS (PluginState, TheEditorStoresItsScaleWhileAHostSavesOnItsOwnThread, "threads");
TEST (PluginState, TheEditorStoresItsScaleWhileAHostSavesOnItsOwnThread)
{
    const test::ScopedDisplay display ({ 0, 0, 3840, 2160 });
    test::TestProduct product;
    test::TestEditor editor (product);

    std::atomic<bool> done { false };
    std::atomic<int> saves { 0 };
    // The thread uses product and both atomics by reference, so it has to be joined before they go
    // out of scope.
    std::thread host ([&]
                      {
        while (! done.load())
            if (saveState (product).getSize() > 0)
                ++saves; });

    // Continues past 400 steps until 50 saves are counted, so a thread that starts late still
    // overlaps with the resizing. Sizes run from 960 x 640 to 1194 x 796 and keep the ratio of 3
    // to 2.
    for (int step = 0; step < 400 || saves.load() < 50; ++step)
        editor.setSize (960 + 6 * (step % 40), 640 + 4 * (step % 40));
    done = true;
    // With the thread finished, the save and the comparisons below see a state that no longer
    // changes.
    host.join();

    test::TestProduct restored;
    loadState (restored, saveState (product));
    EXPECT_FLOAT_EQ (restored.getUiScale(), product.getUiScale());
    // The scale follows the height, with 640 as 1.0; a height of 796 gives 1.24375.
    EXPECT_FLOAT_EQ (product.getUiScale(), (float) editor.getHeight() / 640.0f);
}
} // namespace velor
