/*
 * Renders a metal panel into an image and paints components from a cached copy of it. drawPanel
 * compares what the cache was rendered for with what is asked; on a difference it calls
 * panelImage, which layers shadows, body, face and screws in a design space where one unit is 0.8
 * screen pixels. The face's grain comes from grainImage, whose noise and shapes draw from one
 * random sequence, so the order of those draws decides the pattern. panelOpaqueArea relies on the
 * same corner rule as drawPanel.
 */
#include "Panel.h"

#include "framework/editor/base/RenderScaleHolder.h"

namespace quarn
{
namespace
{
/** The grain's random numbers: a 32-bit linear congruential generator whose upper 24 bits give a
    number in [0, 1). Deterministic per seed, so a panel always shows the same grain. */
class GrainRandom
{
public:
    // Unsigned arithmetic wraps modulo 2^32, so a negative seed is well defined, and because the
    // multiplier is odd, different seeds start from different states. Seed 0 starts at 1234567,
    // seed 1 at 2655670328.
    explicit GrainRandom (int seed)
        : state (1234567u - (juce::uint32) seed * 1640531535u)
    {
    }

    float next() noexcept
    {
        state = state * 1664525u + 1013904223u;
        // A 24-bit integer fits a float exactly, so the largest result is 16777215 / 16777216.
        // Converting all 32 bits could round up to a full 1.0.
        return (float) (state >> 8) / 16777216.0f;
    }

    float between (float low, float high) noexcept { return low + (high - low) * next(); }

private:
    juce::uint32 state;
};

/** Smoothly interpolated random values on a square grid of `cell` units. */
class ValueNoise
{
public:
    // Leaves spare columns and rows so that at() can read the neighbour to the right and below. At
    // 100 units wide with 34-unit cells, ceil(2.94) + 2 gives 5 columns, while x = 100 reads
    // columns 2 and 3. Filling the grid takes columns * rows numbers from the shared generator, so
    // its size shifts what later draws receive.
    ValueNoise (GrainRandom& random, float widthUnits, float heightUnits, float cellUnits)
        : cell (cellUnits)
        , columns ((int) std::ceil (widthUnits / cellUnits) + 2)
        , rows ((int) std::ceil (heightUnits / cellUnits) + 2)
    {
        values.resize ((size_t) (columns * rows));
        for (auto& v : values)
            v = random.next();
    }

    float at (float x, float y) const noexcept
    {
        // The limit of columns - 1.001 keeps ix + 1 inside the grid: with 5 columns gx stops at
        // 3.999, so the pair read is 3 and 4.
        const auto gx = juce::jlimit (0.0f, (float) columns - 1.001f, x / cell);
        const auto gy = juce::jlimit (0.0f, (float) rows - 1.001f, y / cell);
        const auto ix = (int) gx, iy = (int) gy;
        const auto sx = smooth (gx - (float) ix), sy = smooth (gy - (float) iy);
        const auto top = juce::jmap (sx, value (ix, iy), value (ix + 1, iy));
        const auto bottom = juce::jmap (sx, value (ix, iy + 1), value (ix + 1, iy + 1));
        return juce::jmap (sy, top, bottom);
    }

private:
    // Has zero slope at 0 and 1, so neighbouring cells meet without a crease. A quarter of the way
    // across gives 0.15625 instead of 0.25.
    static float smooth (float t) noexcept { return t * t * (3.0f - 2.0f * t); }
    float value (int x, int y) const noexcept { return values[(size_t) (y * columns + x)]; }

    float cell;
    int columns, rows;
    std::vector<float> values;
};

// Adds a swirl around each vortex to a drift to the right and slightly down, and returns a unit
// vector, so the caller sets the step length. Even vortices turn one way, odd ones the other. The
// swirl fades with distance: 30 units away its strength is 2600 / 1800, about 1.44, which
// outweighs the drift of about 1.02.
juce::Point<float> flowDirection (juce::Point<float> p, const std::array<juce::Point<float>, 4>& vortices)
{
    juce::Point<float> v (1.0f, 0.22f);
    for (size_t k = 0; k < vortices.size(); ++k)
    {
        const auto d = p - vortices[k];
        // At least 1, because the swirl is divided by it and a point may lie on a vortex centre.
        const auto distance = juce::jmax (1.0f, d.getDistanceFromOrigin());
        const auto strength = 2600.0f / (distance * distance + 900.0f) * (k % 2 == 0 ? 1.0f : -1.0f);
        v += juce::Point<float> (-d.y, d.x) * (strength / distance);
    }
    const auto length = juce::jmax (0.0001f, v.getDistanceFromOrigin());
    return v / length;
}

/** The face's grain: a dark diagonal base with noise, soft glows, wavy strata, flow lines bent by
    four vortices, rings, a dot lattice and scratches, all faint. */
juce::Image grainImage (float fw, float fh, float pixelsPerUnit, const std::array<juce::Colour, 14>& P, int seed)
{
    const auto width = juce::jmax (1, juce::roundToInt (fw * pixelsPerUnit));
    const auto height = juce::jmax (1, juce::roundToInt (fh * pixelsPerUnit));
    juce::Image image (juce::Image::ARGB, width, height, false);
    GrainRandom random (seed);

    {
        const ValueNoise coarse (random, fw, fh, 34.0f);
        const ValueNoise fine (random, fw, fh, 7.0f);
        // Its block ends before the Graphics context opens on the same image, so the pixels are
        // written back first.
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        for (int j = 0; j < height; ++j)
        {
            const auto y = ((float) j + 0.5f) / pixelsPerUnit;
            for (int i = 0; i < width; ++i)
            {
                const auto x = ((float) i + 0.5f) / pixelsPerUnit;
                const auto a = 0.55f * x / fw + 0.45f * y / fh;
                const auto base = a < 0.6f ? P[0].interpolatedWith (P[1], a / 0.6f)
                                           : P[1].interpolatedWith (P[2], juce::jlimit (0.0f, 1.0f, (a - 0.6f) / 0.4f));
                // The three terms add up to at most 0.175 either way, so red and green are scaled
                // by about 0.825 to 1.175. One random number is taken for each pixel, so the
                // shapes drawn afterwards depend on the image's pixel size as well as on the seed.
                const auto f = 0.2f * (coarse.at (x, y) - 0.5f) + 0.07f * (fine.at (x, y) - 0.5f) + 0.08f * (random.next() - 0.5f);
                const auto channel = [] (juce::uint8 c, float gain)
                { return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt ((float) c * gain)); };
                pixels.setPixelColour (i, j, juce::Colour (channel (base.getRed(), 1.0f + f), channel (base.getGreen(), 1.0f + f), channel (base.getBlue(), 1.0f + 0.9f * f)));
            }
        }
    }

    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (pixelsPerUnit));
    const auto ink = P[3];

    for (int i = 0; i < 7; ++i)
    {
        const juce::Point<float> centre (random.next() * fw, random.next() * fh);
        const auto radius = random.between (60.0f, 180.0f);
        g.setGradientFill (juce::ColourGradient (ink.withAlpha (0.05f), centre, ink.withAlpha (0.0f), centre.translated (radius, 0.0f), true));
        g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre));
    }

    // The edge of a stratum: a line falling 0.22 units per unit to the right, the slope of
    // flowDirection's drift, with two sine waves on it.
    struct Curve
    {
        float y0, d, e, f, gAmp, h;
        float at (float x) const { return y0 + 0.22f * x + f * std::sin (d * x + h) + gAmp * std::sin (e * x + 2.0f * h); }
    };
    std::vector<Curve> curves;
    // The edges sink by 0.22 * fw towards the right, so the first ones start above the top and
    // reach the face further along. The step is at least 5, which ends the loop. The braces
    // evaluate left to right, which fixes the random number each field gets.
    for (auto y0 = -fh / 2.0f; y0 < 1.5f * fh; y0 += random.between (5.0f, 27.0f))
        curves.push_back ({ y0, random.between (0.004f, 0.02f), random.between (0.01f, 0.04f), random.between (2.0f, 9.0f), random.between (1.0f, 4.0f), random.between (0.0f, juce::MathConstants<float>::twoPi) });

    const std::array<juce::Colour, 4> strataColours { juce::Colour (170, 170, 178).withAlpha (0.07f), juce::Colour (120, 120, 128).withAlpha (0.035f), juce::Colours::black.withAlpha (0.28f), juce::Colour (120, 120, 128).withAlpha (0.035f) };
    // Written as i + 1 < size so that it cannot wrap below zero when there are no curves.
    for (size_t i = 0; i + 1 < curves.size(); ++i)
    {
        juce::Path band, edge;
        // Steps of 6 units, with the last point pulled back to the right edge exactly: a face 20
        // units wide gets 0, 6, 12, 18 and 20.
        for (auto x = 0.0f;; x += 6.0f)
        {
            const auto cx = juce::jmin (x, fw);
            if (x == 0.0f)
            {
                band.startNewSubPath (cx, curves[i].at (cx));
                edge.startNewSubPath (cx, curves[i].at (cx));
            }
            else
            {
                band.lineTo (cx, curves[i].at (cx));
                edge.lineTo (cx, curves[i].at (cx));
            }
            if (cx >= fw)
                break;
        }
        // Back along the lower curve from right to left, so that closing the path encloses the
        // band instead of crossing it.
        for (auto x = fw;; x -= 6.0f)
        {
            const auto cx = juce::jmax (x, 0.0f);
            band.lineTo (cx, curves[i + 1].at (cx));
            if (cx <= 0.0f)
                break;
        }
        band.closeSubPath();
        g.setColour (strataColours[i % 4]);
        g.fillPath (band);

        // About 22 in 100 bands get a light upper edge. The two further random numbers are taken
        // only then, so this test also steers what follows.
        if (random.next() < 0.22f)
        {
            g.setColour (juce::Colour (225, 225, 232).withAlpha (random.between (0.08f, 0.18f)));
            g.strokePath (edge, juce::PathStrokeType (random.between (0.5f, 1.3f)));
        }
    }

    const std::array<juce::Point<float>, 4> vortices { juce::Point<float> (0.24f * fw, 0.5f * fh),
                                                       juce::Point<float> (0.62f * fw, 0.35f * fh),
                                                       juce::Point<float> (0.88f * fw, 0.75f * fh),
                                                       juce::Point<float> (0.45f * fw, 0.95f * fh) };
    // Each line starts on the left edge and follows the flow for up to 260 steps of 3 units, 780
    // units in all, or until it is more than 10 units outside the face.
    for (int line = 0; line < 170; ++line)
    {
        juce::Point<float> p (0.0f, random.next() * fh);
        const auto alpha = random.between (0.08f, 0.18f);
        juce::Path path;
        path.startNewSubPath (p);
        for (int step = 0; step < 260; ++step)
        {
            p += flowDirection (p, vortices) * 3.0f;
            path.lineTo (p);
            if (p.x < -10.0f || p.x > fw + 10.0f || p.y < -10.0f || p.y > fh + 10.0f)
                break;
        }
        const auto colour = line % 3 == 2 ? P[4] : ink;
        g.setColour (colour.withAlpha (alpha * 0.3f));
        g.strokePath (path, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (colour.withAlpha (alpha));
        g.strokePath (path, juce::PathStrokeType (0.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    for (const auto centre : vortices)
    {
        for (auto r = 5.0f; r <= 80.0f; r += 6.0f)
        {
            g.setColour (ink.withAlpha (0.13f * (1.0f - r / 80.0f)));
            g.drawEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre), 0.6f);
        }
        g.setGradientFill (juce::ColourGradient (ink.withAlpha (0.16f), centre, ink.withAlpha (0.0f), centre.translated (60.0f, 0.0f), true));
        g.fillEllipse (juce::Rectangle<float> (120.0f, 120.0f).withCentre (centre));
    }

    g.setColour (ink.withAlpha (0.07f));
    int row = 0;
    // Odd rows are shifted by 7, half the spacing, so the dots are staggered: 3, 17, 31 in one row
    // and 10, 24, 38 in the next.
    for (auto y = 6.0f; y < fh; y += 12.0f, ++row)
        for (auto x = (row % 2 == 1 ? 7.0f : 0.0f) + 3.0f; x < fw; x += 14.0f)
            g.fillEllipse (x - 0.5f, y - 0.5f, 1.0f, 1.0f);

    for (int i = 0; i < 28; ++i)
    {
        const juce::Point<float> start (random.next() * fw, random.next() * fh);
        // The power favours short scratches: a random 0.5 gives about 28 units, though the range
        // reaches 114.
        const auto length = 4.0f + 110.0f * std::pow (random.next(), 2.2f);
        const auto angle = random.between (-0.6f, 0.6f) + (random.next() < 0.5f ? 0.0f : juce::MathConstants<float>::pi);
        g.setColour (ink.withAlpha (random.between (0.05f, 0.14f)));
        g.drawLine ({ start, start + juce::Point<float> (std::cos (angle), std::sin (angle)) * length }, 0.5f);
    }

    return image;
}

void fillQuad (juce::Graphics& g, std::initializer_list<juce::Point<float>> corners, juce::Colour colour)
{
    juce::Path quad;
    for (auto p : corners)
        quad.isEmpty() ? quad.startNewSubPath (p) : quad.lineTo (p);
    quad.closeSubPath();
    g.setColour (colour);
    g.fillPath (quad);
}

// Paints an offset shadow, the lit head and then the hexagonal socket. The corner index turns the
// socket to 0.2, 0.8, 1.4 or 2.0 radians, so the four screws do not look alike.
void drawScrew (juce::Graphics& g, juce::Point<float> centre, int cornerIndex, const std::array<juce::Colour, 14>& P)
{
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.fillEllipse (juce::Rectangle<float> (10.8f, 10.8f).withCentre (centre.translated (0.8f, 1.4f)));

    const auto head = juce::Rectangle<float> (10.0f, 10.0f).withCentre (centre);
    juce::ColourGradient gradient (P[9], centre.translated (-1.8f, -2.0f), P[11], centre.translated (3.2f, 3.0f), false);
    gradient.addColour (0.45, P[10]);
    g.setGradientFill (gradient);
    g.fillEllipse (head);
    g.setColour (P[3].withAlpha (0.25f));
    g.drawEllipse (head.reduced (0.4f), 0.8f);

    juce::Path socket;
    socket.addPolygon (centre, 6, 2.2f, 0.2f + 0.6f * (float) cornerIndex);
    g.setColour (juce::Colour (0xFF050407));
    g.fillPath (socket);
}

// Takes a width in screen pixels but returns the cut in design units: 18 units are 14.4 screen
// pixels. drawPanel and panelOpaqueArea must both use it, or the area reported as opaque would no
// longer fit the cut corners.
float panelCorner (float width)
{
    return width >= 120.0f ? 18.0f : 12.0f;
}
} // namespace

// Runs clockwise from the left end of the top edge. The cut is used as given; beyond half the
// shorter side the edges would cross.
juce::Path chamferedRect (juce::Rectangle<float> area, float cut)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    juce::Path p;
    p.startNewSubPath (x + cut, y);
    p.lineTo (x + w - cut, y);
    p.lineTo (x + w, y + cut);
    p.lineTo (x + w, y + h - cut);
    p.lineTo (x + w - cut, y + h);
    p.lineTo (x + cut, y + h);
    p.lineTo (x, y + h - cut);
    p.lineTo (x, y + cut);
    p.closeSubPath();
    return p;
}

// The body spans (0, 0) to (u, v) in design units; size and highlightCentre come in screen pixels,
// corner in units. For 200 pixels at scale 2, u is 250 and the image is (200 + 64) * 2 = 528
// pixels wide.
juce::Image panelImage (juce::Point<int> size, float scale, Finish finish, int seed, juce::Point<float> highlightCentre, float corner)
{
    const auto& P = finishPalette (finish);
    const auto w = (float) size.x, h = (float) size.y;
    const auto u = w / 0.8f, v = h / 0.8f, c = corner;

    juce::Image image (juce::Image::ARGB,
                       juce::jmax (1, juce::roundToInt ((w + 64.0f) * scale)),
                       juce::jmax (1, juce::roundToInt ((h + 64.0f) * scale)),
                       true);
    juce::Graphics g (image);
    // The translation comes before the scaling, so its 40 is in units: 40 * 0.8 gives the 32-pixel
    // margin.
    const auto design = juce::AffineTransform::translation (40.0f, 40.0f).scaled (0.8f * scale);
    g.addTransform (design);

    const auto outline = chamferedRect ({ 0.0f, 0.0f, u, v }, c);
    juce::DropShadow (juce::Colours::black.withAlpha (0.55f), 30, {}).drawForPath (g, outline);
    // Reaches 14 + 22 = 36 units below the body, which still fits the 40-unit margin. The lower
    // limit of 0 keeps sizes from turning negative on tiny panels.
    juce::DropShadow (juce::Colours::black.withAlpha (0.95f), 22, { 0, 14 }).drawForPath (g, chamferedRect ({ 4.0f, 8.0f, juce::jmax (0.0f, u - 8.0f), juce::jmax (0.0f, v - 8.0f) }, c));

    juce::ColourGradient body (P[5], 0.0f, 0.0f, P[8], 0.35f * u, 1.4f * v, false);
    body.addColour (0.22, P[6]);
    body.addColour (0.7, P[7]);
    g.setGradientFill (body);
    g.fillPath (outline);

    fillQuad (g, { { 0.0f, c }, { c, 0.0f }, { c + 2.5f, 2.5f }, { 2.5f, c + 2.5f } }, P[3].withAlpha (0.55f));
    fillQuad (g, { { u - c, 0.0f }, { u, c }, { u - 2.5f, c + 2.5f }, { u - c - 2.5f, 2.5f } }, P[3].withAlpha (0.22f));
    fillQuad (g, { { 0.0f, v - c }, { c, v }, { c + 2.5f, v - 2.5f }, { 2.5f, v - c - 2.5f } }, juce::Colours::black.withAlpha (0.35f));
    fillQuad (g, { { u, v - c }, { u - c, v }, { u - c - 2.5f, v - 2.5f }, { u - 2.5f, v - c - 2.5f } }, juce::Colours::black.withAlpha (0.6f));

    const auto fw = juce::jmax (0.0f, u - 6.0f), fh = juce::jmax (0.0f, v - 6.0f);
    const juce::Rectangle<float> face (3.0f, 3.0f, fw, fh);
    // grainImage divides by the face's width and height, so a panel of 4 screen pixels or less
    // either way, 5 units, gets no face.
    if (fw > 0.0f && fh > 0.0f)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (chamferedRect (face, c - 1.0f));

        {
            // The grain is rendered at the image's own resolution and placed on whole pixels.
            juce::Graphics::ScopedSaveState unscaled (g);
            g.addTransform (design.inverted());
            const auto origin = face.getTopLeft().transformedBy (design);
            g.drawImageAt (grainImage (fw, fh, 0.8f * scale, P, seed), juce::roundToInt (origin.x), juce::roundToInt (origin.y));
        }

        juce::ColourGradient sheen (P[3].withAlpha (0.1f), 3.0f, 3.0f, P[3].withAlpha (0.0f), 0.55f * fw + 3.0f, fh + 3.0f, false);
        sheen.addColour (0.3, P[3].withAlpha (0.02f));
        g.setGradientFill (sheen);
        g.fillRect (face);

        const juce::Point<float> glowCentre (0.2f * fw + 3.0f, 3.0f - 0.4f * fh);
        g.setGradientFill (juce::ColourGradient (P[3].withAlpha (0.12f), glowCentre, P[3].withAlpha (0.0f), glowCentre.translated (0.5f * fw, 0.0f), true));
        g.fillRect (face);

        if (finish == Finish::Black)
        {
            juce::ColourGradient streak (juce::Colours::transparentWhite, face.getTopLeft(), juce::Colours::transparentWhite, face.getBottomRight(), false);
            streak.addColour (0.18, juce::Colours::transparentWhite);
            streak.addColour (0.26, juce::Colours::white.withAlpha (0.045f));
            streak.addColour (0.3, juce::Colours::transparentWhite);
            g.setGradientFill (streak);
            g.fillRect (face);
        }

        juce::ColourGradient shade (juce::Colours::transparentBlack, 0.0f, face.getY(), juce::Colours::black.withAlpha (0.35f), 0.0f, face.getBottom(), false);
        shade.addColour (0.6, juce::Colours::black.withAlpha (0.05f));
        g.setGradientFill (shade);
        g.fillRect (face);

        const auto specular = highlightCentre / 0.8f;
        juce::ColourGradient spot (juce::Colours::white.withAlpha (0.17f), specular, juce::Colours::transparentWhite, specular.translated (250.0f, 0.0f), true);
        spot.addColour (0.35, juce::Colours::white.withAlpha (0.085f));
        spot.addColour (0.7, juce::Colours::white.withAlpha (0.015f));
        juce::Graphics::ScopedSaveState squashed (g);
        // Flattens the round spot about its own centre: its 250-unit radius stays in width and
        // becomes 150 in height. The 500-unit square holds the whole circle, and the face's clip
        // still applies.
        g.addTransform (juce::AffineTransform::scale (1.0f, 0.6f, specular.x, specular.y));
        g.setGradientFill (spot);
        g.fillRect (juce::Rectangle<float> (500.0f, 500.0f).withCentre (specular));
    }

    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.strokePath (chamferedRect ({ 3.5f, 3.5f, juce::jmax (0.0f, fw - 1.0f), juce::jmax (0.0f, fh - 1.0f) }, c - 1.0f), juce::PathStrokeType (1.0f));

    g.setColour (P[3].withAlpha (0.22f));
    g.drawLine (c + 3.0f, 4.5f, fw + 3.0f - c, 4.5f, 1.0f);

    const std::array<juce::Point<float>, 4> screws { juce::Point<float> (14.0f, 14.0f), { u - 14.0f, 14.0f }, { 14.0f, v - 14.0f }, { u - 14.0f, v - 14.0f } };
    for (size_t i = 0; i < screws.size(); ++i)
        drawScrew (g, screws[i], (int) i, P);

    return image;
}

juce::RectangleList<int> panelOpaqueArea (juce::Rectangle<int> area)
{
    // The body's corners are cut at the design's 0.8 scale, and one more pixel keeps clear of the edge.
    const auto cut = (int) std::ceil (0.8f * panelCorner ((float) area.getWidth())) + 1;
    juce::RectangleList<int> opaque;
    // Two overlapping rectangles form a cross that leaves out the corners. A 200-pixel-wide panel
    // has a cut of ceil(14.4) + 1 = 16, a 100-pixel-wide one ceil(9.6) + 1 = 11.
    opaque.add (area.reduced (cut, 1));
    opaque.add (area.reduced (1, cut));
    return opaque;
}

void drawPanel (PanelCache& cache, juce::Graphics& g, juce::Component& component, juce::Rectangle<int> area, Finish finish, int seed)
{
    const auto scale = velor::stableRenderScale (g, component, 2.0f, 4.0f);
    // The highlight position and corner are derived from the width, so they need no fields of
    // their own here. The tolerance keeps tiny differences in scale from causing a new render.
    if (cache.image.isNull() || cache.width != area.getWidth() || cache.height != area.getHeight()
        || std::abs (cache.scale - scale) > 0.01f || cache.finish != finish || cache.seed != seed)
    {
        cache.width = area.getWidth();
        cache.height = area.getHeight();
        cache.scale = scale;
        cache.finish = finish;
        cache.seed = seed;
        const auto w = (float) area.getWidth();
        cache.image = panelImage ({ area.getWidth(), area.getHeight() }, scale, finish, seed, { 0.3f * w, 6.4f }, panelCorner (w));
        ++cache.renders;
        // The resampled copy was made from the old image, so it has to go with it.
        cache.resampled = {};
    }

    // Steps back by the image's 32-pixel shadow margin, so the body itself lands on `area`.
    const auto origin = area.getPosition().toFloat() - juce::Point<float> (32.0f, 32.0f);
    const auto physical = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The resampled copy serves when the device's scale differs from the cached one and the
    // image's corner falls on a whole device pixel, so that its pixels map one to one. From scale
    // 2 to 1.25, an image 528 pixels wide becomes 330.
    if (physical > 0.0f && std::abs (physical - cache.scale) > 1.0e-4f && velor::onWholeDevicePixel (component, origin, physical))
    {
        if (cache.resampled.isNull() || std::abs (cache.resampledScale - physical) > 1.0e-4f)
        {
            cache.resampled = juce::Image (juce::Image::ARGB,
                                           juce::jmax (1, juce::roundToInt ((float) cache.image.getWidth() * physical / cache.scale)),
                                           juce::jmax (1, juce::roundToInt ((float) cache.image.getHeight() * physical / cache.scale)),
                                           true);
            cache.resampledScale = physical;
            juce::Graphics resampler (cache.resampled);
            // The same resampling the display would otherwise do on every paint, done once.
            resampler.drawImageTransformed (cache.image, juce::AffineTransform::scale (physical / cache.scale));
        }
        g.drawImageTransformed (cache.resampled, juce::AffineTransform::scale (1.0f / physical).translated (origin));
        return;
    }

    // Moves the image onto a whole image pixel: at scale 2, 10.3 becomes round(20.6) / 2 = 10.5.
    const auto snap = [&] (float position)
    { return std::round (cache.scale * position) / cache.scale; };
    g.drawImageTransformed (cache.image,
                            juce::AffineTransform::scale (1.0f / cache.scale)
                                .translated (snap (origin.x), snap (origin.y)));
}
} // namespace quarn
