/*
 * Turns the argument list into a filled RenderOptions in one pass from left to right, and holds
 * the help text. An argument not already taken as a value is tried as an input path, as --plugin,
 * as a flag and then as an option with a value, and the first mistake ends the pass with its
 * message. Checks that concern several options wait until the pass is over, because options may
 * come in any order. The caller's options are filled in place, so after a failure they hold
 * whatever was read before it.
 */
#include "CommandLine.h"

#include "NameSuggestions.h"

namespace velor::render
{
namespace
{
// A name listed here also needs its own branch at the end of parse(); without one its value would
// be taken and dropped with no message.
const juce::StringArray valuedOptions { "--output", "--dry", "--spectrum", "--measure", "--preset", "--set", "--block", "--sr" };
// --plugin is listed only so that it can be suggested for a misspelt option: parse() handles it
// before it searches this list.
const juce::StringArray flagOptions { "--help", "--list-presets", "--list-parameters", "--builtin", "--plugin", "--float", "--no-timing" };
constexpr double lowestRate = 22050.0, highestRate = 384000.0;

// Runs before the lists are searched, so that they and the branches of parse() need to know long
// names only; other text passes through unchanged.
juce::String longForm (const juce::String& option)
{
    return option == "-o" ? juce::String ("--output") : option == "-h" ? juce::String ("--help")
                                                                       : option;
}
} // namespace

juce::String CommandLine::usage()
{
    // The defaults are written out by hand: 512 repeats RenderOptions::blockSize and 48000 repeats
    // DemoSong::defaultSampleRate, so they have to change together.
    return "Usage: fervo-render [INPUT] [-o OUTPUT.wav] [options]\n"
           "       fervo-render --measure SHEET.png [options]\n"
           "\n"
           "Renders a WAV or AIFF recording, or with no INPUT a built-in ten-second demo song, through\n"
           "Orvane Saturator and prints its latency, peak and loudness figures and its speed.\n"
           "\n"
           "  -o, --output FILE.wav   write the processed audio (24-bit; --float for 32-bit float)\n"
           "  --dry FILE.wav          write the unprocessed input as well (useful with the demo song)\n"
           "  --spectrum FILE.png     draw the input and output long-term spectra, and a bass note\n"
           "                          and a chord before and after, to show what is added\n"
           "  --measure SHEET.png     measure the setting with synthetic signals instead: transfer\n"
           "                          curve, harmonics, aliasing, frequency response, intermodulation,\n"
           "                          latency and speed, drawn on one sheet, numbers in SHEET.json\n"
           "  --sr RATE               sample rate of the measurement or the demo song (default 48000)\n"
           "  --no-timing             measure without the speed, so that two runs write the same files\n"
           "  --preset NAME           start from a factory or user preset\n"
           "  --set ID=VALUE          then set one parameter, as typed into the plug-in (repeatable):\n"
           "                          drive=18  style=Clip  oversampling=8x  xover1=2.5k  bands=3\n"
           "  --plugin [BUNDLE.vst3]  render through a VST3 bundle (this build's own by default);\n"
           "                          repeatable, and with --builtin compares them in one run\n"
           "  --builtin               render through this build's processor too (the default)\n"
           "  --block N               host block size in samples (default 512)\n"
           "  --float                 write 32-bit float WAV\n"
           "  --list-presets          list the presets\n"
           "  --list-parameters       list the parameter ids with their ranges\n"
           "  -h, --help              show this text\n"
           "\n"
           "Settings start from every parameter's default. The output is as long as the input and\n"
           "lined up with it: the latency the plug-in reports is taken out. With more than one\n"
           "processor each output gets the processor's name appended.\n";
}

juce::Result CommandLine::parse (const juce::StringArray& arguments,
                                 const juce::File& workingFolder,
                                 const juce::File& ownBundle,
                                 RenderOptions& options)
{
    // getChildFile() joins a relative path to the working folder and takes an absolute one as it
    // stands.
    const auto pathOf = [&workingFolder] (const juce::String& text)
    { return workingFolder.getChildFile (text); };

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        // A lone dash counts as a path here, not as an option.
        if (! argument.startsWith ("-") || argument == "-")
        {
            if (options.input)
                return juce::Result::fail ("unexpected argument " + argument.quoted() + ": give one input, and the output after -o");
            options.input = pathOf (argument);
            continue;
        }

        auto option = longForm (argument.upToFirstOccurrenceOf ("=", false, false));
        // Splitting at the first equals sign keeps the later ones: --set=drive=18 gives the value
        // drive=18. An empty value, as in --preset=, still counts as given and does not draw in
        // the next argument.
        const auto inlineValue = argument.containsChar ('=') ? std::optional<juce::String> (argument.fromFirstOccurrenceOf ("=", false, false))
                                                             : std::nullopt;

        // Has to come before the flag check, which refuses inline values. In "--plugin song.wav"
        // the second argument is left for the next round, which reads it as the input. Slashes at
        // the end are ignored in the test, since a bundle can be a folder and be typed with one.
        // Repeated uses add up in the order given.
        if (option == "--plugin")
        {
            // The bundle path is optional: a following argument names one only if it is a bundle.
            if (inlineValue)
                options.plugins.push_back (pathOf (*inlineValue));
            else if (i + 1 < arguments.size() && arguments[i + 1].trimCharactersAtEnd ("/").endsWithIgnoreCase (".vst3"))
                options.plugins.push_back (pathOf (arguments[++i]));
            else
                options.plugins.push_back (ownBundle);
            continue;
        }

        if (flagOptions.contains (option))
        {
            // Without this, --float=no would switch float output on.
            if (inlineValue)
                return juce::Result::fail (option + " takes no value");
            // The compound assignments keep what earlier flags have set. --help does not end the
            // pass, so a mistake further along is still reported.
            options.help |= option == "--help";
            options.listPresets |= option == "--list-presets";
            options.listParameters |= option == "--list-parameters";
            options.builtIn |= option == "--builtin";
            options.floatOutput |= option == "--float";
            options.timed &= option != "--no-timing";
            continue;
        }

        if (! valuedOptions.contains (option))
        {
            // The search compares the name alone, in its long form, while the message shows the
            // argument as it was typed.
            juce::StringArray known (valuedOptions);
            known.addArray (flagOptions);
            return juce::Result::fail ("unknown option " + argument + NameSuggestions::hint (NameSuggestions::nearest (option, known, 2), false)
                                       + " (--help lists the options)");
        }

        if (! inlineValue && i + 1 >= arguments.size())
            return juce::Result::fail (option + " needs a value");
        // Stepping i past the value keeps the loop from reading it again as an input or an option.
        const auto value = inlineValue ? *inlineValue : arguments[++i];

        if (option == "--output")
            options.output = pathOf (value);
        else if (option == "--dry")
            options.dry = pathOf (value);
        else if (option == "--spectrum")
            options.spectrum = pathOf (value);
        else if (option == "--measure")
            options.measure = pathOf (value);
        else if (option == "--preset")
            options.preset = value;
        else if (option == "--set")
        {
            // Spaces around both parts are dropped, so "drive = 18" gives the id drive and the
            // text 18. The id is not looked up here, and an id given twice stays in the list
            // twice, in order.
            const auto id = value.upToFirstOccurrenceOf ("=", false, false).trim();
            if (! value.containsChar ('=') || id.isEmpty())
                return juce::Result::fail ("--set " + value.quoted() + ": write it as ID=VALUE, for example drive=18");
            options.settings.emplace_back (id, value.fromFirstOccurrenceOf ("=", false, false).trim());
        }
        else if (option == "--block")
        {
            // The digits test refuses signs and trailing text such as 512x, which getIntValue()
            // alone would read as 512. An empty value reads as 0 and fails the lower bound.
            const auto size = value.trim().getIntValue();
            if (! value.trim().containsOnly ("0123456789") || size < 16 || size > 16384)
                return juce::Result::fail ("--block " + value.quoted() + ": give a block size from 16 to 16384 samples");
            options.blockSize = size;
        }
        else if (option == "--sr")
        {
            const auto text = value.trim();
            // A final k multiplies by a thousand, so 44.1k gives 44100. The characters are checked
            // without that k, which also rules out signs and exponents, and a rate that is not a
            // whole number of Hz, such as 44100.5, is refused.
            const auto rate = text.getDoubleValue() * (text.endsWithIgnoreCase ("k") ? 1000.0 : 1.0);
            if (! text.dropLastCharacters (text.endsWithIgnoreCase ("k") ? 1 : 0).containsOnly ("0123456789.") || rate < lowestRate
                || rate > highestRate || rate != std::round (rate))
                return juce::Result::fail ("--sr " + value.quoted() + ": give a sample rate from " + juce::String (lowestRate, 0) + " to "
                                           + juce::String (highestRate, 0) + " Hz, such as 44100 or 96k");
            options.sampleRate = rate;
        }
    }

    // This runs before the --sr check, so a measurement with an input gets the message about the
    // input, whether or not a rate was given.
    if (options.measure && (options.input || options.output || options.dry || options.spectrum))
        return juce::Result::fail ("--measure makes its own signals: leave out the input, -o, --dry and --spectrum");
    if (! options.timed && ! options.measure)
        return juce::Result::fail ("--no-timing goes with --measure");
    if (options.sampleRate && options.input)
        return juce::Result::fail ("--sr is for --measure and the demo song; a recording renders at its own rate");

    // Guarantees at least one processor to render through. When only --plugin was given, builtIn
    // stays false and the bundles render alone.
    if (options.plugins.empty())
        options.builtIn = true;

    return juce::Result::ok();
}
} // namespace velor::render
