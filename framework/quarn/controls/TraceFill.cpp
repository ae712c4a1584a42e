#include "TraceFill.h"

#include <array>
#include <cstring>

namespace velor
{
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

    std::array<juce::uint8, 4 * tileColumns> pattern {};
    for (int row = juce::jmax (firstWholeRow, topLimit); row < bottomLimit; ++row)
    {
        auto* line = target.getLinePointer (row);
        const auto colour = rowColours[row];
        const auto keep = (juce::uint16) (256u - colour.getAlpha());
        const juce::uint8 channels[] = { colour.getBlue(), colour.getGreen(), colour.getRed(), colour.getAlpha() };
        for (int i = 0; i < tileColumns; ++i)
            std::memcpy (pattern.data() + i * stride, channels, (size_t) stride);
        // The last row may be cut by a bottom edge between pixels.
        const auto rowShare = row == bottomRow - 1 ? juce::jlimit (0.0f, 1.0f, bottom - (float) row) : 1.0f;

        for (int tile = firstTile; tile < endTile; ++tile)
        {
            if (tileEarliest[(size_t) tile] > row)
                continue;
            const auto from = juce::jmax (firstColumn, tile * tileColumns), to = juce::jmin (endColumn, (tile + 1) * tileColumns);
            if (tileWhole[(size_t) tile] <= row && rowShare >= 1.0f)
            {
                auto* bytes = line + from * stride;
                const auto count = stride * (to - from);
                for (int i = 0; i < count; ++i)
                    bytes[i] = (juce::uint8) ((((juce::uint16) bytes[i] * keep) >> 8) + pattern[(size_t) i]);
                continue;
            }
            for (int column = from; column < to; ++column)
                if (fullFrom[(size_t) column] <= row)
                    blendOpaque (line + column * stride, stride, colour, amountOf (widths[(size_t) column] * rowShare));
        }
    }
}

void TraceFill::stroke (juce::Image::BitmapData& target, juce::Rectangle<int> area, const float* xs, const float* ys, int numKnots, float width, const juce::PixelARGB* columnColours)
{
    const auto w = target.width, h = target.height, stride = target.pixelStride;
    area = area.getIntersection ({ w, h });
    if (numKnots < 2 || area.isEmpty())
        return;
    if (coverage.size() < (size_t) w * (size_t) h)
        coverage.assign ((size_t) w * (size_t) h, 0);
    if ((int) touchedTop.size() < w)
    {
        touchedTop.resize ((size_t) w);
        touchedBottom.resize ((size_t) w);
    }
    const auto firstColumn = area.getX(), endColumn = area.getRight();
    std::fill (touchedTop.begin() + firstColumn, touchedTop.begin() + endColumn, h);
    std::fill (touchedBottom.begin() + firstColumn, touchedBottom.begin() + endColumn, 0);

    const auto reach = 0.5f * width + 0.5f, reachSquared = reach * reach;
    for (int k = 0; k + 1 < numKnots; ++k)
    {
        const auto x0 = xs[k], y0 = ys[k], dx = xs[k + 1] - x0, dy = ys[k + 1] - y0;
        const auto lengthSquared = dx * dx + dy * dy;
        const auto left = juce::jmax (firstColumn, (int) std::floor (juce::jmin (x0, x0 + dx) - reach));
        const auto right = juce::jmin (endColumn, (int) std::ceil (juce::jmax (x0, x0 + dx) + reach));
        const auto top = juce::jmax (area.getY(), (int) std::floor (juce::jmin (y0, y0 + dy) - reach));
        const auto bottom = juce::jmin (area.getBottom(), (int) std::ceil (juce::jmax (y0, y0 + dy) + reach));
        for (int column = left; column < right; ++column)
        {
            const auto px = (float) column + 0.5f - x0;
            for (int row = top; row < bottom; ++row)
            {
                const auto py = (float) row + 0.5f - y0;
                const auto t = lengthSquared > 0.0f ? juce::jlimit (0.0f, 1.0f, (px * dx + py * dy) / lengthSquared) : 0.0f;
                const auto ex = px - t * dx, ey = py - t * dy;
                const auto distanceSquared = ex * ex + ey * ey;
                if (distanceSquared >= reachSquared)
                    continue;
                const auto covered = reach - std::sqrt (distanceSquared);
                auto& cell = coverage[(size_t) row * (size_t) w + (size_t) column];
                cell = juce::jmax (cell, (juce::uint8) juce::jmin (255, (int) (covered * 255.0f + 0.5f)));
            }
            touchedTop[(size_t) column] = juce::jmin (touchedTop[(size_t) column], top);
            touchedBottom[(size_t) column] = juce::jmax (touchedBottom[(size_t) column], bottom);
        }
    }

    for (int column = firstColumn; column < endColumn; ++column)
    {
        const auto colour = columnColours[column];
        for (int row = touchedTop[(size_t) column]; row < touchedBottom[(size_t) column]; ++row)
        {
            auto& cell = coverage[(size_t) row * (size_t) w + (size_t) column];
            if (cell == 0)
                continue;
            blendOpaque (target.getPixelPointer (column, row), stride, colour, cell + (cell >> 7));
            cell = 0;
        }
    }
}
} // namespace velor
