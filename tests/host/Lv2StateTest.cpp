/*
 * Loads the LV2 binary with dlopen and checks that damaged state text does not stop a valid state
 * from being restored exactly. The host class builds the features, creates an instance and fetches
 * its state interface; a failure on the way leaves isReady false. save and restore pass the host
 * as the callback handle, and the static store and retrieve functions use it to reach the two
 * maps. The URI table gives keys the same numbers throughout, so saved maps can be compared
 * directly.
 */
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <map>
#include <string>

namespace velor::hosting
{
namespace
{
/** Just enough of an LV2 host to save and restore a plug-in's state: the features JUCE's LV2
        wrapper insists on, and the store and retrieve callbacks. */
class Lv2StateHost
{
public:
    explicit Lv2StateHost (const juce::File& bundle)
    {
        // Searches the top level of the bundle and uses the first library found.
        const auto binary = bundle.findChildFiles (juce::File::findFiles, false, "*.so");
        if (binary.isEmpty())
            return;

        library = dlopen (binary.getFirst().getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;

        const auto entry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (library, "lv2_descriptor"));
        descriptor = entry != nullptr ? entry (0) : nullptr;
        if (descriptor == nullptr)
            return;

        blockLength = 512;
        // The option holds the address of blockLength, a member, so the value outlives the
        // constructor. The zeroed entry after it ends the list.
        options[0] = { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (blockLength), map (LV2_ATOM__Int), &blockLength };
        options[1] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };

        const LV2_Feature* features[] { &mapFeature, &boundedFeature, &optionsFeature, nullptr };
        // LV2 requires the bundle path to end with a separator.
        const auto bundlePath = bundle.getFullPathName() + "/";
        instance = descriptor->instantiate (descriptor, 48000.0, bundlePath.toRawUTF8(), features);
        if (instance != nullptr && descriptor->extension_data != nullptr)
            stateInterface = static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface));
    }

    ~Lv2StateHost()
    {
        // The instance goes first, because its cleanup code lives in the library that dlclose
        // unloads.
        if (instance != nullptr)
            descriptor->cleanup (instance);
        if (library != nullptr)
            dlclose (library);
    }

    bool isReady() const { return stateInterface != nullptr; }

    /** The state as the plug-in saves it: each key with its text. */
    std::map<LV2_URID, std::string> save()
    {
        stored.clear();
        stateInterface->save (instance, store, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
        return stored;
    }

    LV2_State_Status restore (const std::map<LV2_URID, std::string>& state)
    {
        // Copied into a member because retrieve hands out pointers into this map.
        toRetrieve = state;
        return stateInterface->restore (instance, retrieve, this, 0, nullptr);
    }

private:
    LV2_URID map (const char* uri)
    {
        // An id is the position plus one, since LV2 reserves 0 for no id. The first URI gets 1,
        // and a repeated one gets its old number back.
        const auto found = std::find (uris.begin(), uris.end(), uri);
        if (found != uris.end())
            return (LV2_URID) (found - uris.begin()) + 1;
        uris.emplace_back (uri);
        return (LV2_URID) uris.size();
    }

    static LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri)
    {
        return static_cast<Lv2StateHost*> (handle)->map (uri);
    }

    static LV2_State_Status store (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t)
    {
        auto& host = *static_cast<Lv2StateHost*> (handle);
        if (type != host.map (LV2_ATOM__String))
            return LV2_STATE_ERR_BAD_TYPE;
        host.stored[key] = std::string (static_cast<const char*> (value), size);
        return LV2_STATE_SUCCESS;
    }

    static const void* retrieve (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
    {
        auto& host = *static_cast<Lv2StateHost*> (handle);
        const auto found = host.toRetrieve.find (key);
        if (found == host.toRetrieve.end())
            return nullptr;
        *size = found->second.size() + 1;
        *type = host.map (LV2_ATOM__String);
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        // Valid until the next restore replaces the map. The reported size counts the terminating
        // null that c_str provides.
        return found->second.c_str();
    }

    std::vector<std::string> uris;
    // These members point at one another and at this object, so a copied or moved host would keep
    // pointers into the old one.
    LV2_URID_Map uridMap { this, mapUri };
    LV2_Feature mapFeature { LV2_URID__map, &uridMap };
    LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    int32_t blockLength = 0;
    LV2_Options_Option options[2] {};
    LV2_Feature optionsFeature { LV2_OPTIONS__options, options };

    void* library = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle instance = nullptr;
    const LV2_State_Interface* stateInterface = nullptr;
    std::map<LV2_URID, std::string> stored, toRetrieve;
};
} // namespace

TEST (Lv2State, DamagedStateTextsChangeNothing)
{
    Lv2StateHost host (juce::File { VELOR_LV2_BUNDLE });
    ASSERT_TRUE (host.isReady());

    const auto valid = host.save();
    ASSERT_EQ (valid.size(), 1u);
    const auto key = valid.begin()->first;
    const auto text = valid.begin()->second;
    // Shows that the undamaged text restores before any damage is tried.
    ASSERT_EQ (host.restore (valid), LV2_STATE_SUCCESS);

    // The text begins with the byte count it decodes to; these lie about it.
    const auto payload = text.substr (text.find ('.'));
    // The payload starts at the dot, so each prefix becomes a false count: negative, too big for
    // 32 bits, or 2147483647 with just two characters behind it. The rest have no count, no dot or
    // no data.
    std::vector<std::string> damaged { "-5" + payload, "99999999999" + payload, "4294967295" + payload, "2147483647.AB", payload, "", "7", std::string (64, '.') };
    juce::Random random (5);
    for (int i = 0; i < 100; ++i)
    {
        auto copy = text;
        // Picks a printable character from 33 to 126, which may happen to equal the one it
        // replaces.
        copy[(size_t) random.nextInt ((int) copy.size())] = (char) (33 + random.nextInt (94));
        damaged.push_back (copy);
        damaged.push_back (text.substr (0, (size_t) random.nextInt ((int) text.size())));
    }

    for (const auto& state : damaged)
    {
        // The status is ignored, since some altered texts may still decode. What counts is that
        // the valid state then restores and saves back identically.
        host.restore ({ { key, state } });
        ASSERT_EQ (host.restore (valid), LV2_STATE_SUCCESS) << state;
        ASSERT_EQ (host.save(), valid) << state;
    }
}
} // namespace velor::hosting
