/*
 * Feeds damaged state texts to an LV2 plug-in and checks that its valid state still restores and
 * saves back identically after each one. A small host class stands between the test and the
 * plug-in's state interface: the plug-in calls back into it to store or retrieve values, which it
 * keeps in maps by key.
 */
#include "host/Lv2TestHost.h"

#include <gtest/gtest.h>

#include <lv2/state/state.h>

#include <map>
#include <string>

namespace velor::hosting
{
namespace
{
/** Saves and restores the loaded plug-in's state through its state interface. */
class Lv2StateHost
{
public:
    // stateInterface stays null when the plug-in fails to load or offers no state extension.
    // save() and restore() use it unchecked, so isReady() must be tested first.
    explicit Lv2StateHost (const juce::File& bundle)
        : plugin (bundle)
    {
        if (plugin.isLoaded())
            stateInterface = static_cast<const LV2_State_Interface*> (plugin.extensionData (LV2_STATE__interface));
    }

    bool isReady() const { return stateInterface != nullptr; }

    /** The state as the plug-in saves it: each key with its text. */
    std::map<LV2_URID, std::string> save()
    {
        stored.clear();
        stateInterface->save (plugin.instance, store, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
        return stored;
    }

    LV2_State_Status restore (const std::map<LV2_URID, std::string>& state)
    {
        // The callback reaches the state only through the handle, so it is copied into a member.
        // That also keeps the text pointers handed out by retrieve valid until the next restore.
        toRetrieve = state;
        return stateInterface->restore (plugin.instance, retrieve, this, 0, nullptr);
    }

private:
    LV2_URID map (const char* uri) { return plugin.map (uri); }

    static LV2_State_Status store (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t)
    {
        auto& host = *static_cast<Lv2StateHost*> (handle);
        if (type != host.map (LV2_ATOM__String))
            return LV2_STATE_ERR_BAD_TYPE;
        host.stored[key] = std::string (static_cast<const char*> (value), size);
        return LV2_STATE_SUCCESS;
    }

    // Returns null for a key the state lacks; otherwise the reported size counts the terminating
    // null.
    static const void* retrieve (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
    {
        auto& host = *static_cast<Lv2StateHost*> (handle);
        const auto found = host.toRetrieve.find (key);
        if (found == host.toRetrieve.end())
            return nullptr;
        *size = found->second.size() + 1;
        *type = host.map (LV2_ATOM__String);
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return found->second.c_str();
    }

    test::Lv2TestHost plugin;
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
    ASSERT_EQ (host.restore (valid), LV2_STATE_SUCCESS);

    // The text begins with the byte count it decodes to; these lie about it.
    const auto payload = text.substr (text.find ('.'));
    // Covers negative and oversized counts, a missing count, empty text, a count with no dot, and
    // dots alone.
    std::vector<std::string> damaged { "-5" + payload, "99999999999" + payload, "4294967295" + payload, "2147483647.AB", payload, "", "7", std::string (64, '.') };
    juce::Random random (5);
    for (int i = 0; i < 100; ++i)
    {
        auto copy = text;
        // Writes a printable character from 33 to 126, which may happen to equal the one it
        // replaces.
        copy[(size_t) random.nextInt ((int) copy.size())] = (char) (33 + random.nextInt (94));
        damaged.push_back (copy);
        damaged.push_back (text.substr (0, (size_t) random.nextInt ((int) text.size())));
    }

    for (const auto& state : damaged)
    {
        // The status is ignored, as a damaged text may be refused or accepted; the checks come
        // after the valid state is restored over it.
        host.restore ({ { key, state } });
        ASSERT_EQ (host.restore (valid), LV2_STATE_SUCCESS) << state;
        ASSERT_EQ (host.save(), valid) << state;
    }
}
} // namespace velor::hosting
