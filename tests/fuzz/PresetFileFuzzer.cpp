/*
 * Turns each fuzz input into a preset file on disk, then takes it through rescanning, lookup and
 * loading. One processor is made at start-up and kept for the whole run, so each input meets the
 * parameter values the previous one left behind. Values are therefore compared with a snapshot
 * taken just before the load, not with the defaults.
 */
#include "FuzzSupport.h"

#include "framework/presets/PresetFile.h"
#include "product/engine/FervoProcessor.h"

#include <cmath>
#include <memory>
#include <vector>

// A user preset file with any content, loaded from the library as the browser loads it. A file
// that cannot be read changes nothing; any other keeps every parameter in range and leaves the
// host's bypass alone.
namespace
{
std::unique_ptr<fervo::FervoProcessor> processor;

std::vector<float> valuesOf (juce::AudioProcessor& p)
{
    std::vector<float> values;
    for (auto* parameter : p.getParameters())
        values.push_back (parameter->getValue());
    return values;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    velor::fuzz::startJuce();
    processor = std::make_unique<fervo::FervoProcessor>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using velor::fuzz::check;

    auto& presets = processor->presetManager;
    const auto file = presets.getPresetsFolder().getChildFile (juce::String ("Fuzzed") + velor::PresetFile::extension);
    check (file.getParentDirectory().createDirectory().wasOk(), "the presets folder can be made");
    velor::fuzz::writeFile (file, data, size);

    presets.rescan();
    int index = -1;
    // The list also holds factory presets, so a match needs both the name and a user entry. An
    // index of -1 means rescan did not pick the file up.
    for (int i = 0; i < presets.getNumPresets(); ++i)
        if (! presets.getPresetEntry (i).isFactory && presets.getPresetEntry (i).name == "Fuzzed")
            index = i;
    check (index >= 0, "the preset file is listed");

    auto* bypass = processor->getBypassParameter();
    const auto bypassBefore = bypass->getValue();
    const auto before = valuesOf (*processor);
    // Parsed separately before loading, so the check below knows which outcome to expect.
    const auto readable = velor::PresetFile::read (file).isValid();
    presets.loadPreset (index);

    if (! readable)
        check (valuesOf (*processor) == before, "a preset that cannot be read changes nothing");

    for (auto* parameter : processor->getParameters())
    {
        const auto value = parameter->getValue();
        check (std::isfinite (value) && value >= 0.0f && value <= 1.0f, "every parameter stays in range");
    }
    check (bypass->getValue() == bypassBefore, "a preset leaves the host's bypass alone");

    // The results are dropped; both calls just have to cope with whatever was loaded.
    presets.isEdited();
    presets.buildBrowserRows ({});
    return 0;
}
