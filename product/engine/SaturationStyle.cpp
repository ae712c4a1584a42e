/*
 * Gives each saturation style its bias offset, its drive scaling and its static curve. The three
 * are independent: shapeStatic() neither adds the offset nor applies the drive as gain.
 */
#include "SaturationStyle.h"

namespace fervo
{
float styleOffset (SaturationStyle style) noexcept
{
    switch (style)
    {
        case SaturationStyle::tube:
            return 0.12f;
        case SaturationStyle::tape:
            return 0.03f;
        case SaturationStyle::warm:
        case SaturationStyle::clip:
        case SaturationStyle::fold:
        case SaturationStyle::rectify:
        case SaturationStyle::crush:
            break;
    }
    return 0.0f;
}

float styleDriveDb (SaturationStyle style, float driveDb) noexcept
{
    switch (style)
    {
        // Fold and Crush get less gain for the same Drive: 20 dB becomes 12 dB and 5 dB.
        case SaturationStyle::fold:
            return 0.6f * driveDb;
        case SaturationStyle::crush:
            return 0.25f * driveDb;
        case SaturationStyle::tube:
        case SaturationStyle::tape:
        case SaturationStyle::warm:
        case SaturationStyle::clip:
        case SaturationStyle::rectify:
            break;
    }
    return driveDb;
}

double crushSteps (float driveDb) noexcept
{
    // At 18 dB this gives 9.5 bits, so 2^8.5 or about 362 steps. Drives outside 0 to 36 dB hold
    // the end values.
    const auto bits = 16.0 - 13.0 * std::clamp ((double) driveDb / 36.0, 0.0, 1.0);
    return std::exp2 (bits - 1.0);
}

float shapeStatic (SaturationStyle style, float x, float driveDb) noexcept
{
    if (style == SaturationStyle::crush)
        return crushQuantise (x, crushSteps (driveDb));

    return (float) curves::f (style, (double) x);
}
} // namespace fervo
