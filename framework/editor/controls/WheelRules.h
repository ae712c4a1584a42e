#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

/** Mouse-wheel step rules: each returns the value one notch away from `value` (in parameter
    units) in `direction` (positive = up); `fine` is the Shift state. */
namespace velor::wheel
{
using Rule = std::function<float (float value, int direction, bool fine)>;

/** The next multiple of step (a fifth of it when fine) strictly beyond the value. */
Rule linear (float step);
/** The next listed value beyond the current one; `values` ascending. */
Rule list (std::vector<float> values);
/** Steps that grow with the value, as times in milliseconds are usually set. */
Rule time();
/** The rule that suits a parameter's kind and value text; empty when none does. */
Rule defaultFor (juce::RangedAudioParameter& parameter);
} // namespace velor::wheel
