#pragma once

#include "product/engine/FervoParameters.h"

#include <array>

namespace fervo
{
/** Where a band lies across the display, in pixels. */
struct BandSpan
{
    float left = 0.0f, right = 0.0f;
};

using BandSpans = std::array<BandSpan, maxBands>;
using BandCards = std::array<juce::Rectangle<float>, maxBands>;

/** Places one card per band along the top of the band display: each as near its band as it can
    be (least squares), none overlapping its neighbours, all between the plot's left edge and the
    room kept for the add key on the right. Any thread; pure. */
class BandCardLayout
{
public:
    static constexpr float gap = 26.0f, minWidth = 108.0f, maxWidth = 148.0f;
    static constexpr float top = 16.0f, height = 58.0f;
    static constexpr float leftInset = 6.0f, rightInset = 64.0f;

    /** The cards of the first numBands spans (1 .. 5) in a plot; the others stay empty. */
    static BandCards place (const BandSpans& spans, int numBands, juce::Rectangle<float> plot) noexcept;
};
} // namespace fervo
