#pragma once

#include <juce_graphics/juce_graphics.h>

namespace velor
{
/** A platform typeface for embedded font data, measured and drawn the way JUCE's FreeType typefaces
    do on Linux: the font's height is its hhea ascender minus descender, and glyphs are not hinted.
    Windows' GDI takes the OS/2 usWinAscent and usWinDescent for that height, which some fonts set
    far larger (Sedgwick Ave's are 2.5 times its hhea height), and JUCE hints the glyphs of a GDI
    typeface below 25 pixels; so the same text came out smaller there and differently shaped.
    Message thread only. */
class HheaTypeface : public juce::Typeface
{
public:
    /** Wraps `source`, the platform's typeface for `fontData`; returns `source` itself when the data
        has no usable hhea or OS/2 table. */
    static juce::Typeface::Ptr wrap (juce::Typeface::Ptr source, const void* fontData, size_t size);

    float getAscent() const override { return ascent; }
    float getDescent() const override { return 1.0f - ascent; }
    float getHeightToPointsFactor() const override { return ascent; }
    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& offsets) override;
    bool getOutlineForGlyph (int glyph, juce::Path& path) override;
    juce::EdgeTable* getEdgeTableForGlyph (int glyph, const juce::AffineTransform& transform, float height) override;

private:
    HheaTypeface (juce::Typeface::Ptr source, float ascent, float scale);

    juce::Typeface::Ptr source;
    float ascent, scale;
};
} // namespace velor
