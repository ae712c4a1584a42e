#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace velor
{
/** A value that eases toward its target with a time constant, one display frame at a time. */
struct Follower
{
    float current = 0.0f;
    float target = 0.0f;
    float timeConstantMs = 50.0f;

    /** Moves toward the target for dt seconds; returns whether it moved. */
    bool advance (double dt) noexcept;
    void snapTo (float value) noexcept { current = target = value; }
};

/** Drives a component's followers from the display's vertical blank. Each frame hands the step
    function the time since the previous frame (clamped to [0, 0.1] s, 1/60 s on the first); the
    step answers whether anything moved, and only then is the component repainted. Message thread
    only. */
class Animation
{
public:
    Animation (juce::Component& owner, std::function<bool (double dt)> step);
    ~Animation();

    /** Runs one frame at `frameTimeSeconds`. The vertical blank calls it with the wall clock. */
    void frame (double frameTimeSeconds);

    /** Runs one frame of every live animation at the given time, as a display frame would; lets
        tests and offline renders advance animations without a window. */
    static void frameAll (double frameTimeSeconds);

private:
    juce::Component& component;
    std::function<bool (double)> stepFunction;
    double lastFrameTime = 0.0;
    juce::VBlankAttachment vblank;

    JUCE_DECLARE_NON_COPYABLE (Animation)
};
} // namespace velor
