/*
 * Moves audio between files and memory for the renderer. AudioFiles::read() checks a file step by
 * step and fills a Recording only once its header has passed; writeWav() encodes a buffer into a
 * stream that stays the caller's. PendingOutputs supplies such streams: add() lets a callback
 * write into a temporary file and keeps that file if the write succeeded, and commit() then puts
 * the collected files in place.
 */
#include "AudioFiles.h"

namespace velor::render
{
namespace
{
void registerFormats (juce::AudioFormatManager& manager)
{
    // WAV and AIFF always; FLAC and Ogg Vorbis too when the build enables them.
    manager.registerBasicFormats();
}

// The renderer keeps input and output in memory and counts samples in ints.
constexpr juce::int64 maximumLength = (juce::int64) std::numeric_limits<int>::max() / 2;
} // namespace

juce::String AudioFiles::readableExtensions()
{
    juce::AudioFormatManager manager;
    registerFormats (manager);
    juce::StringArray extensions;
    for (auto* format : manager)
        extensions.addArray (format->getFileExtensions());
    // Formats may share an extension; the comparison ignores case.
    extensions.removeDuplicates (true);
    return extensions.joinIntoString (" ");
}

juce::Result AudioFiles::read (const juce::File& file, Recording& recording)
{
    const auto path = file.getFullPathName();

    // Tested before existsAsFile(), which is false for a folder too and would report it as
    // missing.
    if (file.isDirectory())
        return juce::Result::fail (path + " is a folder, not an audio file");
    if (! file.existsAsFile())
        return juce::Result::fail ("no such file: " + path);

    juce::AudioFormatManager manager;
    registerFormats (manager);
    // The extension alone selects the format. A file of another kind renamed to .wav gets as far
    // as the reader and is then refused as not valid.
    auto* format = manager.findFormatForFileExtension (file.getFileExtension());
    if (format == nullptr)
        return juce::Result::fail ("cannot read " + path + ": unsupported format; this build reads " + readableExtensions());

    if (! file.hasReadAccess())
        return juce::Result::fail ("cannot read " + path + ": permission denied");

    std::unique_ptr<juce::AudioFormatReader> reader;
    // createReaderFor() takes over the stream, and the `true` makes it delete the stream even when
    // it cannot produce a reader, so releasing the pointer here leaks nothing.
    if (auto stream = file.createInputStream())
        reader.reset (format->createReaderFor (stream.release(), true));

    if (reader == nullptr)
        return juce::Result::fail ("cannot read " + path + ": not a valid " + format->getFormatName());

    const auto channels = (int) reader->numChannels;
    if (channels < 1 || channels > 2)
        return juce::Result::fail (path + " has " + juce::String (channels) + " channels; the renderer takes mono or stereo");
    if (reader->lengthInSamples <= 0)
        return juce::Result::fail (path + " holds no audio");
    // The reader counts in 64 bits, and the casts to int below rely on this limit having been
    // checked.
    if (reader->lengthInSamples > maximumLength)
        return juce::Result::fail (path + " is too long to render in one piece");
    // Written as a negated range so that a rate that is not a number fails as well: comparisons
    // with NaN are false.
    if (! (reader->sampleRate >= 8000.0 && reader->sampleRate <= 768000.0))
        return juce::Result::fail (path + " has an unusable sample rate of " + juce::String (reader->sampleRate) + " Hz");

    recording.audio.setSize (channels, (int) reader->lengthInSamples);
    if (! reader->read (&recording.audio, 0, (int) reader->lengthInSamples, 0, true, true))
        return juce::Result::fail ("cannot read " + path + ": the audio data is damaged");

    // The rate and format name are set only after the samples were read in full. After a failed
    // read the buffer may already have been resized, so a caller should not use the recording
    // then.
    recording.sampleRate = reader->sampleRate;
    recording.formatName = format->getFormatName();
    return juce::Result::ok();
}

bool AudioFiles::writeWav (juce::OutputStream& stream, const juce::AudioBuffer<float>& audio, double sampleRate, bool asFloat)
{
    // The writer must not own the stream: the caller checks the stream after the writer has gone.
    struct Unowned : public juce::OutputStream
    {
        explicit Unowned (juce::OutputStream& target)
            : out (target)
        {
        }

        void flush() override { out.flush(); }
        bool setPosition (juce::int64 position) override { return out.setPosition (position); }
        juce::int64 getPosition() override { return out.getPosition(); }
        bool write (const void* data, size_t size) override { return out.write (data, size); }
        juce::OutputStream& out;
    };

    auto unowned = std::make_unique<Unowned> (stream);
    juce::WavAudioFormat wav;
    // JUCE's WAV writer stores 32 bits as floating point and 24 bits as integers, so the bit depth
    // alone selects the sample type.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (unowned.get(), sampleRate, (unsigned int) audio.getNumChannels(), asFloat ? 32 : 24, {}, 0));
    if (writer == nullptr)
        return false;

    // The writer takes ownership only if it was created, hence the release after the null check.
    // It deletes the wrapper when this function returns, and its destructor goes back to complete
    // the WAV header, which is why the wrapper forwards setPosition().
    unowned.release();
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

juce::Result PendingOutputs::add (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write)
{
    auto temporary = std::make_unique<juce::TemporaryFile> (target, juce::TemporaryFile::useHiddenFile);
    auto ok = false;
    {
        // The inner scope closes the file before it can be moved. The status is read after
        // flush(), because buffered data may fail to reach the disk only at that point.
        juce::FileOutputStream stream (temporary->getFile());
        ok = stream.openedOk() && write (stream);
        stream.flush();
        ok = ok && stream.getStatus().wasOk();
    }

    if (! ok)
        return juce::Result::fail ("cannot write " + target.getFullPathName());

    // Only complete files are kept. After a failure `temporary` goes out of scope and deletes its
    // file, while outputs added earlier stay pending.
    files.push_back (std::move (temporary));
    return juce::Result::ok();
}

juce::Result PendingOutputs::commit()
{
    for (auto& file : files)
        if (! file->overwriteTargetFileWithTemporary())
            return juce::Result::fail ("cannot write " + file->getTargetFile().getFullPathName());

    // The temporary files have been moved by now, so dropping their objects deletes no output, and
    // a second commit() has nothing to do.
    files.clear();
    return juce::Result::ok();
}
} // namespace velor::render
