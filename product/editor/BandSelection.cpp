#include "BandSelection.h"

namespace fervo
{
int BandSelection::get() const
{
    const auto stored = (int) processor.parameters.state.getProperty (property, 0);
    auto maxIndex = 0;
    if (auto* bands = processor.parameters.getParameter ("bands"))
    {
        const auto value = bands->convertFrom0to1 (bands->getValue());
        if (value > 0.0f)
            maxIndex = juce::jlimit (1, maxBands, juce::roundToInt (value)) - 1;
    }
    return stored < 0 ? 0 : std::min (stored, maxIndex);
}

void BandSelection::set (int band)
{
    processor.setStateProperty (property, juce::jlimit (0, maxBands - 1, band));
}
} // namespace fervo
