// Finds an LV2 plug-in by its URI where LV2 hosts look for it, through lilv (LV2_PATH, else the
// user's and the system's LV2 folders), and plays a test tone through it as velor-probe plays one
// through a VST3 bundle: 50 blocks of 512 samples of 220 Hz at -6 dBFS and 48 kHz on every audio
// input, with the features JUCE's LV2 wrapper needs. Prints the bundle's folder, the latency the
// plug-in reports and the output's peak in velor-probe's words, so that the two reports compare.
// Usage: lv2-play URI

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// A URID is the URI's position in the list plus one, because LV2 keeps 0 for "no URID": the first
// URI mapped gets 1, the second 2, and asking for the first again gives 1. Entries are neither
// removed nor reordered, so a number stays valid while the map lives.
class UridMap
{
public:
    LV2_URID map (const char* uri)
    {
        const auto found = std::find (uris.begin(), uris.end(), uri);
        if (found == uris.end())
        {
            uris.emplace_back (uri);
            return (LV2_URID) uris.size();
        }
        return (LV2_URID) (found - uris.begin()) + 1;
    }

    // The C callback knows no object, so `this` travels as the opaque handle and the lambda casts
    // it back. A copy of the map would still carry the address of the first one, so hand it on by
    // pointer or reference.
    LV2_URID_Map handle { this, [] (LV2_URID_Map_Handle self, const char* uri)
                          { return static_cast<UridMap*> (self)->map (uri); } };

private:
    std::vector<std::string> uris;
};

// Owns the lilv nodes made for queries, so callers hold plain pointers and free nothing. It must
// go before its world does; main() declares it after the world, and reverse destruction keeps that
// order on early returns too.
struct Nodes
{
    explicit Nodes (LilvWorld* owner)
        : world (owner)
    {
    }

    ~Nodes()
    {
        for (auto* node : owned)
            lilv_node_free (node);
    }

    const LilvNode* uri (const char* text) { return owned.emplace_back (lilv_new_uri (world, text)); }

    LilvWorld* world;
    std::vector<LilvNode*> owned;
};

/** One port's buffer: samples for audio, one value for a control, an event sequence for atoms. */
struct PortBuffer
{
    std::vector<float> samples;
    float value = 0.0f;
    std::vector<LV2_Atom_Sequence> atoms;
    bool isOutput = false;
};

// Returns the exit code as well as printing, so that main() can leave with one statement.
int fail (const std::string& message)
{
    std::fprintf (stderr, "lv2-play: %s\n", message.c_str());
    return 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
        return fail ("usage: lv2-play URI");

    std::unique_ptr<LilvWorld, decltype (&lilv_world_free)> world (lilv_world_new(), lilv_world_free);
    lilv_world_load_all (world.get());
    Nodes nodes (world.get());

    const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world.get()), nodes.uri (argv[1]));
    if (plugin == nullptr)
        return fail (std::string ("no LV2 plug-in ") + argv[1] + " in the LV2 folders");

    char* bundle = lilv_file_uri_parse (lilv_node_as_uri (lilv_plugin_get_bundle_uri (plugin)), nullptr);
    std::printf ("Bundle      %s\n", bundle);
    lilv_free (bundle);

    UridMap urids;
    int32_t maxBlock = blockSize;
    // The plug-in receives pointers to the options and features, so maxBlock, urids and these
    // arrays stay in main()'s scope for as long as the instance lives. The zero entry ends this
    // list as the null pointer ends `features`.
    LV2_Options_Option options[] {
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (maxBlock), urids.map (LV2_ATOM__Int), &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    LV2_Feature mapFeature { LV2_URID__map, &urids.handle };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, options };
    // Carries no data: its presence promises that no run exceeds the maximum block length, which
    // the fixed runs of 512 samples keep.
    LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* features[] { &mapFeature, &optionsFeature, &boundedFeature, nullptr };

    auto* instance = lilv_plugin_instantiate (plugin, sampleRate, features);
    if (instance == nullptr)
        return fail ("the plug-in would not instantiate");

    const auto* audioPort = nodes.uri (LV2_CORE__AudioPort);
    const auto* controlPort = nodes.uri (LV2_CORE__ControlPort);
    const auto* atomPort = nodes.uri (LV2_ATOM__AtomPort);
    const auto* outputPort = nodes.uri (LV2_CORE__OutputPort);
    const auto* optional = nodes.uri (LV2_CORE__connectionOptional);
    const auto* reportsLatency = nodes.uri (LV2_CORE__reportsLatency);
    const auto sequenceType = urids.map (LV2_ATOM__Sequence);
    const auto chunkType = urids.map (LV2_ATOM__Chunk);
    // Bytes per atom port. An LV2_Atom_Sequence takes 16, so a buffer is 4096 of them, which also
    // gives it the alignment a sequence needs.
    constexpr size_t atomCapacity = 1 << 16;

    const auto portCount = lilv_plugin_get_num_ports (plugin);
    // Sized once and not grown afterwards: the plug-in and `latency` hold addresses inside the
    // elements, which a reallocation would leave dangling.
    std::vector<PortBuffer> buffers (portCount);
    std::vector<uint32_t> audioInputs, audioOutputs;
    const float* latency = nullptr;
    for (uint32_t index = 0; index < portCount; ++index)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, index);
        auto& buffer = buffers[index];
        buffer.isOutput = lilv_port_is_a (plugin, port, outputPort);
        if (lilv_port_is_a (plugin, port, audioPort))
        {
            buffer.samples.assign (blockSize, 0.0f);
            (buffer.isOutput ? audioOutputs : audioInputs).push_back (index);
            lilv_instance_connect_port (instance, index, buffer.samples.data());
        }
        else if (lilv_port_is_a (plugin, port, controlPort))
        {
            LilvNode* fallback = nullptr;
            // lilv allocates the default's node, so it is freed here rather than by `nodes`. A
            // port without a default leaves it null and starts at 0.
            lilv_port_get_range (plugin, port, &fallback, nullptr, nullptr);
            buffer.value = fallback != nullptr ? lilv_node_as_float (fallback) : 0.0f;
            lilv_node_free (fallback);
            if (buffer.isOutput && lilv_port_has_property (plugin, port, reportsLatency))
                latency = &buffer.value;
            lilv_instance_connect_port (instance, index, &buffer.value);
        }
        else if (lilv_port_is_a (plugin, port, atomPort))
        {
            buffer.atoms.resize (atomCapacity / sizeof (LV2_Atom_Sequence));
            lilv_instance_connect_port (instance, index, buffer.atoms.data());
        }
        else if (lilv_port_has_property (plugin, port, optional))
        {
            // Tested after the three known kinds, so an optional audio, control or atom port still
            // gets a real buffer. Null tells the plug-in that the port is not connected.
            lilv_instance_connect_port (instance, index, nullptr);
        }
        else
        {
            // The instance is a plain pointer, so this exit has to free it by hand; the world and
            // the nodes free themselves.
            lilv_instance_free (instance);
            return fail ("port " + std::to_string (index) + " is of a kind this host does not know");
        }
    }

    lilv_instance_activate (instance);
    float peak = 0.0f;
    double phase = 0.0;
    constexpr double step = 2.0 * std::numbers::pi * 220.0 / sampleRate;
    for (int block = 0; block < 50; ++block)
    {
        for (auto index : audioInputs)
            for (int i = 0; i < blockSize; ++i)
                buffers[index].samples[(size_t) i] = 0.5f * (float) std::sin (phase + step * i);
        // Carries the sine over to the next block. 512 samples hold about 2.35 periods, so
        // starting each block at phase zero would put a jump at its edge.
        phase += step * blockSize;

        // An empty sequence in, room for the plug-in's own events out, before every run.
        for (auto& buffer : buffers)
            if (! buffer.atoms.empty())
                buffer.atoms[0].atom = buffer.isOutput ? LV2_Atom { (uint32_t) (atomCapacity - sizeof (LV2_Atom)), chunkType }
                                                       : LV2_Atom { (uint32_t) sizeof (LV2_Atom_Sequence_Body), sequenceType };

        lilv_instance_run (instance, blockSize);
        for (auto index : audioOutputs)
            for (auto sample : buffers[index].samples)
                peak = std::max (peak, std::abs (sample));
    }
    lilv_instance_deactivate (instance);
    lilv_instance_free (instance);

    // The value lies in `buffers`, not in the plug-in, so it can still be read after the instance
    // is freed.
    if (latency != nullptr)
        std::printf ("Latency     %d samples at %.1f kHz\n", (int) *latency, sampleRate / 1000.0);
    // The tone's own peak of 0.5 would print as 20 * log10 (0.5) = -6.0. Silence has no finite
    // logarithm and prints as -100.
    std::printf ("Processing  50 blocks of a 220 Hz tone at -6 dBFS: output peak %.1f dBFS\n",
                 peak > 0.0f ? 20.0 * std::log10 (peak) : -100.0);
    return 0;
}
