/*
 * Runs the command-line renderer as a child process and judges it from outside: by its exit code,
 * by what it prints on each stream and by the files it leaves. Tests work in fresh folders that
 * serve as the child's working folder, so plain names such as in.wav resolve there, and several
 * compare the folder's whole list of names to catch strays. Audio is read back and compared sample
 * by sample, plots by counting pixels of an exact colour, and the measurement's JSON by walking
 * two trees side by side.
 */
#include "AudioFiles.h"
#include "MeasurementSheet.h"
#include "ProgramRun.h"
#include "SpectrumPlot.h"
#include "product/engine/FervoFactoryPresets.h"
#include "product/engine/FervoProcessor.h"
#include "support/UserFolders.h"

#include <gtest/gtest.h>

namespace velor::test
{
namespace
{
const juce::File renderer { FERVO_RENDER };

/** A temporary folder for one test's files, removed with it. */
class Folder
{
public:
    // The member below has already picked a free name by now. The folder must exist before a run,
    // because ProgramRun makes it the working folder.
    Folder() { folder.createDirectory(); }
    // Also runs when a failed ASSERT returns from the test early. A copy of this object would
    // delete the same folder, so pass it by reference.
    ~Folder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    const juce::File& path() const { return folder; }

    /** The names of the files in the folder, hidden ones included, sorted. */
    juce::StringArray names() const
    {
        juce::StringArray result;
        // Not recursive: a subfolder counts as one name and its contents are not looked at.
        for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            result.add (file.getFileName());
        // Folder listings come in no fixed order. The sort is case-sensitive, so the lists the
        // tests compare with must be written in that order.
        result.sort (false);
        return result;
    }

private:
    // In this process's own temporary home: a name free in the shared temporary folder can be
    // taken by another test process between the look and the creation.
    juce::File folder = UserFolders::home().getNonexistentChildFile ("fervo-render-test", "");
};

/** Tones across the audio band that any band layout splits, at about -12 dBFS. */
juce::AudioBuffer<float> tones (int channels, double sampleRate, double seconds)
{
    juce::AudioBuffer<float> audio (channels, (int) std::lround (sampleRate * seconds));
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            // Five sines of 0.05 add up to at most 0.25, which is the -12 dBFS. The second channel
            // is tuned one percent higher, 82.82 Hz instead of 82, so swapped or merged channels
            // would differ from the input.
            auto x = 0.0;
            for (auto f : { 82.0, 330.0, 1250.0, 3300.0, 7100.0 })
                x += 0.05 * std::sin (juce::MathConstants<double>::twoPi * f * (1.0 + 0.01 * ch) * i / sampleRate);
            audio.setSample (ch, i, (float) x);
        }
    return audio;
}

// A failed ASSERT here leaves only this helper, not the calling test, which goes on and fails on
// its own checks.
void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    // FileOutputStream appends to a file that already exists, so the name has to be new in its
    // folder.
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    ASSERT_TRUE (render::AudioFiles::writeWav (stream, audio, sampleRate, true));
}

void writeAiff (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    ASSERT_TRUE (stream->openedOk());
    // The writer takes over the stream only if it is created. That is why the unique_ptr keeps it
    // until the null check has passed: releasing earlier would leak the stream on failure, and not
    // releasing would delete it twice.
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::AiffAudioFormat().createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 24, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();
    // The writer's destructor, at the end of this function, finishes the file, so a caller may
    // read it straight after the return.
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
}

// Uses EXPECT because ASSERT cannot return from a function with a result. After a failed read the
// caller gets whatever the recording holds, so callers check its size before they compare samples.
render::AudioFiles::Recording readAudio (const juce::File& file)
{
    render::AudioFiles::Recording recording;
    const auto result = render::AudioFiles::read (file, recording);
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    return recording;
}

// The loops follow the size of `a`, so `b` must have at least as many channels and samples. An
// empty `a` gives 0, which would pass any tolerance: check the length first.
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    auto largest = 0.0f;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = juce::jmax (largest, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return largest;
}

/** --set for every band's Mix at 0: the saturated signal is never heard, the dry one is. */
juce::StringArray everyMixAtZero()
{
    juce::StringArray arguments;
    // Goes through every possible band, not just those a preset turns on, so the result holds for
    // any preset. Each band adds two arguments, "--set" and its Mix id followed by "=0".
    for (int band = 0; band < fervo::maxBands; ++band)
        arguments.addArray ({ "--set", fervo::bandParameterId ("mix", band) + "=0" });
    return arguments;
}

/** How many pixels of `image` have exactly `colour`. */
int pixelsOf (const juce::Image& image, juce::Colour colour)
{
    // Pixels blended by anti-aliasing or transparency do not match, so this counts only the solid
    // parts of a line or a legend.
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y) == colour ? 1 : 0;
    return count;
}

/** Whether two trees of JSON hold the same numbers, to within `tolerance`, and the same texts,
    but for the members named in `apart`. */
::testing::AssertionResult sameFigures (const juce::var& a, const juce::var& b, double tolerance, const juce::StringArray& apart, const juce::String& path = {})
{
    // The members of `a` decide what is compared. One that `b` lacks reads as void there, which no
    // number matches. Names in `apart` are skipped at every depth, and `path` grows on the way
    // down, to something like /harmonics[1]/thdDb[0], so that a failure says where it is.
    if (auto* object = a.getDynamicObject())
    {
        for (const auto& member : object->getProperties())
            if (! apart.contains (member.name.toString()))
                if (auto result = sameFigures (member.value, b[member.name], tolerance, apart, path + "/" + member.name.toString()); ! result)
                    return result;
        return ::testing::AssertionSuccess();
    }
    if (auto* items = a.getArray())
    {
        // The lengths must agree before the loop indexes `b` with positions from `a`.
        if (b.getArray() == nullptr || b.getArray()->size() != items->size())
            return ::testing::AssertionFailure() << path << ": arrays of different lengths";
        for (int i = 0; i < items->size(); ++i)
            if (auto result = sameFigures (items->getReference (i), b[i], tolerance, apart, path + "[" + juce::String (i) + "]"); ! result)
                return result;
        return ::testing::AssertionSuccess();
    }
    // Parsed JSON may hold a whole number as an int on one side and a double on the other, so
    // either kind matches either. With a tolerance of 0.01, -60.004 equals -60, while -60.02 does
    // not. Anything else, such as a text or a truth value, must be equal.
    const auto same = a.isDouble() || a.isInt() ? (b.isDouble() || b.isInt()) && std::abs ((double) a - (double) b) <= tolerance : a == b;
    if (! same)
        return ::testing::AssertionFailure() << path << ": " << a.toString() << " against " << b.toString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult isOneLine (const juce::String& text)
{
    // Trailing whitespace is cut before the search, so the newline that must end the text is not
    // mistaken for a break inside it.
    if (text.isEmpty() || ! text.endsWithChar ('\n') || text.trimEnd().containsAnyOf ("\r\n"))
        return ::testing::AssertionFailure() << "not one line: " << text;
    return ::testing::AssertionSuccess();
}
} // namespace

TEST (RenderTool, EveryMixAtZeroNullsAgainstTheInputWithTheLatencyRemoved)
{
    // The dry path runs through the crossover, which sums to its input exactly, and through the
    // oversampling filters, whose 90 dB equiripple designs keep their pass-band ripple near 3e-5
    // each: sixteen of them at 16x stay well inside the tolerance.
    constexpr float tolerance = 1.0e-3f;

    // Between them the cases cover mono and stereo, three sample rates, WAV and AIFF input, and
    // oversampling from off to 16x, which changes the delay to be removed.
    const struct
    {
        const char* preset;
        const char* quality;
        int channels;
        double sampleRate;
        const char* inputName;
    } cases[] {
        { "Drum Bus Split", "16x", 2, 48000.0, "in.wav" },
        { "Clean Low, Hot Top", "4x", 2, 44100.0, "in.aiff" },
        { "Hard Edge", "Off", 1, 48000.0, "in.wav" },
        { "Bass Grit, Smooth Mids", "2x", 1, 96000.0, "in.wav" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.preset) + ", " + c.quality);
        Folder folder;
        auto input = tones (c.channels, c.sampleRate, 1.5);
        if (juce::String (c.inputName).endsWith (".aiff"))
        {
            writeAiff (folder.file (c.inputName), input, c.sampleRate);
            // The AIFF holds 24-bit samples, so the input is read back: the output is then
            // compared with what the renderer was given, not with the unrounded tones.
            input = readAudio (folder.file (c.inputName)).audio;
        }
        else
        {
            writeWav (folder.file (c.inputName), input, c.sampleRate);
        }

        // The preset supplies the bands and styles, and the Mix settings appended next silence the
        // saturated signal in all of them.
        juce::StringArray arguments { c.inputName, "-o", "out.wav", "--float", "--preset", c.preset, "--set", juce::String ("oversampling=") + c.quality };
        arguments.addArray (everyMixAtZero());
        const auto run = ProgramRun::run (renderer, arguments, folder.path());
        ASSERT_EQ (run.exitCode, 0) << run.err;
        EXPECT_TRUE (run.err.isEmpty()) << run.err;
        EXPECT_TRUE (run.out.contains ("Latency")) << run.out;

        const auto output = readAudio (folder.file ("out.wav"));
        EXPECT_EQ (output.sampleRate, c.sampleRate);
        ASSERT_EQ (output.audio.getNumChannels(), c.channels);
        // Equal length means that the delay was taken off the start without losing the end of the
        // recording.
        ASSERT_EQ (output.audio.getNumSamples(), input.getNumSamples());
        // A slip of one sample would show clearly: at 48 kHz the 7100 Hz tone alone changes by up
        // to about 0.045 between neighbouring samples, some 45 times the tolerance.
        EXPECT_LT (largestDifference (output.audio, input), tolerance);
        EXPECT_EQ (folder.names(), juce::StringArray ({ c.inputName, "out.wav" }));
    }
}

TEST (RenderTool, OurVst3BundleRendersWhatTheBuiltInProcessorRenders)
{
    Folder folder;
    const auto input = tones (2, 48000.0, 1.0);
    writeWav (folder.file ("in.wav"), input, 48000.0);

    // Two processors share one -o, so each output gets its processor's name: out.wav becomes
    // out-builtin.wav and out-Orvane-Saturator.wav. The preset and style are given in lower case
    // and the crossover as 2.5k, to be matched to the real names and values.
    const auto run = ProgramRun::run (renderer,
                                      { "in.wav", "-o", "out.wav", "--float", "--builtin", "--plugin", "--preset", "drum bus split", "--set", "drive=18", "--set", "style=clip", "--set", "oversampling=8x", "--set", "xover1=2.5k" },
                                      folder.path());
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (run.out.contains ("by Kestlewood, VST3")) << run.out;
    // The report shows the values as the plug-in displays them, which proves that the short forms
    // were understood: 2.5k comes back as 2.50 kHz.
    EXPECT_TRUE (run.out.contains ("drive=+18.0 dB")) << run.out;
    EXPECT_TRUE (run.out.contains ("xover1=2.50 kHz")) << run.out;

    const auto builtIn = readAudio (folder.file ("out-builtin.wav"));
    const auto hosted = readAudio (folder.file ("out-Orvane-Saturator.wav"));
    // Both lengths are checked first, because largestDifference reads as far as its first argument
    // goes.
    ASSERT_EQ (builtIn.audio.getNumSamples(), input.getNumSamples());
    ASSERT_EQ (hosted.audio.getNumSamples(), input.getNumSamples());
    // The same code on the same samples with the same settings: only rounding may differ.
    EXPECT_LE (largestDifference (hosted.audio, builtIn.audio), 1.0e-6f);
}

TEST (RenderTool, DemoSongWithItsDryCopyAndSpectrum)
{
    Folder folder;
    // No input file is named, so the renderer plays its own demo song.
    const auto run = ProgramRun::run (renderer,
                                      { "-o", "processed.wav", "--dry", "dry.wav", "--spectrum", "spectrum.png", "--preset", "Drum Bus Split" },
                                      folder.path());
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (run.out.contains ("demo song")) << run.out;
    EXPECT_TRUE (run.out.contains ("LUFS")) << run.out;
    EXPECT_EQ (folder.names(), juce::StringArray ({ "dry.wav", "processed.wav", "spectrum.png" }));

    const auto dry = readAudio (folder.file ("dry.wav"));
    const auto processed = readAudio (folder.file ("processed.wav"));
    EXPECT_EQ (dry.sampleRate, 48000.0);
    EXPECT_EQ (dry.audio.getNumChannels(), 2);
    // Ten seconds at 48 kHz.
    EXPECT_EQ (dry.audio.getNumSamples(), 480000);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (dry.audio.getMagnitude (0, dry.audio.getNumSamples())), -6.0f, 0.01f);
    EXPECT_EQ (processed.audio.getNumSamples(), dry.audio.getNumSamples());

    const auto image = juce::ImageFileFormat::loadFrom (folder.file ("spectrum.png"));
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 1400);
    EXPECT_EQ (image.getHeight(), 1140);

    // The long-term spectra across the top, the bass note and the chord side by side below: in
    // each the output's curve is drawn over the input's shaded one and the legend shows both.
    const struct
    {
        const char* panel;
        juce::Rectangle<int> area;
    } panels[] {
        { "long-term spectra", { 0, 0, 1400, 620 } },
        { "bass note", { 0, 620, 700, 520 } },
        { "chord", { 700, 620, 700, 520 } },
    };
    // The three areas tile the image without overlap: 620 + 520 is its height and 700 + 700 its
    // width. A panel left blank therefore cannot pass on the pixels of another.
    for (const auto& [panel, area] : panels)
    {
        int inputPixels = 0, outputPixels = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto pixel = image.getPixelAt (x, y);
                inputPixels += pixel == render::SpectrumPlot::inputColour() ? 1 : 0;
                outputPixels += pixel == render::SpectrumPlot::outputColour (0) ? 1 : 0;
            }
        // The input's curve lies under the output's, so far fewer of its pixels keep their exact
        // colour and its limit is much lower.
        EXPECT_GE (inputPixels, 22) << panel;
        EXPECT_GT (outputPixels, 1000) << panel;
    }
}

TEST (RenderTool, DemoSongRendersAtTheRateAsked)
{
    Folder folder;
    const auto run = ProgramRun::run (renderer, { "-o", "song.wav", "--sr", "44.1k" }, folder.path());
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (run.out.contains ("10.00 s at 44100 Hz")) << run.out;
    const auto song = readAudio (folder.file ("song.wav"));
    EXPECT_EQ (song.sampleRate, 44100.0);
    // Ten seconds at 44.1 kHz: the song keeps its length in time, not in samples.
    EXPECT_EQ (song.audio.getNumSamples(), 441000);
}

TEST (RenderTool, MeasurementSheetOfTwoProcessorsIsTheSameOnEveryRun)
{
    // Without the speed, nothing measured depends on the machine or the moment: two runs write
    // the same bytes. The built-in processor and its own bundle measure alike.
    const juce::StringArray arguments { "--measure", "sheet.png", "--builtin", "--plugin", "--no-timing", "--sr", "22050" };
    // Both runs get the same relative names and differ only in their working folder, so a path
    // that found its way into either file would break the byte comparison.
    Folder first, second;
    const auto run = ProgramRun::run (renderer, arguments, first.path());
    ASSERT_EQ (run.exitCode, 0) << run.err;
    ASSERT_EQ (ProgramRun::run (renderer, arguments, second.path()).exitCode, 0);
    EXPECT_TRUE (run.err.isEmpty()) << run.err;
    EXPECT_TRUE (run.out.contains ("not timed")) << run.out;
    EXPECT_EQ (first.names(), juce::StringArray ({ "sheet.json", "sheet.png" }));

    for (const auto* name : { "sheet.png", "sheet.json" })
    {
        juce::MemoryBlock a, b;
        ASSERT_TRUE (first.file (name).loadFileAsData (a));
        ASSERT_TRUE (second.file (name).loadFileAsData (b));
        EXPECT_TRUE (a == b) << name << " differs between two runs";
    }

    const auto sheet = juce::JSON::parse (first.file ("sheet.json"));
    EXPECT_EQ ((double) sheet["sampleRateHz"], 22050.0);
    const auto* processors = sheet["processors"].getArray();
    // getArray gives null for anything but an array, so this must hold before the pointer is used.
    ASSERT_NE (processors, nullptr);
    ASSERT_EQ (processors->size(), 2);
    EXPECT_EQ ((*processors)[0]["label"].toString(), "built-in");
    EXPECT_EQ ((*processors)[1]["label"].toString(), "Orvane Saturator.vst3");
    for (const auto& processor : *processors)
    {
        // Void covers both a missing member and a JSON null, so an untimed sheet may write either.
        EXPECT_TRUE (processor["realTimeFactor"].isVoid());
        EXPECT_EQ ((int) processor["latency"]["foundSamples"], (int) processor["latency"]["reportedSamples"]);
        EXPECT_EQ (processor["harmonics"][1]["thdDb"].getArray()->size(), 21);
    }
    // The label is the one member meant to differ. Every other number may be 0.01 apart, since the
    // bundle's results can differ from the built-in processor's by rounding.
    EXPECT_TRUE (sameFigures ((*processors)[0], (*processors)[1], 0.01, { "label" }));

    const auto image = juce::ImageFileFormat::loadFrom (first.file ("sheet.png"));
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), render::MeasurementSheet::width);
    EXPECT_EQ (image.getHeight(), render::MeasurementSheet::height);
    // The hosted processor's curves lie over the built-in one's, but its stems and legends stand apart.
    EXPECT_GT (pixelsOf (image, render::SpectrumPlot::outputColour (0)), 1000);
    // Curves take their colour from the processor's position, so index 1 is the hosted bundle.
    EXPECT_GT (pixelsOf (image, render::SpectrumPlot::outputColour (1)), 1000);
}

TEST (RenderTool, MeasurementOfTheDefaultPrintsItsKeyFigures)
{
    Folder folder;
    const auto run = ProgramRun::run (renderer, { "--measure", "default.png" }, folder.path());
    ASSERT_EQ (run.exitCode, 0) << run.err;

    // The figures, whatever the columns they are set in.
    auto printed = run.out;
    // One replacement only halves a run of spaces, four to two, so it repeats until no pair is
    // left.
    while (printed.contains ("  "))
        printed = printed.replace ("  ", " ");
    // Each text ends in a newline, so nothing may follow the figure on its line. The two latency
    // figures agree with each other: 68 samples at 48 kHz last 1.4167 ms, printed as 1.42.
    for (const auto* line : { "Settings all at their defaults\n",
                              "Reported latency 68 samples (1.42 ms)\n",
                              "Found latency 68 samples: they agree\n",
                              "1 dB compression none up to +6 dBFS\n",
                              "Wrote default.png\n default.json\n" })
        EXPECT_TRUE (printed.contains (line)) << line << " is not in\n"
                                              << run.out;
    EXPECT_TRUE (printed.contains ("x real time")) << run.out;
    // A missing figure converts to 0 and fails here too. The limit depends on the machine: the
    // processor has to run faster than real time on it.
    EXPECT_GT ((double) juce::JSON::parse (folder.file ("default.json"))["processors"][0]["realTimeFactor"], 1.0);
}

TEST (RenderTool, ListsThePresetsAndTheParameters)
{
    Folder folder;
    const auto presets = ProgramRun::run (renderer, { "--list-presets" }, folder.path());
    ASSERT_EQ (presets.exitCode, 0) << presets.err;
    // The category is padded to ten characters, so one of four letters is followed by six spaces
    // and then the name. The newline makes sure the name is complete.
    for (const auto& preset : fervo::createFactoryPresets())
        EXPECT_TRUE (presets.out.contains (preset.category.paddedRight (' ', 10) + preset.name + "\n")) << preset.name;

    const auto parameters = ProgramRun::run (renderer, { "--list-parameters" }, folder.path());
    ASSERT_EQ (parameters.exitCode, 0) << parameters.err;
    fervo::FervoProcessor processor;
    for (auto* parameter : processor.getParameters())
    {
        // Bypass is left out of the check, so this test does not say whether the list shows it.
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->paramID != "bypass")
        {
            // The line start and indent before the id and the space after it make it match as a
            // whole word: a longer id that begins the same way would not do.
            EXPECT_TRUE (parameters.out.contains ("\n  " + ranged->paramID + " ")) << ranged->paramID;
        }
    }
    EXPECT_TRUE (parameters.out.contains ("20.0 Hz .. 20.0 kHz")) << parameters.out;
    EXPECT_TRUE (parameters.out.contains ("Off, 2x, 4x, 8x, 16x")) << parameters.out;
    // Listing must not write anything.
    EXPECT_TRUE (folder.names().isEmpty());
}

TEST (RenderTool, BadInputGetsOneLineAndLeavesNoFileBehind)
{
    // The input is named as an output in several ways: directly, through "folder/..", through a
    // symbolic link and as the dry copy. The clash of two outputs comes from the naming by
    // processor, as --builtin and --plugin turn out.wav into out-builtin.wav, the name --dry asks
    // for. /proc exists but takes no new files, so it passes for a folder and fails on writing.
    const struct
    {
        juce::StringArray arguments;
        // A fragment of the message, so the wording around it, such as a full path, is free to
        // vary.
        const char* expected;
        /** A folder stands where the measurement's numbers would go. */
        bool numbersInAFolder = false;
    } cases[] {
        { { "missing.wav", "-o", "out.wav" }, "no such file: " },
        { { "folder", "-o", "out.wav" }, "is a folder, not an audio file" },
        { { "damaged.wav", "-o", "out.wav" }, "not a valid WAV file" },
        { { "song.ogg", "-o", "out.wav" }, "unsupported format; this build reads .wav" },
        { { "in.wav", "-o", "in.wav" }, "is the input file" },
        { { "in.wav", "-o", "folder/../in.wav" }, "is the input file" },
        { { "in.wav", "-o", "link.wav" }, "is the input file" },
        { { "in.wav", "-o", "out.wav", "--dry", "in.wav" }, "is the input file" },
        { { "in.wav", "-o", "out.wav", "--builtin", "--plugin", "--dry", "out-builtin.wav" }, "is named for two outputs" },
        { { "in.wav", "-o", "out.mp3" }, "must end in .wav" },
        { { "in.wav", "-o", "nowhere/out.wav" }, "does not exist" },
        { { "in.wav", "--spectrum", "out.wav" }, "must end in .png" },
        { { "in.wav", "-o", "out.wav", "--preset", "Drum Bus" }, "unknown preset \"Drum Bus\"; did you mean \"Drum Bus Split\"?" },
        { { "in.wav", "-o", "out.wav", "--set", "drvie=12" }, "unknown parameter \"drvie\"; did you mean drive" },
        { { "in.wav", "-o", "out.wav", "--set", "drive=loud" }, "cannot read \"loud\" as a value of drive: it takes a number, 0.0 dB .. +36.0 dB" },
        { { "in.wav", "-o", "out.wav", "--set", "style=Crunchy" }, "it takes one of Tube, Tape, Warm, Clip, Fold, Rectify, Crush" },
        { { "in.wav", "-o", "out.wav", "--set", "solo1=maybe" }, "it takes on or off" },
        { { "in.wav", "-o", "out.wav", "--set", "drive" }, "write it as ID=VALUE" },
        { { "in.wav", "-o", "out.wav", "--presett", "Hard Edge" }, "unknown option --presett; did you mean --preset" },
        { { "in.wav", "-o", "out.wav", "--plugin", "missing.vst3" }, "no VST3 bundle at " },
        { { "in.wav", "-o" }, "--output needs a value" },
        { { "--measure", "sheet.wav" }, "must end in .png" },
        { { "--measure", "nowhere/sheet.png" }, "does not exist" },
        { { "--measure", "/proc/sheet.png" }, "cannot write /proc/sheet.png" },
        { { "--measure", "sheet.png" }, "sheet.json is a folder", true },
        { { "in.wav", "--measure", "sheet.png" }, "--measure makes its own signals" },
        { { "--measure", "sheet.png", "--sr", "1000" }, "give a sample rate from 22050 to 384000 Hz" },
        { { "--measure", "sheet.png", "--sr", "fast" }, "give a sample rate from 22050" },
        { { "--measure", "sheet.png", "--set", "drive=loud" }, "cannot read \"loud\" as a value of drive" },
        { { "--measure", "sheet.png", "--preset", "Drum Bus" }, "unknown preset \"Drum Bus\"" },
        { { "-o", "out.wav", "--no-timing" }, "--no-timing goes with --measure" },
        { { "in.wav", "-o", "out.wav", "--sr", "44100" }, "a recording renders at its own rate" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        // Made anew for each case, so a file left by one cannot hide or cause a failure in the
        // next.
        Folder folder;
        writeWav (folder.file ("in.wav"), tones (2, 48000.0, 0.5), 48000.0);
        // Serves both as an input that is a folder and as the step in "folder/../in.wav", which
        // needs it to exist.
        folder.file ("folder").createDirectory();
        // The name has the right ending and the contents do not, so the refusal has to come from
        // reading the file.
        folder.file ("damaged.wav").replaceWithText ("RIFF, but not really");
        folder.file ("song.ogg").replaceWithText ("OggS and nothing else");
        // Gives in.wav a second name, which the renderer must recognise as the same file;
        // otherwise it would overwrite its own input.
        folder.file ("in.wav").createSymbolicLink (folder.file ("link.wav"), true);
        if (c.numbersInAFolder)
            folder.file ("sheet.json").createDirectory();
        // Taken after everything above is in place, so any name added or lost later is the
        // renderer's doing.
        const auto before = folder.names();

        const auto run = ProgramRun::run (renderer, c.arguments, folder.path());
        // ProgramRun reports -1 when the program does not start or is killed by a signal, which
        // would pass here. The checks of the error line catch that case, as they need the
        // program's own message.
        EXPECT_NE (run.exitCode, 0);
        EXPECT_TRUE (isOneLine (run.err));
        EXPECT_TRUE (run.err.startsWith ("fervo-render: ")) << run.err;
        EXPECT_TRUE (run.err.contains (c.expected)) << run.err;
        EXPECT_TRUE (run.out.isEmpty()) << run.out;
        EXPECT_EQ (folder.names(), before);
    }
}
} // namespace velor::test
