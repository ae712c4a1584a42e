#include "BandSelection.h"

namespace fervo
{
namespace
{
// Made once: an identifier made from text looks it up in JUCE's string pool, under a lock.
const juce::Identifier& propertyId()
{
    static const juce::Identifier id (BandSelection::property);
    return id;
}
} // namespace

int BandSelection::get() const
{
    const auto stored = (int) processor.parameters.state.getProperty (propertyId(), 0);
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
    processor.setStateProperty (propertyId(), juce::jlimit (0, maxBands - 1, band));
}
} // namespace fervo
