#include "FuzzSupport.h"

#include "framework/presets/Favourites.h"

// A favourites file with any content: the tags read from it hold no line breaks and none is
// empty, and saving them and reading them back gives the same tags in the same order.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    velor::fuzz::startJuce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using velor::fuzz::check;

    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("favourites");
    const auto damaged = folder.getChildFile ("Damaged.txt");
    const auto copy = folder.getChildFile ("Favourites.txt");
    check (folder.createDirectory().wasOk(), "the folder can be made");
    velor::fuzz::writeFile (damaged, data, size);

    velor::Favourites read (damaged);
    read.load();
    for (const auto& tag : read.getTags())
        check (tag.isNotEmpty() && ! tag.containsAnyOf ("\r\n"), "tags are single non-empty lines");

    velor::Favourites saved (copy);
    for (const auto& tag : read.getTags())
        saved.add (tag);
    check (saved.save(), "the tags can be saved");

    velor::Favourites reread (copy);
    reread.load();
    check (reread.getTags() == saved.getTags(), "saved tags read back the same");
    return 0;
}
