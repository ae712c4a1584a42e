/*
 * Turns a parsed command line into rendered files or a measurement sheet, and a text summary.
 * RenderCommand::run parses the arguments and gives the work to a Session, which applies the
 * preset and settings, plans one target per processor, checks the output paths and then either
 * measures or renders. Rendering needs readInput first, since the later steps read the recording
 * it stores. Files are collected in a PendingOutputs and committed together at the end. Problems
 * travel as a Failure up to run, which prints them and returns an exit code.
 */
#include "RenderCommand.h"

#include "AudioFiles.h"
#include "CommandLine.h"
#include "DemoSong.h"
#include "Failure.h"
#include "IntegratedLoudness.h"
#include "LongTermSpectrum.h"
#include "MeasurementJson.h"
#include "MeasurementSheet.h"
#include "MeasurementSummary.h"
#include "OfflineRenderer.h"
#include "ParameterSettings.h"
#include "ProcessorMeasurement.h"
#include "ProgressBar.h"
#include "SpectrumPlot.h"
#include "ToneClip.h"
#include "hosting/HostedPlugin.h"

#include <filesystem>

namespace velor::render
{
namespace
{
/** Recordings longer than this show a progress bar on a terminal. */
constexpr double progressAfterSeconds = 5.0;
/** The picture: the long-term spectra across the top, the two clips side by side below. */
constexpr int spectrumWidth = 1400, summaryHeight = 620, clipHeight = 520;
/** Where the summary's values start, after labels such as "Settings   ". */
constexpr int summaryIndent = 11;

/** The clips each processor also renders for the picture, and how much of their start (the
    onset and the settling of the processor's ramps) and end (the fade) the analysis leaves out. */
constexpr double clipSeconds = 3.0, clipPeakDbfs = -6.0, clipSettleSeconds = 0.5, clipFadeSeconds = 0.02;

// A test clip and how its plot is drawn: title, the words after the subject in the subtitle, and
// the frequency range in Hz.
struct Clip
{
    // Held by reference, so the vector has to live as long as the table below.
    const std::vector<double>& frequencies;
    const char *title, *whatIsNew;
    double lowest, highest;
};

// The position in this table is also the index into Outcome::clipOutputs and the place in the
// picture, left to right.
const Clip clips[] {
    { ToneClip::bassNote(), "Bass note A1 (55 Hz), a pure sine", "the new lines are the harmonics it adds", 30.0, 1500.0 },
    { ToneClip::chord(), "A minor chord (A3, C4, E4), pure sines", "new lines: harmonics, sum and difference tones", 100.0, 10000.0 },
};

/** A processor to render with: this build's own, or a VST3 bundle. */
struct Target
{
    // Empty for this build's own processor.
    std::optional<juce::File> bundle;
    juce::String label;
    // Empty when no output file is asked for; the target is still rendered for the summary.
    std::optional<juce::File> output;
};

/** A fresh instance of a target's processor and what it says of itself. */
struct Instance
{
    std::unique_ptr<juce::AudioProcessor> processor;
    juce::String name, version, description;
};

// What one target's render leaves behind for the files, the picture and the summary. Its processor
// isn't kept.
struct Outcome
{
    juce::String label, description;
    OfflineRenderer::Rendered rendered;
    std::optional<juce::File> output;
    /** The steady part of each clip as the processor rendered it, when a picture is asked for. */
    std::vector<juce::AudioBuffer<float>> clipOutputs;
};

bool sameFile (const juce::File& a, const juce::File& b)
{
    // Equal paths settle it even when neither file exists yet. Only then is the file system asked,
    // which also sees through links; the error argument makes a missing file give false instead of
    // an exception.
    if (a == b)
        return true;
    std::error_code error;
    return std::filesystem::equivalent (a.getFullPathName().toStdString(), b.getFullPathName().toStdString(), error);
}

/** Whether a file can be made in `folder`, tried with a hidden file that is removed at once:
    the only answer that holds for every user and file system. */
bool canWriteIn (const juce::File& folder)
{
    const juce::TemporaryFile probe (folder.getChildFile (".fervo-render"), juce::TemporaryFile::useHiddenFile);
    // The stream is a temporary and closes at the end of this statement, before the probe's
    // destructor removes the file.
    return juce::FileOutputStream (probe.getFile()).openedOk();
}

juce::String shown (const juce::File& file)
{
    const auto here = juce::File::getCurrentWorkingDirectory();
    // Paths below the working directory are shown relative to it, others in full.
    return file.isAChildOf (here) ? file.getRelativePathFrom (here) : file.getFullPathName();
}

// Makes a file name part from free text: "My Plug (v2)" becomes "My-Plug-v2". Runs of other
// characters shrink to one hyphen, and none is left at either end.
juce::String slug (const juce::String& text)
{
    juce::String result;
    for (auto c : text)
        result << (juce::CharacterFunctions::isLetterOrDigit (c) ? juce::String::charToString (c) : juce::String ("-"));
    while (result.contains ("--"))
        result = result.replace ("--", "-");
    return result.trimCharactersAtStart ("-").trimCharactersAtEnd ("-");
}

juce::String upperCaseFirst (const juce::String& text)
{
    return text.substring (0, 1).toUpperCase() + text.substring (1);
}

juce::String peakText (float gain)
{
    // Zero has no level in decibels and is spelled out. A gain of 0.5 reads "-6.0 dBFS";
    // gainToDecibels stops at -100 dB, so a tiny gain such as 0.000001 shows as -100.0, not as
    // -inf.
    return gain > 0.0f ? juce::String (juce::Decibels::gainToDecibels (gain), 1) + " dBFS" : juce::String ("-inf dBFS");
}

juce::String loudnessText (std::optional<double> lufs)
{
    // No value means that there was no loudness to report, which is different from a low one.
    return lufs ? juce::String (*lufs, 1) + " LUFS" : juce::String ("below gate");
}

/** A clip without the start and end that the analysis leaves out. */
juce::AudioBuffer<float> steadyPart (const juce::AudioBuffer<float>& clip, double sampleRate)
{
    const auto start = (int) std::lround (clipSettleSeconds * sampleRate);
    // At 48 kHz a clip of 144000 samples loses 24000 at the start and 960 at the end, leaving
    // 119040. A clip shorter than both gives an empty part, not a negative length.
    const auto length = juce::jmax (0, clip.getNumSamples() - start - (int) std::lround (clipFadeSeconds * sampleRate));
    juce::AudioBuffer<float> part (clip.getNumChannels(), length);
    for (int ch = 0; ch < clip.getNumChannels(); ++ch)
        part.copyFrom (ch, 0, clip, ch, start, length);
    return part;
}

float peakOf (const juce::AudioBuffer<float>& audio)
{
    // Empty audio counts as silent.
    return audio.getNumSamples() > 0 ? audio.getMagnitude (0, audio.getNumSamples()) : 0.0f;
}

/** The largest difference between two renders, over the channels both have. */
float differenceOf (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    auto largest = 0.0f;
    // Samples past the end of the shorter render are left out, as are extra channels.
    for (int ch = 0; ch < juce::jmin (a.getNumChannels(), b.getNumChannels()); ++ch)
        for (int i = 0; i < juce::jmin (a.getNumSamples(), b.getNumSamples()); ++i)
            largest = juce::jmax (largest, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return largest;
}

/** Joins items with ", ", breaking lines before `width` columns and indenting them. */
juce::String wrapped (const juce::StringArray& items, int indent, int width)
{
    juce::String text, line;
    for (int i = 0; i < items.size(); ++i)
    {
        const auto item = items[i] + (i + 1 < items.size() ? "," : "");
        // The 1 is the space that joins the item to the line. With a width of 100 and an indent of
        // 11, a line holds 89 characters, commas included. A longer item isn't split but gets a
        // line to itself.
        if (line.isNotEmpty() && line.length() + 1 + item.length() > width - indent)
        {
            text << line << "\n"
                 << juce::String::repeatedString (" ", indent);
            line.clear();
        }
        line << (line.isEmpty() ? "" : " ") << item;
    }
    // The first line has no indent, because the caller puts it right after a label.
    return text + line;
}

juce::String row (const juce::String& label, const juce::StringArray& cells)
{
    // The first width is the label's, so cell i uses widths[i + 1]. The last cell isn't padded,
    // which lets the input's row stop after two cells; more than five cells would read past the
    // table.
    static constexpr int widths[] { 24, 13, 14, 26, 0 };
    auto text = label.paddedRight (' ', widths[0]);
    for (int i = 0; i < cells.size(); ++i)
        text << (i + 1 < cells.size() ? cells[i].paddedRight (' ', widths[i + 1]) : cells[i]);
    return text.trimEnd() + "\n";
}

// The state of one run of the command: the reference processor with its settings and, once
// readInput has run, the recording and its names.
class Session
{
public:
    Session (const RenderedProduct& productToRender, std::FILE* errorStream)
        : product (productToRender)
        , err (errorStream)
        , reference (product.createProcessor())
        , settings (*reference)
    {
    }

    // Does the whole job and returns the text for standard output. The order matters: settings
    // before targets are rendered, output checks before the slow work, the input before anything
    // that uses its sample rate.
    juce::String run (const RenderOptions& options)
    {
        // Listings need only the reference processor, so they return before any preset, file or
        // target is looked at.
        if (options.listPresets || options.listParameters)
            return (options.listPresets ? settings.listPresets() : juce::String())
                   + (options.listPresets && options.listParameters ? "\n" : "")
                   + (options.listParameters ? settings.listParameters() : juce::String());

        // The preset comes first because it loads over the defaults; single settings then change
        // what it set, in the order given.
        if (options.preset.isNotEmpty())
            Failure::check (settings.applyPreset (options.preset));
        for (const auto& [id, text] : options.settings)
            Failure::check (settings.set (id, text));

        const auto targets = planTargets (options);
        // Checked before anything is read or rendered, so a mistyped path is reported at once and
        // not after a long render.
        checkOutputs (options, targets);
        // Measuring makes its own signals, so it branches off before the input is read.
        if (options.measure)
            return measure (options, targets);
        readInput (options);

        const auto totalSeconds = input.audio.getNumSamples() / input.sampleRate;
        ProgressBar progress (err, totalSeconds > progressAfterSeconds);

        std::vector<Outcome> outcomes;
        for (const auto& target : targets)
            outcomes.push_back (render (target, options, progress));
        progress.finish();

        // Files are added only after every target has rendered, so a target that fails throws
        // before any of them is started.
        PendingOutputs files;
        juce::StringArray written;
        const auto format = juce::String (options.floatOutput ? "32-bit float" : "24-bit") + " WAV";

        for (const auto& outcome : outcomes)
            if (outcome.output)
            {
                Failure::check (files.add (*outcome.output, [&] (juce::OutputStream& stream)
                                           { return AudioFiles::writeWav (stream, outcome.rendered.output, input.sampleRate, options.floatOutput); }));
                written.add (shown (*outcome.output) + " (" + format + ")");
            }

        // The unprocessed input in the same format and at the same rate as the outputs, for a
        // direct comparison.
        if (options.dry)
        {
            Failure::check (files.add (*options.dry, [&] (juce::OutputStream& stream)
                                       { return AudioFiles::writeWav (stream, input.audio, input.sampleRate, options.floatOutput); }));
            written.add (shown (*options.dry) + " (" + format + ", unprocessed)");
        }

        if (options.spectrum)
        {
            const auto png = SpectrumPlot::toPng (drawPicture (options, outcomes));
            // The writer holds `png` by reference and `png` lives only in this block, so it must
            // not be called after the block ends.
            Failure::check (files.add (*options.spectrum, [&png] (juce::OutputStream& stream)
                                       { return stream.write (png.getData(), png.getSize()); }));
            written.add (shown (*options.spectrum));
        }

        // The summary lists the files as written, so it is made only after the commit has
        // succeeded.
        Failure::check (files.commit());
        return summary (options, outcomes, written);
    }

private:
    // Lists the processors in the order they are rendered and reported. The built-in one comes
    // first when asked for, which makes it the one the summary compares the others against.
    std::vector<Target> planTargets (const RenderOptions& options) const
    {
        std::vector<Target> targets;
        if (options.builtIn)
            targets.push_back ({ std::nullopt, "built-in", std::nullopt });

        for (const auto& bundle : options.plugins)
        {
            // A VST3 bundle is expected to be a folder, so a plain file is refused here.
            if (! bundle.isDirectory())
                throw Failure ("no VST3 bundle at " + bundle.getFullPathName());
            targets.push_back ({ bundle, bundle.getFileName(), std::nullopt });
        }

        if (options.output)
        {
            juce::StringArray suffixes;
            for (auto& target : targets)
            {
                // A single processor writes to the very name that was given.
                if (targets.size() == 1)
                {
                    target.output = options.output;
                    continue;
                }

                // With several processors each output is named after its processor.
                const auto base = target.bundle ? slug (target.bundle->getFileNameWithoutExtension()) : juce::String ("builtin");
                auto suffix = base;
                // Bundles of the same name in different folders would share an output. For
                // "out.wav", the built-in processor and two bundles called Echo give
                // "out-builtin.wav", "out-Echo.wav" and "out-Echo-2.wav".
                for (int n = 2; suffixes.contains (suffix); ++n)
                    suffix = base + "-" + juce::String (n);
                suffixes.add (suffix);
                target.output = options.output->getSiblingFile (options.output->getFileNameWithoutExtension() + "-" + suffix
                                                                + options.output->getFileExtension());
            }
        }

        return targets;
    }

    // Throws a Failure for the first output that can't be written as asked. It works on the
    // planned names, so planTargets has to run before it.
    static void checkOutputs (const RenderOptions& options, const std::vector<Target>& targets)
    {
        std::vector<std::pair<juce::File, juce::String>> outputs;
        for (const auto& target : targets)
            if (target.output)
                outputs.emplace_back (*target.output, ".wav");
        if (options.dry)
            outputs.emplace_back (*options.dry, ".wav");
        if (options.spectrum)
            outputs.emplace_back (*options.spectrum, ".png");
        if (options.measure)
        {
            outputs.emplace_back (*options.measure, ".png");
            // The numbers file is named by the program and not by the user, but it can collide
            // with another output all the same.
            outputs.emplace_back (sheetNumbers (options), ".json");
        }

        for (size_t i = 0; i < outputs.size(); ++i)
        {
            const auto& [file, extension] = outputs[i];
            const auto path = file.getFullPathName();

            // Rendering over the input would destroy the recording, and a link to it counts as the
            // same file.
            if (options.input && sameFile (file, *options.input))
                throw Failure ("the output " + path + " is the input file; choose another name");
            if (! file.hasFileExtension (extension))
                throw Failure ("the output " + path + " must end in " + extension);
            if (file.isDirectory())
                throw Failure ("the output " + path + " is a folder");
            // Comes before the write test, which needs an existing folder for its probe.
            if (! file.getParentDirectory().isDirectory())
                throw Failure ("the folder of " + path + " does not exist");
            if (! canWriteIn (file.getParentDirectory()))
                throw Failure ("cannot write " + path + ": its folder takes no new files");

            // Looks only at the outputs before this one, which compares each pair once. Two
            // outputs that don't exist yet are told apart by their paths.
            for (size_t j = 0; j < i; ++j)
                if (sameFile (file, outputs[j].first))
                    throw Failure (path + " is named for two outputs");
        }
    }

    // Fills input, inputName and inputDescription, which rendering, plots and summary all read.
    // Without an input file the demo song takes its place.
    void readInput (const RenderOptions& options)
    {
        if (options.input)
        {
            Failure::check (AudioFiles::read (*options.input, input));
            inputName = options.input->getFileName();
            inputDescription = shown (*options.input) + ", " + input.formatName;
        }
        else
        {
            // The sample rate option applies to the demo song, which is synthesised at that rate.
            input.sampleRate = options.sampleRate.value_or (DemoSong::defaultSampleRate);
            input.audio = DemoSong::render (input.sampleRate);
            inputName = "the demo song";
            inputDescription = "demo song, synthesised";
        }
    }

    /** A new instance of the target's processor with the settings applied. */
    Instance createProcessor (const Target& target, double sampleRate, int blockSize) const
    {
        Instance instance;
        if (! target.bundle)
        {
            instance = { product.createProcessor(), product.name, product.version, product.name + " " + product.version + ", this build's processor" };
        }
        else
        {
            juce::String error;
            // A bundle that can't be loaded gives a null pointer and a reason in `error`, which
            // goes into the message.
            auto plugin = hosting::HostedPlugin::load (*target.bundle, sampleRate, blockSize, error);
            if (plugin == nullptr)
                throw Failure ("cannot load " + target.bundle->getFullPathName() + ": " + error);

            // Read before the next statement moves the plug-in away.
            const auto info = plugin->getPluginDescription();
            instance = { std::move (plugin), info.name, info.version, info.name + " " + info.version + " by " + info.manufacturerName + ", VST3 " + shown (*target.bundle) };
        }
        // Applied to the built-in processor as well, as it is a separate object from the reference
        // that holds the settings. Fails when a changed setting has no matching parameter in the
        // plug-in.
        Failure::check (settings.applyTo (*instance.processor));
        return instance;
    }

    // Renders the recording, and the clips when a picture is wanted, through one instance of the
    // target.
    Outcome render (const Target& target, const RenderOptions& options, ProgressBar& progress) const
    {
        Outcome outcome;
        outcome.label = target.label;
        outcome.output = target.output;

        auto instance = createProcessor (target, input.sampleRate, options.blockSize);
        auto& processor = instance.processor;
        outcome.description = instance.description;

        OfflineRenderer renderer (input.sampleRate, options.blockSize);
        progress.setLabel ("Rendering " + target.label);
        renderer.onProgress = [&progress] (double fraction)
        { progress.update (fraction); };
        Failure::check (renderer.render (*processor, input.audio, outcome.rendered));

        if (options.spectrum)
        {
            // A second renderer without a progress callback, so the short clips don't set the bar
            // back to its start.
            const OfflineRenderer clipRenderer (input.sampleRate, options.blockSize);
            for (const auto& clip : clips)
            {
                OfflineRenderer::Rendered rendered;
                Failure::check (clipRenderer.render (*processor, clipInput (clip), rendered));
                // Appended in the order of `clips`, which drawClip relies on when it looks them up
                // by index.
                outcome.clipOutputs.push_back (steadyPart (rendered.output, input.sampleRate));
            }
        }
        return outcome;
    }

    static juce::File sheetNumbers (const RenderOptions& options)
    {
        // "sheet.png" gives "sheet.json" beside it. Call it only when options.measure is set.
        return options.measure->withFileExtension (".json");
    }

    /** Measures every target with synthetic signals and writes the sheet and its numbers. */
    juce::String measure (const RenderOptions& options, const std::vector<Target>& targets) const
    {
        const auto rate = options.sampleRate.value_or (48000.0);
        // The list of processors starts empty and gets one entry per target in the loop below.
        SheetContents sheet { subjectOf (options), settings.describeChanges(), rate, options.blockSize, ProcessorMeasurement::methods (rate, options.blockSize), {} };
        juce::StringArray descriptions;

        // Asks for the bar without looking at a length, unlike rendering: the signals take minutes
        // of audio, since the compression steps alone last over two.
        ProgressBar progress (err, true);
        for (const auto& target : targets)
        {
            // Used for its names and description only. The measurement makes its own instances
            // through the factory, each with the settings applied.
            const auto identity = createProcessor (target, rate, options.blockSize);
            descriptions.add (identity.description);
            // The factory holds `target` and `options` by reference, which is fine because the
            // measurement ends with this turn of the loop.
            ProcessorMeasurement measurement ([this, &target, rate, &options]
                                              { return createProcessor (target, rate, options.blockSize).processor; },
                                              rate,
                                              options.blockSize);
            progress.setLabel ("Measuring " + target.label);
            measurement.onProgress = [&progress] (double fraction)
            { progress.update (fraction); };
            sheet.processors.push_back ({ target.label, identity.name, identity.version, measurement.measureAll (options.timed) });
        }
        progress.finish();

        // Picture and numbers are both finished before the first file is added, and both come from
        // the same contents, so they can't disagree.
        const auto png = SpectrumPlot::toPng (MeasurementSheet::render (sheet));
        const auto json = MeasurementJson::write (sheet);
        PendingOutputs files;
        Failure::check (files.add (*options.measure, [&png] (juce::OutputStream& stream)
                                   { return stream.write (png.getData(), png.getSize()); }));
        // Written as UTF-8 without a byte order mark, with the same line ends on every platform.
        Failure::check (files.add (sheetNumbers (options), [&json] (juce::OutputStream& stream)
                                   { return stream.writeText (json, false, false, "\n"); }));
        Failure::check (files.commit());

        // Lines after the first of a group start with this margin in place of the label, which
        // keeps the values in one column.
        const auto margin = juce::String::repeatedString (" ", summaryIndent);
        juce::String text;
        for (int i = 0; i < descriptions.size(); ++i)
            text << (i == 0 ? "Measured   " : margin) << descriptions[i] << "\n";
        text << settingLines (options);
        text << "Signals    synthetic, " << juce::roundToInt (rate) << " Hz, " << options.blockSize
             << "-sample blocks, a fresh instance for each measurement, latency taken out\n\n";
        text << MeasurementSummary::describe (sheet) << "\n";
        text << "Wrote      " << shown (*options.measure) << "\n"
             << margin << shown (sheetNumbers (options)) << "\n";
        return text;
    }

    juce::AudioBuffer<float> clipInput (const Clip& clip) const
    {
        // Uses the recording's sample rate, so that clips and recording run through the processor
        // at the same rate. The same call supplies the clip's input curve later.
        return ToneClip::render (clip.frequencies, clipSeconds, clipPeakDbfs, input.sampleRate);
    }

    // The picture is 1400 by 1140 pixels: the spectrum takes the upper 620, and the two clips get
    // 700 by 520 each below it.
    juce::Image drawPicture (const RenderOptions& options, const std::vector<Outcome>& outcomes) const
    {
        juce::Image image (juce::Image::ARGB, spectrumWidth, summaryHeight + clipHeight, true);
        juce::Graphics g (image);
        drawSpectrum (options, outcomes).draw (g, { 0.0f, 0.0f, (float) spectrumWidth, (float) summaryHeight });

        const auto width = (float) spectrumWidth / (float) std::size (clips);
        for (size_t c = 0; c < std::size (clips); ++c)
            drawClip (c, options, outcomes).draw (g, { width * (float) c, (float) summaryHeight, width, (float) clipHeight });
        return image;
    }

    juce::String curveLabel (const std::vector<Outcome>& outcomes, size_t index) const
    {
        // The processor's name is added only when there are several curves to tell apart.
        return outcomes.size() == 1 ? juce::String ("Output") : "Output, " + outcomes[index].label;
    }

    /** The clip's spectrum before and after, in bands narrow enough to part the lines of a 55 Hz
        note, each at least a few bins wide so a line reads its level wherever it falls. */
    SpectrumPlot drawClip (size_t index, const RenderOptions& options, const std::vector<Outcome>& outcomes) const
    {
        const auto& clip = clips[index];
        // The range stops at half the sample rate, above which there is no signal to show.
        const auto frequencies = LongTermSpectrum::logFrequencies (clip.lowest, juce::jmin (clip.highest, 0.5 * input.sampleRate), 1200);
        // A 96th of an octave is only about 0.4 Hz wide at 55 Hz, which is why a least width in
        // bins is passed along with it.
        constexpr double bandwidth = 1.0 / 96.0, binsPerLine = 4.0;

        const auto levels = [&] (const juce::AudioBuffer<float>& audio)
        {
            const LongTermSpectrum spectrum (audio, input.sampleRate);
            return spectrum.bandLevels (frequencies, bandwidth, binsPerLine * spectrum.binWidth());
        };

        SpectrumPlot plot (frequencies, clip.title, upperCaseFirst (subjectOf (options)) + ": " + clip.whatIsNew);
        // The input is cut like the outputs were, so both curves describe the same stretch of
        // time.
        plot.addCurve ({ "Input", SpectrumPlot::inputColour(), levels (steadyPart (clipInput (clip), input.sampleRate)) });
        for (size_t i = 0; i < outcomes.size(); ++i)
            plot.addCurve ({ curveLabel (outcomes, i), SpectrumPlot::outputColour ((int) i), levels (outcomes[i].clipOutputs[index]) });
        return plot;
    }

    static juce::String subjectOf (const RenderOptions& options)
    {
        // Gives texts such as: preset "Warm" with changes. Plot titles and the measurement sheet
        // share it.
        auto subject = options.preset.isNotEmpty() ? "preset " + options.preset.quoted() : juce::String ("default settings");
        if (! options.settings.empty())
            subject << " with changes";
        return subject;
    }

    // Compares the whole recording before and after, in bands much wider than those of the clips.
    // Each output keeps the colour index it has in drawClip, so a processor looks the same in all
    // three plots.
    SpectrumPlot drawSpectrum (const RenderOptions& options, const std::vector<Outcome>& outcomes) const
    {
        const auto frequencies = LongTermSpectrum::logFrequencies (20.0, juce::jmin (20000.0, 0.5 * input.sampleRate), 700);
        constexpr double bandwidth = 1.0 / 6.0;

        SpectrumPlot plot (frequencies,
                           "Long-term spectrum of " + inputName + " through " + product.name + ", " + subjectOf (options),
                           "Level in 1/6-octave bands (0 dB = full-scale sine), " + juce::String (input.sampleRate / 1000.0, 1) + " kHz, "
                               + juce::String (input.audio.getNumSamples() / input.sampleRate, 1) + " s");

        plot.addCurve ({ "Input", SpectrumPlot::inputColour(), LongTermSpectrum (input.audio, input.sampleRate).bandLevels (frequencies, bandwidth) });
        for (size_t i = 0; i < outcomes.size(); ++i)
            plot.addCurve ({ curveLabel (outcomes, i),
                             SpectrumPlot::outputColour ((int) i),
                             LongTermSpectrum (outcomes[i].rendered.output, input.sampleRate).bandLevels (frequencies, bandwidth) });
        return plot;
    }

    /** The summary's lines on the preset and the settings. */
    juce::String settingLines (const RenderOptions& options) const
    {
        // These are differences from the defaults, so what the preset changed is listed along with
        // the single settings.
        const auto changes = settings.describeChanges();
        return "Preset     " + (options.preset.isNotEmpty() ? options.preset : juce::String ("none")) + "\n"
               + "Settings   " + (changes.isEmpty() ? juce::String ("all at their defaults") : wrapped (changes, summaryIndent, 100)) + "\n";
    }

    // Builds the report from the stored input and the outcomes. `written` holds the files in the
    // order they were added.
    juce::String summary (const RenderOptions& options, const std::vector<Outcome>& outcomes, const juce::StringArray& written) const
    {
        const auto margin = juce::String::repeatedString (" ", summaryIndent);
        const auto seconds = input.audio.getNumSamples() / input.sampleRate;

        juce::String text;
        text << "Input      " << inputDescription << ": " << juce::String (seconds, 2) << " s at " << juce::String (input.sampleRate, 0)
             << " Hz, " << (input.audio.getNumChannels() == 1 ? "mono" : "stereo") << "\n";
        text << settingLines (options);
        text << "Block      " << options.blockSize << " samples\n";
        for (size_t i = 0; i < outcomes.size(); ++i)
            text << (i == 0 ? "Processor  " : margin) << outcomes[i].description << "\n";

        text << "\n"
             << row ({}, { "Peak", "Loudness", "Latency", "Speed" });
        text << row ("Input", { peakText (peakOf (input.audio)), loudnessText (IntegratedLoudness::measure (input.audio, input.sampleRate)) });

        auto clipped = false;
        for (const auto& outcome : outcomes)
        {
            const auto& rendered = outcome.rendered;
            const auto peak = peakOf (rendered.output);
            // Samples above 1.0 don't fit a 24-bit file, while float output keeps them. One such
            // output is enough for the note further down.
            clipped |= peak > 1.0f && ! options.floatOutput;
            // 10 s of audio processed in 0.05 s gives "200x real time". Speeds below 10 keep one
            // decimal, and a time of zero shows a dash.
            const auto speed = rendered.processingSeconds > 0.0 ? seconds / rendered.processingSeconds : 0.0;
            text << row (outcomes.size() == 1 ? juce::String ("Output") : outcome.label,
                         { peakText (peak),
                           loudnessText (IntegratedLoudness::measure (rendered.output, input.sampleRate)),
                           juce::String (rendered.latency) + " samples (" + juce::String (1000.0 * rendered.latency / input.sampleRate, 1) + " ms)",
                           (speed <= 0.0 ? juce::String ("-") : speed < 10.0 ? juce::String (speed, 1)
                                                                             : juce::String (juce::roundToInt (speed)))
                               + "x real time" });
        }

        text << "\n";
        // Starts at the second outcome, as the first is what the others are compared with; a
        // single processor gets no such lines.
        for (size_t i = 1; i < outcomes.size(); ++i)
        {
            const auto difference = differenceOf (outcomes[i].rendered.output, outcomes[0].rendered.output);
            // "Identical" needs a difference of exactly zero. Anything else, however small, shows
            // as a peak level.
            text << (i == 1 ? "Difference " : margin) << outcomes[i].label << " against " << outcomes[0].label << ": peak "
                 << peakText (difference) << (difference == 0.0f ? " (identical)" : "") << "\n";
        }

        if (clipped)
            text << "Note       the output peaks above full scale and the 24-bit file clips it; --float keeps it\n";

        text << "Latency    compensated: outputs line up with the input and are as long as it\n";
        for (int i = 0; i < written.size(); ++i)
            text << (i == 0 ? "Wrote      " : margin) << written[i] << "\n";
        return text;
    }

    // Belongs to the RenderCommand that runs the session and must outlive it.
    const RenderedProduct& product;
    std::FILE* err;
    // Members are initialised in the order they are declared: `product` has to come before this
    // one, which it creates, and this one before `settings`, which keeps a reference to it.
    std::unique_ptr<VelorProcessor> reference;
    ParameterSettings settings;
    // Empty until readInput has run, and left so when measuring.
    AudioFiles::Recording input;
    juce::String inputName, inputDescription;
};
} // namespace

RenderCommand::RenderCommand (RenderedProduct productToRender)
    : product (std::move (productToRender))
{
}

// Results go to `out`, messages and the progress bar to `err`, so the summary can be piped.
// Returns 0 on success and for help, 2 for arguments that can't be parsed, and otherwise the code
// the Failure carries.
int RenderCommand::run (const juce::StringArray& arguments, std::FILE* out, std::FILE* err) const
{
    const auto fail = [err] (const juce::String& message, int code)
    {
        // Line breaks become spaces, which keeps every error on a single line.
        std::fprintf (err, "fervo-render: %s\n", message.replaceCharacters ("\r\n", "  ").toRawUTF8());
        return code;
    };

    RenderOptions options;
    if (const auto parsed = CommandLine::parse (arguments, juce::File::getCurrentWorkingDirectory(), product.bundle, options); parsed.failed())
        return fail (parsed.getErrorMessage(), 2);

    if (options.help)
    {
        std::fputs (CommandLine::usage().toRawUTF8(), out);
        return 0;
    }

    try
    {
        // Created inside the try block, so a Failure thrown while setting up is reported like one
        // from the run itself.
        Session session (product, err);
        std::fputs (session.run (options).toRawUTF8(), out);
        std::fflush (out);
        return 0;
    }
    catch (const Failure& failure)
    {
        return fail (failure.message, failure.exitCode);
    }
}
} // namespace velor::render
