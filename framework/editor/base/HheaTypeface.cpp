/*
 * Reads two tables straight from a font's bytes, works out how far two definitions of its height
 * differ, and corrects a wrapped typeface by that ratio. wrap parses the data once and hands the
 * constructor the ascent proportion and the scale. Widths, glyph offsets and outlines then come
 * from the source and are multiplied by the same scale, so layout and drawing agree. Edge tables
 * are rasterised here from the scaled outline instead of being requested from the source.
 */
#include "HheaTypeface.h"

#include <optional>

namespace velor
{
namespace
{
/** The table called `tag` in an sfnt font file, or an empty block when there is none. */
juce::MemoryBlock sfntTable (const void* fontData, size_t size, const char* tag)
{
    const auto* bytes = static_cast<const juce::uint8*> (fontData);
    if (size < 12)
        return {};
    // An sfnt header is 12 bytes with the table count at byte 4. Records of 16 bytes follow, with
    // the tag at 0, the offset at 8 and the length at 12, all big-endian.
    const auto tables = (size_t) juce::ByteOrder::bigEndianShort (bytes + 4);
    for (size_t i = 0; i < tables && 12 + 16 * (i + 1) <= size; ++i)
    {
        const auto* record = bytes + 12 + 16 * i;
        const auto offset = (size_t) juce::ByteOrder::bigEndianInt (record + 8);
        const auto length = (size_t) juce::ByteOrder::bigEndianInt (record + 12);
        // Testing offset first keeps size - offset from wrapping, and comparing length with that
        // difference avoids a sum that could overflow.
        if (std::memcmp (record, tag, 4) == 0 && offset <= size && length <= size - offset)
            return { bytes + offset, length };
    }
    return {};
}

// The table must hold offset + 2 bytes; verticalMetrics checks the sizes first. The cast restores
// the sign: 0xFF38 reads as -200.
int signedShortAt (const juce::MemoryBlock& table, size_t offset)
{
    return (juce::int16) juce::ByteOrder::bigEndianShort (static_cast<const juce::uint8*> (table.getData()) + offset);
}

int unsignedShortAt (const juce::MemoryBlock& table, size_t offset)
{
    return juce::ByteOrder::bigEndianShort (static_cast<const juce::uint8*> (table.getData()) + offset);
}

struct VerticalMetrics
{
    int ascender, descender, platformHeight;
};

/** The hhea ascender and descender, and the height GDI measures: usWinAscent plus usWinDescent. */
std::optional<VerticalMetrics> verticalMetrics (const void* fontData, size_t size)
{
    const auto hhea = sfntTable (fontData, size, "hhea");
    const auto os2 = sfntTable (fontData, size, "OS/2");
    if (hhea.getSize() < 8 || os2.getSize() < 78)
        return std::nullopt;
    const VerticalMetrics metrics { signedShortAt (hhea, 4), signedShortAt (hhea, 6), unsignedShortAt (os2, 74) + unsignedShortAt (os2, 76) };
    // The first height becomes a divisor in wrap and the second the scale, so neither may be zero
    // or negative.
    if (metrics.ascender - metrics.descender <= 0 || metrics.platformHeight <= 0)
        return std::nullopt;
    return metrics;
}
} // namespace

juce::Typeface::Ptr HheaTypeface::wrap (juce::Typeface::Ptr source, const void* fontData, size_t size)
{
    const auto metrics = verticalMetrics (fontData, size);
    if (source == nullptr || ! metrics)
        return source;
    const auto height = (float) (metrics->ascender - metrics->descender);
    // With ascender 900, descender -300 and platform height 1500, the height is 1200, the ascent
    // 0.75 and the scale 1.25.
    return new HheaTypeface (source, (float) metrics->ascender / height, (float) metrics->platformHeight / height);
}

// The base class is initialised before the members, so the name and style are read before the
// pointer is moved into source.
HheaTypeface::HheaTypeface (juce::Typeface::Ptr sourceTypeface, float ascentProportion, float sourceScale)
    : juce::Typeface (sourceTypeface->getName(), sourceTypeface->getStyle())
    , source (std::move (sourceTypeface))
    , ascent (ascentProportion)
    , scale (sourceScale)
{
}

float HheaTypeface::getStringWidth (const juce::String& text)
{
    return source->getStringWidth (text) * scale;
}

void HheaTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& offsets)
{
    // Scaling starts at the old size, so offsets the caller already held are not multiplied.
    const auto first = offsets.size();
    source->getGlyphPositions (text, glyphs, offsets);
    for (auto i = first; i < offsets.size(); ++i)
        offsets.getReference (i) *= scale;
}

bool HheaTypeface::getOutlineForGlyph (int glyph, juce::Path& path)
{
    if (! source->getOutlineForGlyph (glyph, path))
        return false;
    // This scales everything in the path, including whatever it held on entry.
    path.applyTransform (juce::AffineTransform::scale (scale));
    return true;
}

juce::EdgeTable* HheaTypeface::getEdgeTableForGlyph (int glyph, const juce::AffineTransform& transform, float)
{
    juce::Path path;
    // A glyph without an outline, or with an empty one such as a space, has nothing to rasterise
    // and gives null.
    if (! getOutlineForGlyph (glyph, path) || path.isEmpty())
        return nullptr;
    return new juce::EdgeTable (path.getBoundsTransformed (transform).getSmallestIntegerContainer().expanded (1, 0), path, transform);
}
} // namespace velor
