/*
 * Examines a VST3 bundle by two separate routes. HostedPlugin goes through JUCE's hosting: load()
 * scans the bundle with describe() and instantiates the description it gets, and
 * prepareWithLatency() then brings a processor into its playing state. Vst3FactoryInfo::read()
 * goes around JUCE: it opens the module's shared library itself, walks the factory and copies what
 * it finds into JUCE strings, so the result no longer depends on the library once that is closed.
 */
#include "HostedPlugin.h"

#include <dlfcn.h>
#include <pluginterfaces/base/ipluginbase.h>

namespace velor::hosting
{
std::optional<juce::PluginDescription> HostedPlugin::describe (const juce::File& bundle)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());

    if (types.isEmpty())
        return std::nullopt;

    // The array owns the descriptions and deletes them on return, so the first is handed out as a
    // copy. Further classes in the bundle are ignored.
    return *types.getFirst();
}

std::unique_ptr<juce::AudioPluginInstance> HostedPlugin::load (const juce::File& bundle,
                                                               double sampleRate,
                                                               int blockSize,
                                                               juce::String& error)
{
    const auto description = describe (bundle);
    if (! description)
    {
        error = "no VST3 class found in " + bundle.getFullPathName();
        return nullptr;
    }

    juce::VST3PluginFormat format;
    return format.createInstanceFromDescription (*description, sampleRate, blockSize, error);
}

void HostedPlugin::prepareWithLatency (juce::AudioProcessor& processor, double sampleRate, int blockSize)
{
    for (int pass = 0; pass < 2; ++pass)
    {
        // Only the second pass has something to release. The loop ends on a prepare, so the caller
        // receives a processor that is ready to play and still owes it a releaseResources().
        if (pass > 0)
            processor.releaseResources();
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }
}

namespace
{
juce::String fromAscii (const char* text, size_t capacity)
{
    // The factory's text fields are arrays of fixed size. strnlen stops at the capacity, so a
    // field filled to its last byte without a terminator is not read past its end.
    return juce::String::fromUTF8 (text, (int) strnlen (text, capacity));
}

juce::File moduleBinary (const juce::File& bundle)
{
#if defined(__x86_64__)
    const juce::String architecture = "x86_64-linux";
#elif defined(__aarch64__)
    const juce::String architecture = "aarch64-linux";
#else
    const juce::String architecture = "unknown-linux";
#endif
    // A bundle "Name.vst3" maps to Contents/x86_64-linux/Name.so on a 64-bit Intel build. The
    // folder follows the architecture this tool was compiled for, since a process can only open
    // libraries of its own kind.
    return bundle.getChildFile ("Contents").getChildFile (architecture).getChildFile (bundle.getFileNameWithoutExtension() + ".so");
}
} // namespace

std::optional<Vst3FactoryInfo> Vst3FactoryInfo::read (const juce::File& bundle)
{
    using namespace Steinberg;

    // RTLD_NOW resolves the module's symbols at once, so an unresolved one shows up here as a null
    // handle and not in the middle of a later call. RTLD_LOCAL keeps its symbols from being used
    // by libraries loaded afterwards.
    auto* handle = dlopen (moduleBinary (bundle).getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return std::nullopt;

    using EntryFunction = bool (*) (void*);
    using ExitFunction = bool (*)();
    using FactoryFunction = IPluginFactory* (*) ();

    auto entry = reinterpret_cast<EntryFunction> (dlsym (handle, "ModuleEntry"));
    auto exit = reinterpret_cast<ExitFunction> (dlsym (handle, "ModuleExit"));
    auto getFactory = reinterpret_cast<FactoryFunction> (dlsym (handle, "GetPluginFactory"));

    std::optional<Vst3FactoryInfo> result;

    // The entry call stands last in the condition, so it runs only when the matching exit function
    // is known to exist. If anything here fails, `result` stays empty and the library is still
    // closed below.
    if (entry != nullptr && exit != nullptr && getFactory != nullptr && entry (handle))
    {
        if (auto* factory = getFactory())
        {
            Vst3FactoryInfo info;
            PFactoryInfo factoryInfo {};
            factory->getFactoryInfo (&factoryInfo);
            info.vendor = fromAscii (factoryInfo.vendor, sizeof (factoryInfo.vendor));
            info.url = fromAscii (factoryInfo.url, sizeof (factoryInfo.url));
            info.email = fromAscii (factoryInfo.email, sizeof (factoryInfo.email));
            info.flags = factoryInfo.flags;

            IPluginFactory2* factory2 = nullptr;
            // The pointer stays null when the factory lacks the extended interface. When it is
            // there, the query adds a reference that needs its own release().
            factory->queryInterface (IPluginFactory2::iid, reinterpret_cast<void**> (&factory2));

            for (int32 i = 0; i < factory->countClasses(); ++i)
            {
                ClassInfo classInfo;
                PClassInfo basic {};
                factory->getClassInfo (i, &basic);
                classInfo.category = fromAscii (basic.category, sizeof (basic.category));
                classInfo.name = fromAscii (basic.name, sizeof (basic.name));
                classInfo.cardinality = basic.cardinality;
                // A group size of 0 leaves out the spaces: the 16 bytes of the id become 32 hex
                // digits in a row.
                classInfo.classId = juce::String::toHexString (basic.cid, (int) sizeof (basic.cid), 0);

                PClassInfo2 extended {};
                // Without extended information the class keeps its defaults: empty vendor,
                // version, SDK version and subcategories, and flags of 0.
                if (factory2 != nullptr && factory2->getClassInfo2 (i, &extended) == kResultOk)
                {
                    classInfo.vendor = fromAscii (extended.vendor, sizeof (extended.vendor));
                    classInfo.version = fromAscii (extended.version, sizeof (extended.version));
                    classInfo.sdkVersion = fromAscii (extended.sdkVersion, sizeof (extended.sdkVersion));
                    classInfo.subCategories = fromAscii (extended.subCategories, sizeof (extended.subCategories));
                    classInfo.classFlags = extended.classFlags;
                }

                info.classes.push_back (classInfo);
            }

            // Both references go back before exit(), while the module is still initialised; after
            // dlclose() the code behind release() would be gone.
            if (factory2 != nullptr)
                factory2->release();
            factory->release();
            result = std::move (info);
        }

        exit();
    }

    dlclose (handle);
    return result;
}
} // namespace velor::hosting
