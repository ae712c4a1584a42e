#include "PresetFile.h"

#include "TextFile.h"
#include "framework/processor/BoundedXml.h"
#include "framework/processor/Snapshot.h"

namespace velor
{
namespace
{
// A preset of this product is a few kilobytes; anything near this size is not one.
constexpr juce::int64 maximumFileSize = 1 << 20;
} // namespace

juce::String PresetFile::legalName (const juce::String& name)
{
    // Removing characters or shortening can leave a space at an end; trimmed again, the result is
    // its own legal form, which is what a preset file may be named.
    return juce::File::createLegalFileName (name.trim()).trim();
}

juce::File PresetFile::inFolder (const juce::File& folder, const juce::String& legalPresetName)
{
    if (legalPresetName.isEmpty() || legalPresetName != legalName (legalPresetName))
        return {};

    // Built from the full path rather than with getChildFile, which would read a leading "~" or
    // "." of the name as a path of its own.
    const juce::File file (folder.getFullPathName() + juce::File::getSeparatorString() + legalPresetName + extension);
    return file.getParentDirectory() == folder ? file : juce::File();
}

juce::ValueTree PresetFile::create (juce::AudioProcessorValueTreeState& parameters,
                                    const juce::String& pluginName,
                                    const juce::String& description)
{
    auto tree = captureSnapshot (parameters);
    tree.setProperty ("plugin", pluginName, nullptr);
    tree.setProperty ("formatVersion", formatVersion, nullptr);
    if (description.isNotEmpty())
        tree.setProperty ("description", description, nullptr);
    tree.setProperty ("savedBy", JucePlugin_VersionString, nullptr);
    return tree;
}

juce::ValueTree PresetFile::read (const juce::File& file)
{
    const auto text = TextFile::read (file, maximumFileSize);
    if (! text.has_value())
        return {};

    if (const auto xml = BoundedXml::parse (*text))
        return juce::ValueTree::fromXml (*xml);

    return {};
}

bool PresetFile::write (const juce::File& file, const juce::ValueTree& tree)
{
    return file != juce::File() && TextFile::replace (file, tree.toXmlString());
}
} // namespace velor
