/*
 * Paints a component into an in-memory image and stores images as PNG files.
 */
#include "ComponentRenderer.h"

namespace velor::render
{
juce::Image renderComponent (juce::Component& component, float scale)
{
    // A component without width or height still gets an image of one pixel, because an empty image
    // could not be painted on or encoded.
    juce::Image image (juce::Image::ARGB,
                       juce::jmax (1, juce::roundToInt ((float) component.getWidth() * scale)),
                       juce::jmax (1, juce::roundToInt ((float) component.getHeight() * scale)),
                       true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, true);
    return image;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    if (! file.getParentDirectory().createDirectory())
        return false;
    // JUCE's FileOutputStream appends to an existing file, so the old picture has to go first.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (! stream.openedOk())
        return false;
    juce::PNGImageFormat png;
    return png.writeImageToStream (image, stream);
}
} // namespace velor::render
