#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace fervo
{
/** The smoothing of a band's controls: each reaches the signal through a ramp of its own. Audio
    thread once prepared. */
using LinearSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

/** A control's smoother at rest at value, ramping over rampLength samples from now on. */
template <typename Smoother>
void resetControl (Smoother& control, int rampLength, float value) noexcept
{
    control.reset (rampLength);
    control.setCurrentAndTargetValue (value);
}

/** A control's new target, reached at once on a first block. */
template <typename Smoother>
void updateControl (Smoother& control, float value, bool firstBlock) noexcept
{
    control.setTargetValue (value);
    if (firstBlock)
        control.setCurrentAndTargetValue (control.getTargetValue());
}

/** A control and the coefficients design (value, sampleRate) makes for it: at rest they are made
    once for each new value, while the control ramps again every sample. Audio thread once
    prepared. */
template <typename Coefficients, Coefficients (*design) (float value, double sampleRate) noexcept>
class DesignedControl
{
public:
    void prepare (double rate, float value, int rampLength) noexcept
    {
        sampleRate = rate;
        resetControl (control, rampLength, value);
        rebuild (value);
    }

    /** Once per block; firstBlock jumps to the new value. */
    void update (float value, bool firstBlock) noexcept
    {
        updateControl (control, value, firstBlock);
        if (! control.isSmoothing() && control.getTargetValue() != madeFor)
            rebuild (control.getTargetValue());
    }

    /** Once per sample. */
    void step() noexcept
    {
        if (control.isSmoothing())
            rebuild (control.getNextValue());
    }

    bool isRamping() const noexcept { return control.isSmoothing(); }
    float getCurrentValue() const noexcept { return control.getCurrentValue(); }
    const Coefficients& get() const noexcept { return coefficients; }

private:
    void rebuild (float value) noexcept
    {
        coefficients = design (value, sampleRate);
        madeFor = value;
    }

    double sampleRate = 44100.0;
    LinearSmoother control;
    Coefficients coefficients;
    float madeFor = 0.0f;
};
} // namespace fervo
