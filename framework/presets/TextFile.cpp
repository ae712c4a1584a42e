#include "TextFile.h"

namespace velor
{
std::optional<juce::String> TextFile::read (const juce::File& file, juce::int64 maxBytes)
{
    if (! file.existsAsFile() || file.getSize() > maxBytes)
        return std::nullopt;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return std::nullopt;

    juce::MemoryBlock data;
    in.readIntoMemoryBlock (data, maxBytes + 1);
    if ((juce::int64) data.getSize() > maxBytes || in.getStatus().failed())
        return std::nullopt;

    // JUCE takes bytes that merely look like UTF-8 (overlong forms among them) for UTF-8 and keeps
    // them as they are, and such a string does not read back as it was written: decoded and made
    // again, it holds only what it shows.
    const auto text = juce::String::createStringFromData (data.getData(), (int) data.getSize());
    return juce::String (text.toUTF32());
}

bool TextFile::replace (const juce::File& file, const juce::String& text)
{
    auto temporary = file.getSiblingFile ("." + file.getFileName() + "." + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + ".tmp");
    if (temporary.exists())
        return false;

    {
        juce::FileOutputStream out (temporary);
        if (out.failedToOpen())
            return false;

        // Readers take a leading U+FEFF for a byte-order mark and drop it; a text that really
        // starts with one keeps it behind a mark of its own.
        const auto startsWithMark = text[0] == (juce::juce_wchar) 0xfeff;
        const auto written = (! startsWithMark || out.write ("\xef\xbb\xbf", 3))
                             && out.writeText (text, false, false, nullptr);
        // Flushed before the status is read, so an error in writing buffered bytes is still seen;
        // the closing brace then closes the stream ahead of the rename.
        out.flush();

        if (! written || out.getStatus().failed())
        {
            temporary.deleteFile();
            return false;
        }
    }

    if (temporary.replaceFileIn (file))
        return true;

    temporary.deleteFile();
    return false;
}
} // namespace velor
