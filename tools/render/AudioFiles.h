#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>
#include <vector>

namespace velor::render
{
/** Reads whole recordings through JUCE's audio formats and writes WAV files. */
class AudioFiles
{
public:
    struct Recording
    {
        juce::AudioBuffer<float> audio;
        double sampleRate = 0.0;
        juce::String formatName;
    };

    /** Reads a mono or stereo file. Fails with a message that names the file and the problem:
        missing, a folder, unreadable, a format this build does not read, damaged. */
    static juce::Result read (const juce::File& file, Recording& recording);

    /** The file extensions this build reads, as ".wav .aiff ...". */
    static juce::String readableExtensions();

    /** Writes audio as WAV: 24-bit integer (clipping at full scale) or 32-bit float. */
    static bool writeWav (juce::OutputStream& stream, const juce::AudioBuffer<float>& audio, double sampleRate, bool asFloat);
};

/** Output files that appear only once all of them are complete: each is written to a hidden
    temporary file beside its target, and the targets are replaced only by commit(). Anything not
    committed is deleted with this object. */
class PendingOutputs
{
public:
    /** Writes one output's temporary file with `write`; fails, naming the file, when the writer
        or the file system reports an error. */
    juce::Result add (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write);

    /** Moves every temporary file onto its target. */
    juce::Result commit();

private:
    std::vector<std::unique_ptr<juce::TemporaryFile>> files;
};
} // namespace velor::render
