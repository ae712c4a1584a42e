#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace velor
{
/** Fills the area below a trace, and strokes the trace, straight into an opaque RGB or ARGB image, with each edge pixel covered
    by the exact share of its area that lies below the trace, as the software renderer covers a
    filled path. One pass over the pixels, with a colour per row, in place of the renderer's edge
    tables and per-pixel blending. Its scratch memory grows with the widest image it has filled. */
class TraceFill
{
public:
    /** Blends `rowColours[r]` (premultiplied, one per image row) into `target` below the trace
        through the knots (xs[i], ys[i]), in image pixels with x increasing, from the first knot's
        x to the last one's and down to `bottom`. Only the pixels inside `area` are touched, each
        exactly as a fill of the whole image would leave it, so that a trace that moved can be
        drawn again where it moved; the knots given need only reach across `area`. */
    void fill (juce::Image::BitmapData& target, juce::Rectangle<int> area, const float* xs, const float* ys, int numKnots, float bottom, const juce::PixelARGB* rowColours);

    /** Blends a line `width` pixels wide along the same knots, `columnColours[c]` (premultiplied,
        one per image column) at column c; each pixel is covered by how near its centre lies to
        the line, so joints come out round. Only the pixels inside `area` are touched, as with
        fill; the knots given need to reach half the width beyond it. */
    void stroke (juce::Image::BitmapData& target, juce::Rectangle<int> area, const float* xs, const float* ys, int numKnots, float width, const juce::PixelARGB* columnColours);

private:
    struct Piece
    {
        float width, yStart, yEnd;
    };
    static constexpr int maxPiecesPerColumn = 8;
    static constexpr int tileColumns = 16;

    void addPiece (int column, float width, float yStart, float yEnd);

    std::vector<Piece> pieces;
    std::vector<int> pieceCounts;
    std::vector<float> widths;
    std::vector<int> fullFrom, runFrom;
    std::vector<int> tileEarliest, tileWhole;
    std::vector<juce::uint8> coverage;
    std::vector<int> touchedTop, touchedBottom;
};
} // namespace velor
