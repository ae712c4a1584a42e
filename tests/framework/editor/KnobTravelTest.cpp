/*
 * Pins down the knob's angle constants and the mapping from a value between 0 and 1 to an angle
 * around straight up.
 */
#include "framework/editor/controls/KnobTravel.h"

#include <gtest/gtest.h>

namespace velor
{
namespace
{
TEST (KnobTravel, ThreeQuartersOfATurnCentredOnTheTop)
{
    EXPECT_FLOAT_EQ (KnobTravel::radians, 4.712389f);
    EXPECT_FLOAT_EQ (KnobTravel::startRadians, -2.3561945f);
    EXPECT_FLOAT_EQ (KnobTravel::degrees, 270.0f);
    EXPECT_FLOAT_EQ (KnobTravel::startDegrees, -135.0f);
    EXPECT_FLOAT_EQ (juce::degreesToRadians (KnobTravel::degrees), KnobTravel::radians);
}

TEST (KnobTravel, ValuesMapOntoTheTravel)
{
    EXPECT_EQ (KnobTravel::angle (0.0f), KnobTravel::startRadians);
    EXPECT_EQ (KnobTravel::angle (0.5f), 0.0f) << "a bipolar knob's centre points straight up";
    EXPECT_FLOAT_EQ (KnobTravel::angle (1.0f), 2.3561945f);
    // The start of -0.75 pi plus a quarter of the 1.5 pi travel, 0.375 pi, gives -0.375 pi.
    EXPECT_FLOAT_EQ (KnobTravel::angle (0.25f), -0.375f * juce::MathConstants<float>::pi);
}
} // namespace
} // namespace velor
