/*
 * Builds the functions that turn one wheel notch into a new parameter value. Multiples and time
 * steps share nextMultiple(), while lists are searched directly. defaultFor() picks a rule from
 * the parameter's type or from the unit in its text. Results are not limited to the parameter's
 * range here.
 */
#include "WheelRules.h"

namespace velor::wheel
{
namespace
{
// The 0.001 absorbs rounding, so a value a hair below a multiple counts as being on it. With a
// step of 5, 7 goes up to 10 and down to 5, and 10 goes to 15 or 5. The step must not be zero.
float nextMultiple (float value, int direction, float step)
{
    if (direction > 0)
        return (std::floor (value / step + 0.001f) + 1.0f) * step;
    return (std::ceil (value / step - 0.001f) - 1.0f) * step;
}

// Each limit is a multiple of the step below it, so climbing lands on the limit before the step
// grows.
float timeStep (float c)
{
    if (c < 0.1f)
        return 0.01f;
    if (c < 1.0f)
        return 0.1f;
    if (c < 5.0f)
        return 0.5f;
    if (c < 20.0f)
        return 1.0f;
    if (c < 50.0f)
        return 2.0f;
    if (c < 100.0f)
        return 5.0f;
    if (c < 200.0f)
        return 10.0f;
    if (c < 500.0f)
        return 20.0f;
    if (c < 1000.0f)
        return 50.0f;
    if (c < 2000.0f)
        return 100.0f;
    if (c < 5000.0f)
        return 200.0f;
    return 500.0f;
}

} // namespace

Rule linear (float step)
{
    return [step] (float value, int direction, bool fine)
    { return nextMultiple (value, direction, fine ? step * 0.2f : step); };
}

Rule list (std::vector<float> values)
{
    return [values] (float value, int direction, bool)
    {
        if (values.empty())
            return value;
        // The tolerance is 0.1% of the value and at least 0.001, so a value that is almost a
        // listed one moves on to its neighbour. Past either end the end value is returned.
        const auto tolerance = juce::jmax (std::abs (value), 1.0f) * 0.001f;
        if (direction > 0)
        {
            for (auto v : values)
                if (v > value + tolerance)
                    return v;
            return values.back();
        }
        for (auto it = values.rbegin(); it != values.rend(); ++it)
            if (*it < value - tolerance)
                return *it;
        return values.front();
    };
}

Rule time()
{
    return [] (float value, int direction, bool fine)
    {
        // The nudge picks the band on the side the value is heading for: 100 goes up by 10 to 110,
        // but down by 5 to 95.
        const auto c = value * (direction > 0 ? 1.0001f : 0.9999f);
        const auto d = timeStep (c) * (fine ? 0.2f : 1.0f);
        return nextMultiple (value, direction, d);
    };
}

Rule defaultFor (juce::RangedAudioParameter& parameter)
{
    if (dynamic_cast<juce::AudioParameterChoice*> (&parameter) != nullptr
        || dynamic_cast<juce::AudioParameterInt*> (&parameter) != nullptr
        || dynamic_cast<juce::AudioParameterBool*> (&parameter) != nullptr)
        return linear (1.0f);

    const auto& range = parameter.getNormalisableRange();
    // The text at the middle of the travel reveals the unit.
    const auto text = parameter.getText (0.5f, 32).trim();
    const auto span = range.end - range.start;

    if (text.endsWith (" dB"))
        return linear (span < 12.0f ? 0.5f : 1.0f);

    if (text.endsWith (" ms") || text.endsWith (" s"))
    {
        // The range's own conversion covers custom functions and both kinds of skew.
        const auto mid = range.convertFrom0to1 (0.5f);
        const auto shown = text.retainCharacters ("0123456789.").getFloatValue();
        const auto unit = text.endsWith (" ms") ? 1.0f : 1000.0f;
        // The ratio tells whether the parameter counts in seconds: 250 ms shown for a raw 0.25
        // gives 1000, for a raw 250 it gives 1. The margin of 50 allows for rounded text.
        if (mid > 0.0f && std::abs (unit * shown / mid - 1000.0f) < 50.0f)
        {
            const auto milliseconds = time();
            return [milliseconds] (float value, int direction, bool fine)
            { return milliseconds (value * 1000.0f, direction, fine) / 1000.0f; };
        }
        return time();
    }

    if (text.endsWith (": 1"))
    {
        std::vector<float> ratios;
        for (auto r : { 1.0f, 2.0f, 3.0f, 4.0f, 6.0f, 8.0f, 10.0f, 12.0f, 14.0f, 16.0f, 18.0f, 20.0f, 22.0f, 24.0f })
            if (r <= range.end + 0.001f)
                ratios.push_back (r);
        // The top of the range is always reachable: a range ending at 5 gives 1, 2, 3, 4, 5.
        if (ratios.empty() || ratios.back() < range.end - 0.001f)
            ratios.push_back (range.end);
        return list (std::move (ratios));
    }

    if (text.endsWith ("%"))
        return linear (span < 50.0f ? 1.0f : 5.0f);

    // An empty rule must be tested before use, as calling it throws.
    return {};
}
} // namespace velor::wheel
