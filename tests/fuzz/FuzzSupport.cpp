#include "FuzzSupport.h"

#include "support/UserFolders.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace velor::fuzz
{
namespace
{
std::filesystem::path temporaryHome;
// Kept for the life of the process: libFuzzer ends it with exit() from inside its loop.
juce::ScopedJuceInitialiser_GUI* juceRuntime = nullptr;

void removeTemporaryHome()
{
    std::error_code ignored;
    std::filesystem::remove_all (temporaryHome, ignored);
}
} // namespace

void startJuce()
{
    temporaryHome = test::UserFolders::redirect();
    if (temporaryHome.empty() || ! test::UserFolders::areRedirected())
        fail ("could not move the user folders to a temporary directory");

    std::atexit (removeTemporaryHome);

    juceRuntime = new juce::ScopedJuceInitialiser_GUI();
}

void writeFile (const juce::File& file, const std::uint8_t* data, std::size_t size)
{
    // Not File::replaceWithData, which deletes the file when there are no bytes to write.
    std::ofstream out (file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
    out.write (reinterpret_cast<const char*> (data), (std::streamsize) size);
    out.close();
    check (! out.fail(), "the input can be written to a file");
}

void fail (const char* what)
{
    std::fprintf (stderr, "property broken: %s\n", what);
    std::fflush (stderr);
    std::abort();
}
} // namespace velor::fuzz
