/*
 * Checks TraceFill by drawing the same traces twice and comparing pixels. Two tests set its fill
 * and its stroke against juce::Graphics drawing the equivalent path, the fill within a channel
 * tolerance and the stroke by total ink and position. The third sets TraceFill against itself, one
 * whole drawing against many small areas, and allows no difference. Every image starts from the
 * same coloured backdrop, so blending with what lies underneath is tested too.
 */
#include "framework/quarn/controls/TraceFill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace velor
{
namespace
{
constexpr int width = 120, height = 80;
// Largest channel difference allowed against the renderer's own fill: both round coverage to 8
// bits, the renderer after placing edges on 1/256 of a pixel.
constexpr int fillTolerance = 4;

// The knots of one polyline as parallel arrays of equal length. The x values must ascend, since
// the tile test searches them in order to drop knots, and there must be at least one knot because
// closedTrace reads front() and back().
struct Trace
{
    const char* name;
    std::vector<float> xs, ys;
};

// All three traces share x positions from 3.3 to 118.3 in steps of 2.3, so knots fall at varying
// fractions of a pixel and stay inside the 120-pixel width.
std::vector<Trace> traces()
{
    std::vector<Trace> result;
    Trace flat { "flat at a fractional height", {}, {} }, zigzag { "steep zigzag", {}, {} }, ramp { "gentle ramp from above the top", {}, {} };
    for (int i = 0; i <= 50; ++i)
    {
        const auto x = 3.3f + 2.3f * (float) i;
        flat.xs.push_back (x);
        flat.ys.push_back (40.35f);
        zigzag.xs.push_back (x);
        // Even knots sit near the top and odd ones near the bottom: 12.6, 70.2, 13.6 for the first
        // three. Each segment therefore falls or climbs more than 50 pixels within 2.3 pixels of
        // width, crossing many rows per column.
        zigzag.ys.push_back (i % 2 == 0 ? 12.6f + 0.5f * (float) (i % 7) : 71.2f - (float) (i % 5));
        ramp.xs.push_back (x);
        // Runs from -6 to 74, so the first four knots lie above the image and the segment from
        // -1.2 to 0.4 crosses its top edge.
        ramp.ys.push_back (-6.0f + 1.6f * (float) i);
    }
    result.push_back (flat);
    result.push_back (zigzag);
    result.push_back (ramp);
    return result;
}

juce::Image backdrop()
{
    // The image is created uncleared because the loop sets every pixel. The largest values, 119 *
    // 2 = 238 and 79 * 3 = 237, still fit in 8 bits.
    juce::Image image (juce::Image::RGB, width, height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 2), (juce::uint8) (y * 3), (juce::uint8) 90));
    return image;
}

// Drops vertical sides from the first and last knots to `bottom`, giving the renderer the outline
// of the area that TraceFill::fill gets as bare knots and a bottom.
juce::Path closedTrace (const Trace& trace, float bottom)
{
    juce::Path path;
    path.startNewSubPath (trace.xs.front(), bottom);
    for (size_t i = 0; i < trace.xs.size(); ++i)
        path.lineTo (trace.xs[i], trace.ys[i]);
    path.lineTo (trace.xs.back(), bottom);
    path.closeSubPath();
    return path;
}

int largestDifference (const juce::Image& a, const juce::Image& b)
{
    auto largest = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            largest = juce::jmax (largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue()));
        }
    return largest;
}

/** The summed colour a drawing added to the backdrop, as a measure of how much ink it laid. */
double ink (const juce::Image& drawn, const juce::Image& under)
{
    auto sum = 0.0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            sum += std::abs ((double) drawn.getPixelAt (x, y).getBrightness() - (double) under.getPixelAt (x, y).getBrightness());
    return sum;
}

TEST (TraceFill, FillsTheAreaBelowATraceAsTheRendererFillsThePath)
{
    const juce::Colour solid = juce::Colours::white.withAlpha (0.4f);
    const juce::ColourGradient gradient (juce::Colours::orange.withAlpha (0.3f), 0.0f, 20.0f, juce::Colours::red.withAlpha (0.02f), 0.0f, 75.0f, false);

    TraceFill fill;
    for (const auto& trace : traces())
    {
        // 75 leaves the last five rows untouched, while 80 puts the bottom exactly on the image's
        // edge.
        for (const auto bottom : { 75.0f, 80.0f })
        {
            for (const auto graded : { false, true })
            {
                SCOPED_TRACE (juce::String (trace.name) + ", bottom " + juce::String (bottom) + (graded ? ", gradient" : ", solid"));
                auto expected = backdrop();
                {
                    juce::Graphics g (expected);
                    if (graded)
                        g.setGradientFill (gradient);
                    else
                        g.setColour (solid);
                    g.fillPath (closedTrace (trace, bottom));
                }

                std::vector<juce::PixelARGB> rows ((size_t) height);
                for (int row = 0; row < height; ++row)
                {
                    // Samples the gradient at the row's centre, over the 55 pixels from y = 20 to
                    // y = 75. Row 20 gives 0.5 / 55, about 0.009; rows above 20 clamp to 0 and
                    // rows from 75 down clamp to 1, as the renderer's gradient holds its end
                    // colours.
                    const auto position = juce::jlimit (0.0, 1.0, ((double) row + 0.5 - 20.0) / 55.0);
                    // getPixelARGB gives premultiplied pixels, one for each image row.
                    rows[(size_t) row] = graded ? gradient.getColourAtPosition (position).getPixelARGB() : solid.getPixelARGB();
                }
                auto drawn = backdrop();
                {
                    // The inner scope ends the direct pixel access before the image is read back
                    // for comparison.
                    juce::Image::BitmapData pixels (drawn, juce::Image::BitmapData::readWrite);
                    fill.fill (pixels, { width, height }, trace.xs.data(), trace.ys.data(), (int) trace.xs.size(), bottom, rows.data());
                }
                EXPECT_LE (largestDifference (drawn, expected), fillTolerance);
            }
        }
    }
}

TEST (TraceFill, StrokesLayAboutTheRenderersInkAlongTheSameLine)
{
    TraceFill fill;
    for (const auto& trace : traces())
    {
        for (const auto lineWidth : { 1.0f, 1.4f, 2.8f })
        {
            SCOPED_TRACE (juce::String (trace.name) + ", width " + juce::String (lineWidth));
            const auto colour = juce::Colours::white.withAlpha (0.8f);
            const auto under = backdrop();
            auto expected = backdrop();
            {
                juce::Path line;
                line.startNewSubPath (trace.xs.front(), trace.ys.front());
                for (size_t i = 1; i < trace.xs.size(); ++i)
                    line.lineTo (trace.xs[i], trace.ys[i]);
                juce::Graphics g (expected);
                g.setColour (colour);
                g.strokePath (line, juce::PathStrokeType (lineWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            }

            // The stroke takes its colours per column, where the fill takes them per row.
            const std::vector<juce::PixelARGB> columns ((size_t) width, colour.getPixelARGB());
            auto drawn = backdrop();
            {
                juce::Image::BitmapData pixels (drawn, juce::Image::BitmapData::readWrite);
                fill.stroke (pixels, { width, height }, trace.xs.data(), trace.ys.data(), (int) trace.xs.size(), lineWidth, columns.data());
            }
            // Total ink may differ by 12 percent either way. This is also what catches missing
            // ink, since the stray count below only looks for ink in the wrong place.
            EXPECT_NEAR (ink (drawn, under) / ink (expected, under), 1.0, 0.12);

            // Joints come out round rather than the renderer's shape, but nothing lands more than a
            // pixel away from where the renderer puts ink.
            const auto inked = [&] (int x, int y)
            { return x >= 0 && y >= 0 && x < width && y < height && expected.getPixelAt (x, y) != under.getPixelAt (x, y); };
            auto stray = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    if (drawn.getPixelAt (x, y) != under.getPixelAt (x, y) && ! (inked (x, y) || inked (x - 1, y) || inked (x + 1, y) || inked (x, y - 1) || inked (x, y + 1) || inked (x - 1, y - 1) || inked (x + 1, y + 1) || inked (x - 1, y + 1) || inked (x + 1, y - 1)))
                        ++stray;
            EXPECT_EQ (stray, 0);
        }
    }
}

/** A trace drawn again tile by tile, with only the knots that reach each tile, leaves every pixel
    as one drawing of the whole image does: a display can redraw just where its trace moved. */
TEST (TraceFill, DrawingAreaByAreaLeavesThePixelsOfOneWholeDrawing)
{
    const std::vector<juce::PixelARGB> rows ((size_t) height, juce::Colours::orange.withAlpha (0.3f).getPixelARGB());
    const std::vector<juce::PixelARGB> columns ((size_t) width, juce::Colours::white.withAlpha (0.8f).getPixelARGB());
    constexpr float bottom = 75.5f, lineWidth = 2.8f;
    // Fill comes before stroke in every area, because blending the two the other way round gives
    // different colours.
    const auto draw = [&] (TraceFill& fill, juce::Image& image, const Trace& trace, juce::Rectangle<int> area)
    {
        // The knots from the last one left of the area to the first one right of it, with the stroke's reach.
        const auto reach = lineWidth;
        auto first = 0, last = (int) trace.xs.size() - 1;
        // Stops at two knots at the least, so a segment always remains. For the tile from x = 17
        // to 34 with reach 2.8, first stops at knot 4 (x = 12.5) and last at knot 15 (x = 37.8).
        while (first + 1 < last && trace.xs[(size_t) first + 1] <= (float) area.getX() - reach)
            ++first;
        while (last - 1 > first && trace.xs[(size_t) last - 1] >= (float) area.getRight() + reach)
            --last;
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
        fill.fill (pixels, area, trace.xs.data() + first, trace.ys.data() + first, last - first + 1, bottom, rows.data());
        fill.stroke (pixels, area, trace.xs.data() + first, trace.ys.data() + first, last - first + 1, lineWidth, columns.data());
    };

    for (const auto& trace : traces())
    {
        SCOPED_TRACE (trace.name);
        TraceFill fill;
        auto whole = backdrop();
        draw (fill, whole, trace, { width, height });

        auto tiled = backdrop();
        // The tiles must not overlap, or translucent colours would blend twice. Neither 17 nor 13
        // divides the image size, so the last column starts at x = 119 and the last row at y = 78,
        // and those areas reach past the image.
        for (int x = 0; x < width; x += 17)
            for (int y = 0; y < height; y += 13)
                draw (fill, tiled, trace, { x, y, 17, 13 });

        auto differing = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                differing += whole.getPixelAt (x, y) != tiled.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0);
    }
}
} // namespace
} // namespace velor
