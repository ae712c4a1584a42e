/*
 * Checks a rendered picture against a stored one, pixel by pixel. The render is written to disk
 * first; then the build mode or the environment may end the check early, and otherwise the
 * reference is loaded, its size compared and the differing pixels counted. They are also marked in
 * a second image, which is written out just when too many differ.
 */
#include "support/ReferencePictures.h"

#include "pictures/ComponentRenderer.h"

namespace velor::test
{
namespace
{
// The channel that is furthest off decides, alpha included: (10, 20, 30, 255) against (12, 29, 30,
// 255) gives 9, which is over the tolerance of 8.
int largestChannelDifference (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs ((int) a.getRed() - (int) b.getRed()),
                       std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()),
                       std::abs ((int) a.getAlpha() - (int) b.getAlpha()));
}
} // namespace

::testing::AssertionResult matchesReferencePicture (const juce::Image& rendered, const juce::String& name)
{
    // Written before anything can fail, so a missing reference or a mismatch still leaves the
    // render to look at.
    const auto renderedFile = juce::File (VELOR_PICTURE_DIR).getChildFile (name);
    const auto referenceFile = juce::File (VELOR_REFERENCE_PICTURE_DIR).getChildFile (name);
    if (! render::writePng (rendered, renderedFile))
        return ::testing::AssertionFailure() << "could not write " << renderedFile.getFullPathName();

#if defined(VELOR_COMPARE_PICTURES) && ! VELOR_COMPARE_PICTURES
    return ::testing::AssertionSuccess();
#endif

    if (juce::SystemStats::getEnvironmentVariable ("VELOR_UPDATE_PICTURES", {}) == "1")
    {
        if (! renderedFile.copyFileTo (referenceFile))
            return ::testing::AssertionFailure() << "could not update " << referenceFile.getFullPathName();
        return ::testing::AssertionSuccess();
    }

    const auto reference = juce::ImageFileFormat::loadFrom (referenceFile);
    if (! reference.isValid())
        return ::testing::AssertionFailure() << "no reference picture " << referenceFile.getFullPathName()
                                             << " (VELOR_UPDATE_PICTURES=1 makes it from the render)";
    // The loop below uses the render's coordinates for both images, so their sizes must agree
    // first.
    if (reference.getBounds() != rendered.getBounds())
        return ::testing::AssertionFailure() << name << " is " << rendered.getWidth() << " x " << rendered.getHeight()
                                             << ", its reference " << reference.getWidth() << " x " << reference.getHeight();

    // Starts out cleared to transparent, so the red pixels are the only visible ones.
    juce::Image diff (juce::Image::ARGB, rendered.getWidth(), rendered.getHeight(), true);
    juce::int64 differing = 0;
    int largest = 0;
    for (int y = 0; y < rendered.getHeight(); ++y)
    {
        for (int x = 0; x < rendered.getWidth(); ++x)
        {
            const auto difference = largestChannelDifference (rendered.getPixelAt (x, y), reference.getPixelAt (x, y));
            // Taken over all pixels, including those within the tolerance.
            largest = juce::jmax (largest, difference);
            if (difference > channelTolerance)
            {
                ++differing;
                diff.setPixelAt (x, y, juce::Colours::red);
            }
        }
    }

    const auto pixels = (double) rendered.getWidth() * rendered.getHeight();
    // A 400 x 300 picture has 120000 pixels, so 120 may differ and the 121st makes it fail.
    if ((double) differing > differingFraction * pixels)
    {
        const auto diffFile = renderedFile.getSiblingFile (renderedFile.getFileNameWithoutExtension() + "-diff.png");
        render::writePng (diff, diffFile);
        return ::testing::AssertionFailure() << name << ": " << differing << " of " << (juce::int64) pixels
                                             << " pixels differ from the reference by more than " << channelTolerance
                                             << " (largest " << largest << "); see " << diffFile.getFullPathName();
    }
    return ::testing::AssertionSuccess();
}
} // namespace velor::test
