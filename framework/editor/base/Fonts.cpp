/*
 * Turns the typefaces embedded in the binary into the fonts the editor draws with. A public
 * function picks a family, a weight index and a height, several of them according to the current
 * skin. The request then goes to one shared cache, which creates the typeface on first use and
 * wraps it when equal-width digits are asked for, and makeFont applies height and tracking. The
 * cache takes no lock, so calls must stay on one thread.
 */
#include "Fonts.h"

#include "Theme.h"

#if JUCE_WINDOWS
    #include "HheaTypeface.h"
#endif

#include <VelorResources.h>

#include <array>

namespace velor
{
namespace
{
/** Gives every digit the advance of the widest one and centres it there. JUCE 7 lays text out
    without OpenType features, so the fonts' own "tnum" figures cannot be switched on. */
class TabularTypeface : public juce::Typeface
{
public:
    explicit TabularTypeface (juce::Typeface::Ptr sourceTypeface)
        : juce::Typeface (sourceTypeface->getName(), sourceTypeface->getStyle())
        , source (std::move (sourceTypeface))
    {
        // Measured at the typeface's normalised height, the same unit as the glyph offsets, so one
        // advance serves every font height.
        for (auto digit = '0'; digit <= '9'; ++digit)
            digitAdvance = juce::jmax (digitAdvance, source->getStringWidth (juce::String::charToString (digit)));
    }

    float getAscent() const override { return source->getAscent(); }
    float getDescent() const override { return source->getDescent(); }
    float getHeightToPointsFactor() const override { return source->getHeightToPointsFactor(); }
    bool getOutlineForGlyph (int glyph, juce::Path& path) override { return source->getOutlineForGlyph (glyph, path); }
    bool isHinted() const override { return source->isHinted(); }

    juce::EdgeTable* getEdgeTableForGlyph (int glyph, const juce::AffineTransform& transform, float height) override
    {
        return source->getEdgeTableForGlyph (glyph, transform, height);
    }

    // Measures through the adjusted positions, because the source's own width would still count
    // proportional digits and disagree with what is drawn. The last offset is the end of the text.
    float getStringWidth (const juce::String& text) override
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        getGlyphPositions (text, glyphs, offsets);
        return offsets.isEmpty() ? 0.0f : offsets.getLast();
    }

    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& offsets) override
    {
        source->getGlyphPositions (text, glyphs, offsets);
        // Digits are found by walking text and glyphs in step, which needs one glyph per character
        // and one closing offset. Otherwise the source's layout stands unchanged.
        if (glyphs.size() != text.length() || offsets.size() != glyphs.size() + 1)
            return;

        auto character = text.getCharPointer();
        float x = 0.0f;
        for (int i = 0; i < glyphs.size(); ++i)
        {
            // Read before offsets[i] is overwritten below; offsets[i + 1] still holds the source's
            // position at this point.
            const auto advance = offsets[i + 1] - offsets[i];
            const auto c = character.getAndAdvance();
            if (c >= '0' && c <= '9')
            {
                // With a widest digit of 0.6 and a digit of 0.4, the glyph moves right by 0.1 and
                // the next one starts 0.6 further on.
                offsets.set (i, x + (digitAdvance - advance) * 0.5f);
                x += digitAdvance;
            }
            else
            {
                offsets.set (i, x);
                x += advance;
            }
        }
        offsets.set (glyphs.size(), x);
    }

private:
    juce::Typeface::Ptr source;
    float digitAdvance = 0.0f;
};

struct EmbeddedFace
{
    const char* data;
    int size;
};

/** The embedded typefaces, each created on its first request and kept until shutdown. */
class FontCache : public juce::DeletedAtShutdown
{
public:
    // The values index the rows of faces() and slots, so their order must match the table's.
    enum Family
    {
        geist,
        condensed,
        inter,
        sedgwick
    };

    static FontCache& get()
    {
        if (instance == nullptr)
            instance = new FontCache();
        return *instance;
    }

    // Clears the pointer so that a later get() builds a new cache instead of returning the deleted
    // one.
    ~FontCache() override { instance = nullptr; }

    juce::Typeface::Ptr typeface (Family family, int index, bool tabular)
    {
        auto& slot = slots[(size_t) family][(size_t) index];
        // A reference into the slot, so filling slot.plain or slot.tabular below also sets what is
        // returned.
        auto& face = tabular ? slot.tabular : slot.plain;
        if (face == nullptr)
        {
            // A tabular request needs the plain typeface too, since it wraps it; both variants
            // then share one loaded font.
            if (slot.plain == nullptr)
            {
                const auto embedded = faces()[(size_t) family][(size_t) index];
                slot.plain = juce::Typeface::createSystemTypefaceFor (embedded.data, (size_t) embedded.size);
#if JUCE_WINDOWS
                slot.plain = HheaTypeface::wrap (slot.plain, embedded.data, (size_t) embedded.size);
#endif
            }
            if (tabular)
                slot.tabular = new TabularTypeface (slot.plain);
        }
        return face;
    }

private:
    struct Slot
    {
        juce::Typeface::Ptr plain, tabular;
    };

    // Columns run from the lightest weight to the heaviest. Shorter rows are padded with null data
    // and size 0, so callers must clamp the index to their family: 0 to 4, 0 to 1, 0 to 3 and 0 to
    // 1, in row order.
    static const std::array<std::array<EmbeddedFace, 5>, 4>& faces()
    {
        using namespace velor_resources;
        static const std::array<std::array<EmbeddedFace, 5>, 4> table { {
            { { { GeistRegular_ttf, GeistRegular_ttfSize },
                { GeistMedium_ttf, GeistMedium_ttfSize },
                { GeistSemiBold_ttf, GeistSemiBold_ttfSize },
                { GeistBold_ttf, GeistBold_ttfSize },
                { GeistExtraBold_ttf, GeistExtraBold_ttfSize } } },
            { { { RobotoCondensedMedium_ttf, RobotoCondensedMedium_ttfSize },
                { RobotoCondensedBold_ttf, RobotoCondensedBold_ttfSize } } },
            { { { InterRegular_ttf, InterRegular_ttfSize },
                { InterMedium_ttf, InterMedium_ttfSize },
                { InterSemiBold_ttf, InterSemiBold_ttfSize },
                { InterBold_ttf, InterBold_ttfSize } } },
            { { { SedgwickAveRegular_ttf, SedgwickAveRegular_ttfSize },
                { SedgwickAveDisplayRegular_ttf, SedgwickAveDisplayRegular_ttfSize } } },
        } };
        return table;
    }

    FontCache() = default;

    static inline FontCache* instance = nullptr;
    std::array<std::array<Slot, 5>, 4> slots;
};

// Tracking is a fraction of the height: 0.02 at height 20 adds 0.4 between characters.
juce::Font makeFont (juce::Typeface::Ptr typeface, float height, float tracking = 0.0f)
{
    juce::Font font (typeface);
    font.setHeight (height);
    font.setExtraKerningFactor (tracking);
    return font;
}

// Asked anew on each request, so a font made before a change of skin keeps its old face until it
// is requested again.
bool isBlack()
{
    return theme().skin == Skin::black;
}
} // namespace

juce::Font uiFont (float height, int weight, bool tabularFigures)
{
    return makeFont (FontCache::get().typeface (FontCache::geist, juce::jlimit (0, 4, weight), tabularFigures), height);
}

// Heights below 12.5 are raised to it, so a request for 10 gives 12.5.
juce::Font blackFont (float height, int weight)
{
    return makeFont (FontCache::get().typeface (FontCache::inter, juce::jlimit (0, 3, weight), false), juce::jmax (12.5f, height));
}

juce::Font brandFont (float height, bool display)
{
    return makeFont (FontCache::get().typeface (FontCache::sedgwick, display ? 1 : 0, false), height);
}

juce::Typeface::Ptr condensedTypeface (int index)
{
    return FontCache::get().typeface (FontCache::condensed, juce::jlimit (0, 1, index), false);
}

// Weights 0 to 3 share the medium face and higher ones take the bold. A size of 10 becomes a
// height of 13.55.
juce::Font condensedFont (float size, int weight, bool tabularFigures)
{
    return makeFont (FontCache::get().typeface (FontCache::condensed, weight <= 3 ? 0 : 1, tabularFigures), size * 1.355f, 0.02f);
}

juce::Font valueFont (float size, int weight)
{
    // Small sizes grow by one but not below 11: 9 becomes 11, 12 becomes 13, and 13 stays as it
    // is.
    const auto s = size < 13.0f ? juce::jmax (size + 1.0f, 11.0f) : size;
    return isBlack() ? condensedFont (s, weight, true) : uiFont (s * 1.08f, weight, true);
}

juce::Font displayFont (float size, int cssWeight)
{
    // Rounds a CSS weight to an index in steps of a hundred: up to 400 gives 0, 500 gives 1, 600
    // gives 2, 700 gives 3 and 800 gives 4.
    const auto index = cssWeight < 450 ? 0 : cssWeight < 550 ? 1
                                         : cssWeight < 650   ? 2
                                         : cssWeight < 750   ? 3
                                                             : 4;
    if (isBlack())
        return condensedFont (size, index, false);
    auto font = uiFont (size * 1.12f, index, false);
    // Heavier weights are set tighter: at height 40, index 2 loses 0.2 per character and index 3
    // loses 1.
    font.setExtraKerningFactor (index < 3 ? -0.005f : -0.025f);
    return font;
}

juce::Font captionFont (float size)
{
    const auto s = size < 13.0f ? juce::jmax (size + 1.0f, 11.0f) : size;
    if (isBlack())
        return condensedFont (s, 2, false);
    auto font = uiFont (s * 1.12f, 1, false);
    font.setExtraKerningFactor (0.01f);
    return font;
}

// The index is clamped per family, so weight 4 is extra bold in Geist but stops at bold in Inter.
juce::Font skinFont (float size, int weight)
{
    return isBlack() ? blackFont (size, weight) : uiFont (size * 1.12f, weight, false);
}

juce::Typeface::Ptr defaultSansTypeface (bool bold)
{
    if (isBlack())
        return condensedTypeface (0);
    return FontCache::get().typeface (FontCache::geist, bold ? 2 : 0, false);
}
} // namespace velor
