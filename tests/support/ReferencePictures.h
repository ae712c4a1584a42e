#pragma once

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

namespace velor::test
{
/** Compares a rendered picture with the reference of the same name kept in tests/pictures, and
    leaves the render in the build folder's "pictures" for a person to look at. Fonts are embedded,
    so in-process renders repeat exactly on this platform; the tolerance only absorbs rounding that
    differs between compilers: a pixel differs when a channel is more than `channelTolerance` away,
    and the picture matches while at most `differingFraction` of its pixels differ. A mismatch also
    writes NAME-diff.png (differing pixels in red).

    The references are renders of the plain GCC build: builds by another compiler (the sanitiser
    modes) render and leave the picture but do not compare it.

    With VELOR_UPDATE_PICTURES=1 in the environment the render replaces the reference instead
    (`VELOR_UPDATE_PICTURES=1 scripts/test -R Pictures`); look at every changed picture before
    committing it. */
::testing::AssertionResult matchesReferencePicture (const juce::Image& rendered, const juce::String& name);

constexpr int channelTolerance = 8;
constexpr double differingFraction = 0.001;
} // namespace velor::test
