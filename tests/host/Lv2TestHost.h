/*
 * Finds a bundle's shared library, takes its first LV2 descriptor and instantiates it at 48 kHz
 * with a URID map, a bounded block length and an options list. The constructor gives up at the
 * first step that fails and leaves the remaining pointers null, so a caller checks isLoaded()
 * before using the instance. Features hold pointers into the object itself, which therefore has to
 * stay in place for as long as the plug-in runs.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <dlfcn.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <string>
#include <vector>

namespace velor::test
{
/** Just enough of an LV2 host to load the built bundle's plug-in: its library, the features JUCE's
    LV2 wrapper insists on and a URID map that the rest of a test host shares. */
class Lv2TestHost
{
public:
    explicit Lv2TestHost (const juce::File& bundle)
    {
        const auto binary = bundle.findChildFiles (juce::File::findFiles, false, "*.so");
        if (binary.isEmpty())
            return;

        library = dlopen (binary.getFirst().getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;

        const auto entry = reinterpret_cast<LV2_Descriptor_Function> (symbol ("lv2_descriptor"));
        descriptor = entry != nullptr ? entry (0) : nullptr;
        if (descriptor == nullptr)
            return;

        blockLength = 512;
        // The option carries a pointer to the blockLength member, so that field is set first and
        // lives as long as the instance. The zeroed entry after it ends the list.
        options[0] = { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (blockLength), map (LV2_ATOM__Int), &blockLength };
        options[1] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };

        const LV2_Feature* features[] { &mapFeature, &boundedFeature, &optionsFeature, nullptr };
        bundlePath = bundle.getFullPathName() + "/";
        instance = descriptor->instantiate (descriptor, 48000.0, bundlePath.toRawUTF8(), features);
    }

    ~Lv2TestHost()
    {
        // Cleanup comes before dlclose because the descriptor and its functions live inside the
        // library.
        if (instance != nullptr)
            descriptor->cleanup (instance);
        if (library != nullptr)
            dlclose (library);
    }

    bool isLoaded() const { return instance != nullptr; }

    void* symbol (const char* name) const { return library != nullptr ? dlsym (library, name) : nullptr; }

    const void* extensionData (const char* uri) const
    {
        return descriptor != nullptr && descriptor->extension_data != nullptr ? descriptor->extension_data (uri) : nullptr;
    }

    // Ids are positions in uris plus one, since LV2 reserves 0 for "no id". The first URI gets 1,
    // the second 2, and asking for the first again returns 1. Entries are never removed, so an id
    // stays valid for the host's lifetime.
    LV2_URID map (const char* uri)
    {
        const auto found = std::find (uris.begin(), uris.end(), uri);
        if (found != uris.end())
            return (LV2_URID) (found - uris.begin()) + 1;
        uris.emplace_back (uri);
        return (LV2_URID) uris.size();
    }

    LV2_Handle instance = nullptr;
    juce::String bundlePath;
    LV2_Feature mapFeature { LV2_URID__map, &uridMap };

private:
    static LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri)
    {
        return static_cast<Lv2TestHost*> (handle)->map (uri);
    }

    std::vector<std::string> uris;
    LV2_URID_Map uridMap { this, mapUri };
    LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    int32_t blockLength = 0;
    LV2_Options_Option options[2] {};
    LV2_Feature optionsFeature { LV2_OPTIONS__options, options };

    void* library = nullptr;
    const LV2_Descriptor* descriptor = nullptr;

    JUCE_DECLARE_NON_COPYABLE (Lv2TestHost)
};
} // namespace velor::test
