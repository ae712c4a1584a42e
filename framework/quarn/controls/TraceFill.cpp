#include "TraceFill.h"

#include <array>
#include <cstring>
#include <limits>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "framework/quarn/controls/TraceFill.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace velor::HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

/** Raises each coverage cell near the segments between the knots to how near its pixel's centre
    lies to them, a vector of rows of one column at a time. `cells` holds one column after the other, `columnStride` apart, each padded by a
    vector's length; `touched` keeps each column's first and last row reached. */
void coverSegmentsKernel (juce::uint8* HWY_RESTRICT cells,
                          int columnStride,
                          int firstColumn,
                          int endColumn,
                          int topRow,
                          int bottomRow,
                          const float* xs,
                          const float* ys,
                          int numKnots,
                          float reach,
                          int* HWY_RESTRICT touchedTop,
                          int* HWY_RESTRICT touchedBottom)
{
    // Eight rows at a time: a stroke seldom crosses more in one column, and wider vectors only
    // divide and take roots more slowly.
    const hn::CappedTag<float, 8> df;
    const hn::RebindToSigned<decltype (df)> di;
    const hn::Rebind<juce::uint8, decltype (df)> du8;
    const auto lanes = (int) hn::Lanes (df);
    const auto reachSquared = reach * reach;
    const auto zero = hn::Zero (df), one = hn::Set (df, 1.0f), half = hn::Set (df, 0.5f);
    const auto full = hn::Set (df, 255.0f), vReach = hn::Set (df, reach), vReachSquared = hn::Set (df, reachSquared);

    for (int k = 0; k + 1 < numKnots; ++k)
    {
        const auto x0 = xs[k], y0 = ys[k], dx = xs[k + 1] - x0, dy = ys[k + 1] - y0;
        const auto lengthSquared = dx * dx + dy * dy;
        // Only pixels whose centres lie within reach of the segment's box: any other is at least
        // that far from the segment, and is not covered.
        const auto left = std::max (firstColumn, (int) std::floor (std::min (x0, x0 + dx) - reach - 0.5f) + 1);
        const auto right = std::min (endColumn, (int) std::ceil (std::max (x0, x0 + dx) + reach - 0.5f));
        const auto top = std::max (topRow, (int) std::floor (std::min (y0, y0 + dy) - reach - 0.5f) + 1);
        const auto bottom = std::min (bottomRow, (int) std::ceil (std::max (y0, y0 + dy) + reach - 0.5f));
        if (left >= right || top >= bottom)
            continue;
        // Where along the segment each pixel's nearest point lies, by one reciprocal per segment.
        const auto vy0 = hn::Set (df, y0), vdx = hn::Set (df, dx), vdy = hn::Set (df, dy);
        const auto vInverseLength = hn::Set (df, lengthSquared > 0.0f ? 1.0f / lengthSquared : 0.0f);
        const auto xLow = std::min (x0, x0 + dx), xHigh = std::max (x0, x0 + dx);
        const auto slope = std::abs (dx) > 1.0e-3f ? dy / dx : 0.0f;
        for (int column = left; column < right; ++column)
        {
            const auto px = (float) column + 0.5f - x0;
            const auto vpx = hn::Set (df, px);
            auto* columnCells = cells + (size_t) column * (size_t) columnStride;
            // A pixel within reach has its nearest point of the segment within reach across too,
            // so only the rows around the part of a sloping segment that lies within reach of
            // the column's centre can be covered; a little slack covers the rounding.
            auto rowTop = top, rowBottom = bottom;
            if (slope != 0.0f)
            {
                const auto from = std::max (xLow, (float) column + 0.5f - reach), to = std::min (xHigh, (float) column + 0.5f + reach);
                const auto yFrom = y0 + (from - x0) * slope, yTo = y0 + (to - x0) * slope;
                constexpr auto slack = 0.05f;
                rowTop = std::max (top, (int) std::floor (std::min (yFrom, yTo) - reach - slack - 0.5f) + 1);
                rowBottom = std::min (bottom, (int) std::ceil (std::max (yFrom, yTo) + reach + slack - 0.5f));
                if (rowTop >= rowBottom)
                    continue;
            }
            for (int row = rowTop; row < rowBottom; row += lanes)
            {
                const auto py = hn::Sub (hn::Add (hn::ConvertTo (df, hn::Iota (di, row)), half), vy0);
                const auto t = hn::Min (hn::Max (hn::Mul (hn::Add (hn::Mul (vpx, vdx), hn::Mul (py, vdy)), vInverseLength), zero), one);
                const auto ex = hn::Sub (vpx, hn::Mul (t, vdx)), ey = hn::Sub (py, hn::Mul (t, vdy));
                const auto distanceSquared = hn::Add (hn::Mul (ex, ex), hn::Mul (ey, ey));
                const auto near = hn::And (hn::Lt (distanceSquared, vReachSquared), hn::FirstN (df, (size_t) (rowBottom - row)));
                const auto covered = hn::Sub (vReach, hn::Sqrt (distanceSquared));
                const auto amount = hn::Min (hn::ConvertTo (di, hn::Add (hn::Mul (covered, full), half)), hn::Set (di, 255));
                const auto value = hn::DemoteTo (du8, hn::IfThenElseZero (hn::RebindMask (di, near), amount));
                hn::StoreU (hn::Max (hn::LoadU (du8, columnCells + row), value), du8, columnCells + row);
            }
            touchedTop[column] = std::min (touchedTop[column], rowTop);
            touchedBottom[column] = std::max (touchedBottom[column], rowBottom);
        }
    }
}
} // namespace velor::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace velor
{
HWY_EXPORT (coverSegmentsKernel);

namespace
{
/** The integral of clamp (u, 0, 1) from minus infinity to u. */
float coverageIntegral (float u) noexcept
{
    if (u <= 0.0f)
        return 0.0f;
    if (u >= 1.0f)
        return u - 0.5f;
    return 0.5f * u * u;
}

/** The share of row r's height below a line running from yStart to yEnd across the piece. */
float rowCoverage (int row, float yStart, float yEnd) noexcept
{
    const auto below = (float) row + 1.0f;
    if (std::abs (yEnd - yStart) < 1.0e-4f)
        return juce::jlimit (0.0f, 1.0f, below - 0.5f * (yStart + yEnd));
    return (coverageIntegral (below - yStart) - coverageIntegral (below - yEnd)) / (yEnd - yStart);
}

/** `colour` (premultiplied) over an opaque pixel of `stride` bytes, scaled by `amount` in [0, 256]. */
forcedinline void blendOpaque (juce::uint8* pixel, int stride, juce::PixelARGB colour, juce::uint32 amount) noexcept
{
    const auto alpha = (colour.getAlpha() * amount) >> 8;
    const auto keep = 256u - alpha;
    const juce::uint32 channels[] = { colour.getBlue(), colour.getGreen(), colour.getRed(), 255u };
    for (int i = 0; i < juce::jmin (stride, 3); ++i)
        pixel[i] = (juce::uint8) (((pixel[i] * keep) >> 8) + ((channels[i] * amount) >> 8));
}

/** A solid premultiplied colour, repeated in `pattern` from the run's first byte, over `count`
    bytes of opaque pixels; `keep` is 256 less the colour's alpha. */
forcedinline void blendRun (juce::uint8* bytes, int count, juce::uint16 keep, const juce::uint8* pattern) noexcept
{
    for (int i = 0; i < count; ++i)
        bytes[i] = (juce::uint8) ((((juce::uint16) bytes[i] * keep) >> 8) + pattern[i]);
}

juce::uint32 amountOf (float coverage) noexcept
{
    return (juce::uint32) juce::jlimit (0, 256, (int) (coverage * 256.0f + 0.5f));
}
} // namespace

void TraceFill::addPiece (int column, float width, float yStart, float yEnd)
{
    auto& count = pieceCounts[(size_t) column];
    auto& piece = pieces[(size_t) column * maxPiecesPerColumn + (size_t) juce::jmin (count, maxPiecesPerColumn - 1)];
    if (count >= maxPiecesPerColumn)
    {
        // Knots closer than an eighth of a pixel: the last piece stretches over the rest of them.
        piece.width += width;
        piece.yEnd = yEnd;
    }
    else
    {
        piece = { width, yStart, yEnd };
        ++count;
    }
    widths[(size_t) column] += width;
}

void TraceFill::fill (juce::Image::BitmapData& target, juce::Rectangle<int> area, const float* xs, const float* ys, int numKnots, float bottom, const juce::PixelARGB* rowColours)
{
    jassert (target.pixelFormat == juce::Image::RGB || target.pixelFormat == juce::Image::ARGB);
    const auto stride = target.pixelStride;
    const auto width = target.width;
    const auto bottomRow = juce::jlimit (0, target.height, (int) std::ceil (bottom));
    area = area.getIntersection ({ width, target.height });
    const auto topLimit = area.getY(), bottomLimit = juce::jmin (bottomRow, area.getBottom());
    if (numKnots < 2 || area.isEmpty() || bottomLimit <= topLimit)
        return;

    if ((int) widths.size() < width)
    {
        tileEarliest.resize ((size_t) (width + tileColumns - 1) / tileColumns);
        tileWhole.resize (tileEarliest.size());
        pieces.resize ((size_t) width * maxPiecesPerColumn);
        pieceCounts.resize ((size_t) width);
        widths.resize ((size_t) width);
        fullFrom.resize ((size_t) width);
        runFrom.resize ((size_t) width);
    }
    const auto firstColumn = juce::jlimit (area.getX(), area.getRight(), (int) std::floor (xs[0]));
    const auto endColumn = juce::jlimit (firstColumn, area.getRight(), (int) std::ceil (xs[numKnots - 1]));
    std::fill (pieceCounts.begin() + firstColumn, pieceCounts.begin() + endColumn, 0);
    std::fill (widths.begin() + firstColumn, widths.begin() + endColumn, 0.0f);

    for (int k = 0; k + 1 < numKnots; ++k)
    {
        const auto x0 = xs[k], x1 = xs[k + 1];
        if (! (x1 > x0))
            continue;
        const auto slope = (ys[k + 1] - ys[k]) / (x1 - x0);
        const auto from = juce::jmax (firstColumn, (int) std::floor (x0));
        const auto to = juce::jmin (endColumn, (int) std::ceil (x1));
        for (int column = from; column < to; ++column)
        {
            const auto left = juce::jmax (x0, (float) column), right = juce::jmin (x1, (float) column + 1.0f);
            if (right > left)
                addPiece (column, right - left, ys[k] + (left - x0) * slope, ys[k] + (right - x0) * slope);
        }
    }

    // The edge pixels of each column, with their exact coverage; below them the column is whole.
    auto firstWholeRow = bottomRow;
    for (int column = firstColumn; column < endColumn; ++column)
    {
        const auto count = pieceCounts[(size_t) column];
        if (count == 0)
        {
            fullFrom[(size_t) column] = bottomRow;
            continue;
        }
        const auto* columnPieces = pieces.data() + (size_t) column * maxPiecesPerColumn;
        auto top = bottom, lowest = 0.0f;
        for (int i = 0; i < count; ++i)
        {
            top = juce::jmin (top, columnPieces[i].yStart, columnPieces[i].yEnd);
            lowest = juce::jmax (lowest, columnPieces[i].yStart, columnPieces[i].yEnd);
        }
        const auto whole = juce::jlimit (0, bottomRow, (int) std::ceil (lowest));
        for (int row = juce::jmax (topLimit, (int) std::floor (top)); row < juce::jmin (whole, bottomLimit); ++row)
        {
            auto covered = 0.0f;
            for (int i = 0; i < count; ++i)
                covered += columnPieces[i].width * rowCoverage (row, columnPieces[i].yStart, columnPieces[i].yEnd);
            blendOpaque (target.getPixelPointer (column, row), stride, rowColours[row], amountOf (covered));
        }
        fullFrom[(size_t) column] = whole;
        firstWholeRow = juce::jmin (firstWholeRow, whole);
    }

    // Tiles of 16 columns: a tile whose every column is whole from this row on is blended as one
    // run of bytes, which the compiler turns into vector code.
    const auto firstTile = firstColumn / tileColumns, endTile = (endColumn + tileColumns - 1) / tileColumns;
    for (int tile = firstTile; tile < endTile; ++tile)
    {
        const auto from = juce::jmax (firstColumn, tile * tileColumns), to = juce::jmin (endColumn, (tile + 1) * tileColumns);
        auto earliest = bottomRow, latest = 0;
        auto allWhole = true;
        for (int column = from; column < to; ++column)
        {
            earliest = juce::jmin (earliest, fullFrom[(size_t) column]);
            latest = juce::jmax (latest, fullFrom[(size_t) column]);
            allWhole = allWhole && widths[(size_t) column] >= 0.999f;
        }
        tileEarliest[(size_t) tile] = earliest;
        tileWhole[(size_t) tile] = allWhole ? latest : bottomRow;
    }

    // From which row each column is whole and covered across its full width: from there on it
    // blends as part of a run of bytes.
    for (int column = firstColumn; column < endColumn; ++column)
        runFrom[(size_t) column] = widths[(size_t) column] >= 0.999f ? fullFrom[(size_t) column] : std::numeric_limits<int>::max();

    // One pixel more than the tile, so that each pixel's four bytes can be written whole.
    std::array<juce::uint8, 4 * (tileColumns + 1)> pattern {};
    juce::PixelARGB patternColour (0, 0, 0, 0);
    auto patternMade = false;
    for (int row = juce::jmax (firstWholeRow, topLimit); row < bottomLimit; ++row)
    {
        auto* line = target.getLinePointer (row);
        const auto colour = rowColours[row];
        const auto keep = (juce::uint16) (256u - colour.getAlpha());
        if (! patternMade || colour.getNativeARGB() != patternColour.getNativeARGB())
        {
            const juce::uint8 channels[] = { colour.getBlue(), colour.getGreen(), colour.getRed(), colour.getAlpha() };
            for (int i = 0; i < tileColumns; ++i)
                std::memcpy (pattern.data() + i * stride, channels, sizeof (channels));
            patternColour = colour;
            patternMade = true;
        }
        // The last row may be cut by a bottom edge between pixels.
        const auto rowShare = row == bottomRow - 1 ? juce::jlimit (0.0f, 1.0f, bottom - (float) row) : 1.0f;
        const auto wholeRow = rowShare >= 1.0f;

        for (int tile = firstTile; tile < endTile; ++tile)
        {
            if (tileEarliest[(size_t) tile] > row)
                continue;
            const auto from = juce::jmax (firstColumn, tile * tileColumns), to = juce::jmin (endColumn, (tile + 1) * tileColumns);
            if (tileWhole[(size_t) tile] <= row && wholeRow)
            {
                blendRun (line + from * stride, stride * (to - from), keep, pattern.data());
                continue;
            }
            // Where the trace is jagged, runs of whole columns still blend as runs of bytes: the
            // same sums as a pixel at a time with full coverage.
            for (int column = from; column < to;)
            {
                const auto whole = [&] (int c)
                { return wholeRow && runFrom[(size_t) c] <= row; };
                if (whole (column))
                {
                    auto end = column + 1;
                    while (end < to && whole (end))
                        ++end;
                    blendRun (line + column * stride, stride * (end - column), keep, pattern.data());
                    column = end;
                    continue;
                }
                if (fullFrom[(size_t) column] <= row)
                    blendOpaque (line + column * stride, stride, colour, amountOf (widths[(size_t) column] * rowShare));
                ++column;
            }
        }
    }
}

void TraceFill::stroke (juce::Image::BitmapData& target, juce::Rectangle<int> area, const float* xs, const float* ys, int numKnots, float width, const juce::PixelARGB* columnColours)
{
    const auto w = target.width, h = target.height, stride = target.pixelStride;
    area = area.getIntersection ({ w, h });
    if (numKnots < 2 || area.isEmpty())
        return;
    // Column after column, each padded so that a vector of rows never reaches the next one.
    const auto columnStride = h + (int) HWY_MAX_BYTES;
    if (coverage.size() < (size_t) w * (size_t) columnStride)
        coverage.assign ((size_t) w * (size_t) columnStride, 0);
    if ((int) touchedTop.size() < w)
    {
        touchedTop.resize ((size_t) w);
        touchedBottom.resize ((size_t) w);
    }
    const auto firstColumn = area.getX(), endColumn = area.getRight();
    std::fill (touchedTop.begin() + firstColumn, touchedTop.begin() + endColumn, h);
    std::fill (touchedBottom.begin() + firstColumn, touchedBottom.begin() + endColumn, 0);

    HWY_DYNAMIC_DISPATCH (coverSegmentsKernel)
    (coverage.data(), columnStride, firstColumn, endColumn, area.getY(), area.getBottom(), xs, ys, numKnots, 0.5f * width + 0.5f, touchedTop.data(), touchedBottom.data());

    for (int column = firstColumn; column < endColumn; ++column)
    {
        const auto colour = columnColours[column];
        auto* columnCells = coverage.data() + (size_t) column * (size_t) columnStride;
        const auto top = touchedTop[(size_t) column];
        auto offset = (size_t) top * (size_t) target.lineStride + (size_t) (column * stride);
        for (int row = top; row < touchedBottom[(size_t) column]; ++row, offset += (size_t) target.lineStride)
        {
            auto& cell = columnCells[row];
            if (cell == 0)
                continue;
            blendOpaque (target.data + offset, stride, colour, cell + (cell >> 7));
            cell = 0;
        }
    }
}
} // namespace velor
#endif
