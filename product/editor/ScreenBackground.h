#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervo
{
/** The band display's still artwork: the dark backdrop with its faint rings and the frequency and
    level grids with their labels, rendered once into an image at the display's render scale and
    then only blitted. Message thread only. */
class ScreenBackground
{
public:
    /** The level span the grid is laid out for; the analyser's range menu does not move it. */
    static constexpr float topDb = 3.0f, floorDb = -83.0f;

    /** The artwork of a display of `size` with its plot, at `scale` pixels per point; the cached
        image is rebuilt only when the size or the scale changed. */
    const juce::Image& imageFor (juce::Rectangle<int> size, juce::Rectangle<float> plot, float scale);

    /** The artwork of imageFor already resampled to `physicalScale` pixels per point, so that a
        frame blits it 1:1 instead of scaling the whole image down; rebuilt only when the size or
        either scale changed. */
    const juce::Image& resampledFor (juce::Rectangle<int> size, juce::Rectangle<float> plot, float renderScale, float physicalScale);

    /** A copy of `artwork` with `area` (in its pixels) tinted by `colour`, for a display
        that composes its frames on it; rebuilt only when one of them changed. */
    const juce::Image& tinted (const juce::Image& artwork, juce::Rectangle<float> area, juce::Colour colour);

    /** Changes whenever the image that tinted returns is drawn again. */
    int getTintRevision() const noexcept { return tintRevision; }

    /** How many times the artwork was rendered. */
    int getRenderCount() const noexcept { return renders; }

private:
    static juce::Image render (juce::Rectangle<int> size, juce::Rectangle<float> plot, float scale);
    static void paintBackdrop (juce::Graphics& g, juce::Rectangle<float> bounds);
    static void paintFrequencyGrid (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Rectangle<float> plot);
    static void paintLevelGrid (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Rectangle<float> plot);

    juce::Image image, resampled, tintedImage;
    const juce::ImagePixelData* tintedArtwork = nullptr;
    juce::Rectangle<float> tintedArea;
    juce::Colour tintedColour;
    /** What an image was made for: size, render scale in hundredths, physical scale in 10000ths. */
    struct Key
    {
        int width = 0, height = 0, scale = 0, physicalScale = 0;
        bool operator== (const Key&) const = default;
    };
    Key key, resampledKey;
    int renders = 0, tintRevision = 0;
};
} // namespace fervo
