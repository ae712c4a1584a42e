/*
 * Checks how typed settings and preset names become parameter values and how those values are
 * carried to another processor. A ParameterSettings works on a reference processor: applyPreset
 * and set change it, describeChanges lists what differs from the defaults, and applyTo copies the
 * result elsewhere. Tests that save presets share the maker folder on disk, so they clear it
 * before they start and again when they finish. The last test covers the suggestions offered for
 * mistyped names.
 */
#include "ParameterSettings.h"
#include "NameSuggestions.h"
#include "product/engine/FervoProcessor.h"
#include "support/TestProduct.h"
#include "support/UserFolders.h"

#include <gtest/gtest.h>

namespace velor::test
{
namespace
{
// `id` must name a parameter of the processor, because the pointer found is dereferenced.
juce::String textOf (juce::AudioProcessor& processor, const juce::String& id)
{
    return render::ParameterSettings::findParameter (processor, id)->getCurrentValueAsText();
}
} // namespace

TEST (ParameterSettings, ReadsValuesAsThePluginReadsTypedText)
{
    // The cases cover spaces and a unit around the number, a value over the range held at its end
    // (99 becomes +36.0 dB), choices in another letter case, "k" for thousands, and a switch given
    // as a word or a digit.
    const struct
    {
        const char* id;
        const char* typed;
        const char* expected;
    } cases[] {
        { "drive", "18", "+18.0 dB" },
        { "drive", " 12.5 dB ", "+12.5 dB" },
        { "drive", "99", "+36.0 dB" },
        { "output", "-6", "-6.0 dB" },
        { "tone", "-50%", "-50%" },
        { "mix", ",5", "0%" },
        { "style", "clip", "Clip" },
        { "style3", "FOLD", "Fold" },
        { "oversampling", "8x", "8x" },
        { "xover1", "2.5k", "2.50 kHz" },
        { "xover4", "12000", "12.0 kHz" },
        { "bands", "3", "3" },
        { "autoGain", "off", "Off" },
        { "solo2", "1", "On" },
    };

    for (const auto& c : cases)
    {
        // A new processor per case keeps one setting from colouring the next.
        fervo::FervoProcessor processor;
        render::ParameterSettings settings (processor);
        const auto result = settings.set (c.id, c.typed);
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        EXPECT_EQ (textOf (processor, c.id), c.expected) << c.id << "=" << c.typed;
    }
}

TEST (ParameterSettings, PresetThenSettingsStartFromTheDefaultsAndReachAnotherProcessorWhole)
{
    UserFolders::clearMakerFolder();
    {
        // A user's default preset must not colour renders.
        fervo::FervoProcessor first;
        // Any value off the default would do; 1.0 is the top of the normalised range.
        first.parameters.getParameter ("sag4")->setValueNotifyingHost (1.0f);
        ASSERT_TRUE (first.presetManager.saveAsDefault());
    }

    fervo::FervoProcessor reference;
    render::ParameterSettings settings (reference);
    ASSERT_TRUE (settings.applyPreset ("Drum Bus Split").wasOk());
    // Set after the preset, so that it applies on top of the preset's values.
    ASSERT_TRUE (settings.set ("drive", "18").wasOk());

    // Only changed parameters are listed. The saved user default would show up here as an entry
    // for sag4 if the settings had started from it.
    EXPECT_EQ (settings.describeChanges(),
               juce::StringArray ({ "drive=+18.0 dB", "style=Tape", "bands=3", "xover1=120 Hz", "xover2=2.50 kHz", "drive2=+12.0 dB", "style2=Clip", "tone2=5%", "mix2=60%", "drive3=+6.0 dB", "mix3=40%" }));

    fervo::FervoProcessor other;
    ASSERT_TRUE (settings.applyTo (other).wasOk());
    // Both processors are of the same class, so a parameter has the same index in each. The values
    // compared are normalised ones.
    for (auto* parameter : reference.getParameters())
        EXPECT_EQ (other.getParameters()[parameter->getParameterIndex()]->getValue(), parameter->getValue()) << parameter->getName (32);

    UserFolders::clearMakerFolder();
}

TEST (ParameterSettings, FindsUserPresetsIgnoringCaseWhenTheNameIsUnique)
{
    UserFolders::clearMakerFolder();
    {
        fervo::FervoProcessor author;
        // Half of the normalised range is 18 dB on a drive that runs from 0 to 36 dB, hence the
        // text expected below.
        author.parameters.getParameter ("drive")->setValueNotifyingHost (0.5f);
        ASSERT_TRUE (author.presetManager.savePreset ("Night Crunch", {}));
    }

    fervo::FervoProcessor reference;
    render::ParameterSettings settings (reference);
    ASSERT_TRUE (settings.applyPreset ("night crunch").wasOk());
    EXPECT_EQ (textOf (reference, "drive"), "+18.0 dB");

    const auto unknown = settings.applyPreset ("Night Crunchy");
    EXPECT_TRUE (unknown.getErrorMessage().startsWith ("unknown preset \"Night Crunchy\"; did you mean \"Night Crunch\"?"))
        << unknown.getErrorMessage();
    UserFolders::clearMakerFolder();
}

TEST (ParameterSettings, RefusesAProcessorWithoutAParameterTheSettingsChange)
{
    fervo::FervoProcessor reference;
    render::ParameterSettings settings (reference);
    ASSERT_TRUE (settings.set ("drive", "18").wasOk());

    // The test product knows "drive" but no crossover: untouched crossovers do not matter.
    TestProduct product;
    ASSERT_TRUE (settings.applyTo (product).wasOk());
    // The value arrives in decibels, not as the normalised 0.5.
    EXPECT_EQ (product.valueOf ("drive"), 18.0f);

    // The drive change is still held. The added crossover is now a changed value that the product
    // has no parameter for, so the same call has to fail.
    ASSERT_TRUE (settings.set ("xover1", "1k").wasOk());
    const auto result = settings.applyTo (product);
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().endsWith ("has no parameter \"xover1\"")) << result.getErrorMessage();
}

TEST (NameSuggestions, OffersCloseNamesFirstAndNothingFarOff)
{
    const juce::StringArray ids { "drive", "style", "mix", "drive2", "mix2", "xover1", "xover2", "oversampling" };
    // The comparison takes in the order of the names as well as the names themselves. "drvie" has
    // two letters swapped, "Drive22" also differs in case, and "quality" is like none of the ids,
    // so its list is empty.
    const struct
    {
        const char* typed;
        juce::StringArray expected;
    } cases[] {
        { "drvie", { "drive" } },
        { "Drive22", { "drive", "drive2" } },
        { "xover", { "xover1", "xover2" } },
        { "quality", {} },
        { "oversample", { "oversampling" } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (render::NameSuggestions::nearest (c.typed, ids), c.expected) << c.typed;
}
} // namespace velor::test
