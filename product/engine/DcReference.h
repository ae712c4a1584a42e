#pragma once

#include "StyleShaper.h"

namespace fervo
{
/** The curve's output at the operating point, taken off its output so that the bias adds no DC;
    evaluated again only when the operating point, the Drive or the style change. Audio thread. */
class DcReference
{
public:
    float at (const StyleShaper& shaper, SaturationStyle style, float biasTotal, float driveDb) noexcept
    {
        if (! valid || biasTotal != madeForBias || driveDb != madeForDrive || style != madeForStyle)
        {
            value = shaper.shapeStatic (style, biasTotal);
            madeForBias = biasTotal;
            madeForDrive = driveDb;
            madeForStyle = style;
            valid = true;
        }
        return value;
    }

    float get() const noexcept { return value; }
    void clear() noexcept { valid = false; }

private:
    float value = 0.0f, madeForBias = 0.0f, madeForDrive = 0.0f;
    SaturationStyle madeForStyle = SaturationStyle::tube;
    bool valid = false;
};
} // namespace fervo
