/*
 * Reaches a VST3 bundle by two independent routes. One goes through JUCE's hosting: describe()
 * finds the first class, load() describes and then instantiates it, and prepareWithLatency()
 * readies the instance. The other loads the module binary directly, runs its entry function,
 * copies what the factory reports into plain strings and numbers, then exits and unloads the
 * module. On that route lifetimes nest: factory references are released before the module's exit
 * function runs, and that runs before the library is unloaded.
 */
#include "HostedPlugin.h"

#include <pluginterfaces/base/ipluginbase.h>

#if JUCE_WINDOWS
    #ifndef NOMINMAX
        #define NOMINMAX
    #endif
    #include <windows.h>
#else
    #include <dlfcn.h>
#endif

namespace velor::hosting
{
namespace
{
/** The module binary inside a bundle, where a host of this platform looks for it. */
juce::File moduleBinary (const juce::File& bundle)
{
#if JUCE_WINDOWS
    const juce::String architecture = "x86_64-win", extension = ".vst3";
#elif defined(__x86_64__)
    const juce::String architecture = "x86_64-linux", extension = ".so";
#elif defined(__aarch64__)
    const juce::String architecture = "aarch64-linux", extension = ".so";
#else
    const juce::String architecture = "unknown-linux", extension = ".so";
#endif
    // For a bundle named Demo.vst3 on 64-bit x86 Linux this gives
    // Demo.vst3/Contents/x86_64-linux/Demo.so. The path is only built here; whether the file
    // exists shows when it is loaded.
    return bundle.getChildFile ("Contents").getChildFile (architecture).getChildFile (bundle.getFileNameWithoutExtension() + extension);
}

/** A module binary loaded and entered as a host does; left and unloaded again on destruction. */
class EnteredModule
{
public:
    explicit EnteredModule (const juce::File& binary)
    {
#if JUCE_WINDOWS
        handle = LoadLibraryW (binary.getFullPathName().toWideCharPointer());
        const auto entry = reinterpret_cast<bool (*)()> (symbol ("InitDll"));
        // InitDll is optional, so a null entry counts as success; the handle is tested first
        // because symbol() also returns null for a library that failed to load.
        entered = handle != nullptr && (entry == nullptr || entry());
#else
        handle = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        const auto entry = reinterpret_cast<bool (*) (void*)> (symbol ("ModuleEntry"));
        // Here the entry function is required and receives the library handle. A failed dlopen
        // needs no test of its own, since symbol() then yields null.
        entered = entry != nullptr && entry (handle);
#endif
    }

    ~EnteredModule()
    {
#if JUCE_WINDOWS
        // Exit pairs with a successful entry only, and must be called while the library is still
        // mapped, because the function lives in it.
        if (const auto exit = reinterpret_cast<bool (*)()> (symbol ("ExitDll")); entered && exit != nullptr)
            exit();
        if (handle != nullptr)
            FreeLibrary (handle);
#else
        if (const auto exit = reinterpret_cast<bool (*)()> (symbol ("ModuleExit")); entered && exit != nullptr)
            exit();
        if (handle != nullptr)
            dlclose (handle);
#endif
    }

    /** The module's factory, or nullptr when it could not be loaded or entered. */
    Steinberg::IPluginFactory* factory() const
    {
        using FactoryFunction = Steinberg::IPluginFactory* (*) ();
        // The caller releases the pointer it gets while this object is still alive.
        const auto getFactory = reinterpret_cast<FactoryFunction> (symbol ("GetPluginFactory"));
        return entered && getFactory != nullptr ? getFactory() : nullptr;
    }

private:
    void* symbol (const char* name) const
    {
        // On Linux a null handle would make dlsym search the global scope of the process and
        // perhaps return another library's function.
        if (handle == nullptr)
            return nullptr;
#if JUCE_WINDOWS
        return reinterpret_cast<void*> (GetProcAddress (handle, name));
#else
        return dlsym (handle, name);
#endif
    }

#if JUCE_WINDOWS
    HMODULE handle = nullptr;
#else
    void* handle = nullptr;
#endif
    bool entered = false;

    JUCE_DECLARE_NON_COPYABLE (EnteredModule)
};
} // namespace

std::optional<juce::PluginDescription> HostedPlugin::describe (const juce::File& bundle)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    // JUCE's Windows hosting takes the module binary itself and finds nothing in a bundle folder.
#if JUCE_WINDOWS
    const auto module = bundle.isDirectory() ? moduleBinary (bundle) : bundle;
#else
    const auto& module = bundle;
#endif
    format.findAllTypesForFile (types, module.getFullPathName());

    if (types.isEmpty())
        return std::nullopt;

    // Copied out, because the array deletes its descriptions on return.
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
        if (pass > 0)
            processor.releaseResources();
        // Rate and block size are stored first because getSampleRate() and getBlockSize() return
        // the stored values, not the arguments of prepareToPlay().
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }
}

namespace
{
juce::String fromAscii (const char* text, size_t capacity)
{
    // The fixed-size factory fields may be filled to the last byte without a terminator, so the
    // length stops at the capacity: 64 non-zero bytes in a 64-byte field read as 64 bytes.
    return juce::String::fromUTF8 (text, (int) strnlen (text, capacity));
}
} // namespace

std::optional<Vst3FactoryInfo> Vst3FactoryInfo::read (const juce::File& bundle)
{
    using namespace Steinberg;

    const EnteredModule module (moduleBinary (bundle));
    auto* factory = module.factory();
    if (factory == nullptr)
        return std::nullopt;

    Vst3FactoryInfo info;
    PFactoryInfo factoryInfo {};
    factory->getFactoryInfo (&factoryInfo);
    info.vendor = fromAscii (factoryInfo.vendor, sizeof (factoryInfo.vendor));
    info.url = fromAscii (factoryInfo.url, sizeof (factoryInfo.url));
    info.email = fromAscii (factoryInfo.email, sizeof (factoryInfo.email));
    info.flags = factoryInfo.flags;

    IPluginFactory2* factory2 = nullptr;
    // A factory without the second interface leaves this null, and its classes then keep only the
    // basic fields.
    factory->queryInterface (IPluginFactory2::iid, reinterpret_cast<void**> (&factory2));

    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        ClassInfo classInfo;
        PClassInfo basic {};
        factory->getClassInfo (i, &basic);
        classInfo.category = fromAscii (basic.category, sizeof (basic.category));
        classInfo.name = fromAscii (basic.name, sizeof (basic.name));
        classInfo.cardinality = basic.cardinality;
        // Group size 0 leaves out spaces: the 16 bytes become 32 hex digits in memory order.
        classInfo.classId = juce::String::toHexString (basic.cid, (int) sizeof (basic.cid), 0);

        PClassInfo2 extended {};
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

    if (factory2 != nullptr)
        factory2->release();
    factory->release();
    return info;
}
} // namespace velor::hosting
