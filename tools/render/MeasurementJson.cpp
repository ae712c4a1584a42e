/*
 * Turns the contents of a measurement sheet into JSON text in two stages. First small helpers
 * build a tree of juce::var values, in which each list of points becomes two arrays that share
 * their indices. Then format() walks that tree recursively and appends the text. Members come out
 * in the order in which they were added, so the layout of the file follows the order of the code.
 * Numbers are rounded while the tree is built, and the printing relies on that precision.
 */
#include "MeasurementJson.h"

namespace velor::render
{
namespace
{
using Object = juce::DynamicObject;

// Rounds to four decimals, so 0.123456 becomes 0.1235. The result is a double even for whole
// numbers, which sends it to the branch of format() that trims zeros.
juce::var number (double value)
{
    // Adding zero turns a rounded -0 into 0.
    return std::round (value * 1.0e4) / 1.0e4 + 0.0;
}

// Calls read once per item and keeps the order, so series made from the same items line up index
// by index. No items give an empty array, not null.
template <typename Item, typename Read>
juce::var seriesOf (const std::vector<Item>& items, Read read)
{
    juce::Array<juce::var> array;
    for (const auto& item : items)
        array.add (read (item));
    return array;
}

// Belongs with ys() on the same points: entry i of both arrays describes point i.
juce::var xs (const std::vector<Measurements::Point>& points)
{
    return seriesOf (points, [] (const auto& p)
                     { return number (p.x); });
}

juce::var ys (const std::vector<Measurements::Point>& points)
{
    return seriesOf (points, [] (const auto& p)
                     { return number (p.y); });
}

juce::var object (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    // The var made on return takes a counted reference to the object and deletes it with the last
    // one, so nothing here has to free it. A name given twice keeps the later value.
    auto* result = new Object();
    for (const auto& [name, value] : members)
        result->setProperty (name, value);
    return result;
}

juce::var harmonicsOf (const Measurements::Harmonics& harmonics)
{
    auto result = object ({ { "frequencyHz", number (harmonics.frequency) },
                            { "inputDbfs", seriesOf (harmonics.levels, [] (const auto& l)
                                                     { return number (l.inputDbfs); }) } });
    // The array starts at the second harmonic, so h2Db reads index 0 and h3Db index 1. Setting
    // properties through the pointer extends the object that result already holds.
    for (int k = 2; k <= Measurements::highestHarmonic; ++k)
        result.getDynamicObject()->setProperty ("h" + juce::String (k) + "Db", seriesOf (harmonics.levels, [k] (const auto& l)
                                                                                         { return number (l.harmonicsDb[(size_t) k - 2]); }));
    result.getDynamicObject()->setProperty ("thdDb", seriesOf (harmonics.levels, [] (const auto& l)
                                                               { return number (l.thdDb); }));
    // A level without a ratio gets a null entry instead of being left out, which keeps this array
    // as long as inputDbfs.
    result.getDynamicObject()->setProperty ("evenOverOddDb", seriesOf (harmonics.levels, [] (const auto& l)
                                                                       { return l.evenOverOddDb ? number (*l.evenOverOddDb) : juce::var(); }));
    return result;
}

juce::var processorOf (const MeasuredProcessor& processor)
{
    const auto& m = processor.measurements;
    // The real-time factor is null when there is none, so the member is present for every
    // processor.
    return object ({
        { "label", processor.label },
        { "name", processor.name },
        { "version", processor.version },
        { "transferCurve", object ({ { "frequencyHz", number (m.transferFrequency) }, { "inputFullScale", xs (m.transfer) }, { "outputFullScale", ys (m.transfer) } }) },
        { "compression", object ({ { "frequencyHz", number (m.compressionFrequency) }, { "inputDbfs", xs (m.compression) }, { "outputDbfs", ys (m.compression) } }) },
        { "harmonics", seriesOf (m.harmonics, harmonicsOf) },
        { "aliasing", object ({ { "levelDbfs", number (m.aliasingLevelDbfs) }, { "frequencyHz", xs (m.aliasing) }, { "signalToAliasDb", ys (m.aliasing) } }) },
        { "frequencyResponse", seriesOf (m.responses, [] (const auto& r)
                                         { return object ({ { "levelDbfs", number (r.levelDbfs) }, { "frequencyHz", xs (r.points) }, { "gainDb", ys (r.points) } }); }) },
        { "intermodulation", seriesOf (m.intermodulation, [] (const auto& i)
                                       { return object ({ { "levelDbfs", number (i.levelDbfs) }, { "imdPercent", number (i.imdPercent) }, { "sidebandHz", xs (i.sidebands) }, { "sidebandDb", ys (i.sidebands) } }); }) },
        { "latency", object ({ { "reportedSamples", m.reportedLatency }, { "foundSamples", m.foundLatency } }) },
        { "realTimeFactor", m.realTimeFactor ? number (*m.realTimeFactor) : juce::var() },
    });
}

/** JSON laid out for reading: one member a line, arrays of numbers on one line each. */
void format (juce::String& out, const juce::var& value, int indent)
{
    // The indent is that of the line holding the opening bracket: contents go two spaces deeper
    // and the closing bracket returns to it.
    const auto margin = juce::String::repeatedString (" ", indent + 2);
    if (auto* members = value.getDynamicObject())
    {
        out << "{\n";
        const auto& properties = members->getProperties();
        for (int i = 0; i < properties.size(); ++i)
        {
            // Passing the name through the JSON writer adds the quotes and escapes what needs it.
            out << margin << juce::JSON::toString (properties.getName (i).toString()) << ": ";
            format (out, properties.getValueAt (i), indent + 2);
            out << (i + 1 < properties.size() ? ",\n" : "\n");
        }
        out << juce::String::repeatedString (" ", indent) << "}";
    }
    else if (auto* items = value.getArray())
    {
        // One nested object or array is enough to give every item its own line. Nulls count as
        // plain values, and an empty array is flat too and prints as [].
        const auto flat = std::none_of (items->begin(), items->end(), [] (const juce::var& item)
                                        { return item.isObject() || item.isArray(); });
        out << "[";
        for (int i = 0; i < items->size(); ++i)
        {
            out << (flat ? (i > 0 ? ", " : "") : (i > 0 ? ",\n" : "\n") + margin);
            format (out, items->getReference (i), indent + 2);
        }
        out << (flat || items->isEmpty() ? "]" : "\n" + juce::String::repeatedString (" ", indent) + "]");
    }
    else if (value.isDouble())
    {
        // The four decimals match number(); finer rounding there would be lost here. Zeros go
        // first and then the point: 0.25 passes through 0.2500, and 1000 through 1000.0000 and
        // "1000." to 1000. The printed point is what stops the trimming from eating the zeros of
        // 1000 itself.
        out << juce::String ((double) value, 4).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    }
    else
    {
        // Strings, integers and nulls end up here; the writer quotes and escapes the strings.
        out << juce::JSON::toString (value, true);
    }
}
} // namespace

juce::String MeasurementJson::write (const SheetContents& sheet)
{
    const auto& methods = sheet.methods;
    // The keys under methods repeat the names used in processorOf(), apart from evenOverOdd, which
    // explains a series inside harmonics. Renaming a measurement means changing both places.
    const auto document = object ({
        { "setting", sheet.setting },
        { "changes", juce::var (sheet.changes) },
        { "sampleRateHz", number (sheet.sampleRate) },
        { "blockSizeSamples", sheet.blockSize },
        { "units", object ({ { "Dbfs", "dB against a sine that peaks at full scale; output levels are RMS levels on that scale" }, { "Db", "dB against the fundamental, the input or the upper tone, as the method says" }, { "FullScale", "sample values, 1 at full scale" } }) },
        { "methods", object ({ { "transferCurve", methods.transfer }, { "compression", methods.compression }, { "harmonics", methods.harmonics }, { "evenOverOdd", methods.evenOverOdd }, { "aliasing", methods.aliasing }, { "frequencyResponse", methods.response }, { "intermodulation", methods.intermodulation }, { "latency", methods.latency }, { "realTimeFactor", methods.cost } }) },
        { "processors", seriesOf (sheet.processors, processorOf) },
    });

    juce::String text;
    format (text, document, 0);
    return text + "\n";
}
} // namespace velor::render
