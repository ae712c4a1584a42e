/*
 * Gives the mouse up twice, through the intercept flags and a hitTest that is always false;
 * refresh changes nothing.
 */
#include "FervoPlate.h"

namespace fervo
{
FervoPlate::FervoPlate (FervoProcessor& p, BandSelection& s)
    : processor (p)
    , selection (s)
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
}

FervoPlate::~FervoPlate() = default;

void FervoPlate::refresh()
{
    juce::ignoreUnused (processor, selection);
}

bool FervoPlate::hitTest (int, int)
{
    return false;
}
} // namespace fervo
