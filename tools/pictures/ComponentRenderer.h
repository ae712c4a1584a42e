#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velor::render
{
/** Paints a component and its children into an image of its size times `scale`, in this process
    and without a window or a display, as a screen of that pixel density would show it. */
juce::Image renderComponent (juce::Component& component, float scale);

/** Writes an image as PNG, creating the folder; false when the file cannot be written. */
bool writePng (const juce::Image& image, const juce::File& file);
} // namespace velor::render
