/*
 * Moves values toward their targets and repaints a component on the frames where its step reports
 * movement. Each animation registers itself in one shared list, through which frameAll can drive
 * them without a vertical blank.
 */
#include "Animation.h"

#include <vector>

namespace velor
{
namespace
{
std::vector<Animation*>& liveAnimations()
{
    static std::vector<Animation*> list;
    return list;
}
} // namespace

bool Follower::advance (double dt) noexcept
{
    // A frame that takes no time (a clock behind the last frame's) moves nothing and must not repaint.
    if (current == target || dt <= 0.0)
        return false;
    // The exponential keeps the easing independent of the frame rate: with a 50 ms constant, one
    // 50 ms frame closes 63 % of the gap, as do two 25 ms frames.
    current += (target - current) * (float) (1.0 - std::exp (-dt * 1000.0 / (double) timeConstantMs));
    if (std::abs (target - current) < 0.0001f)
        current = target;
    return true;
}

Animation::Animation (juce::Component& owner, std::function<bool (double)> step)
    : component (owner)
    , stepFunction (std::move (step))
    , vblank (&owner, [this]
              { frame (juce::Time::getMillisecondCounterHiRes() * 0.001); })
{
    liveAnimations().push_back (this);
}

Animation::~Animation()
{
    auto& list = liveAnimations();
    list.erase (std::remove (list.begin(), list.end(), this), list.end());
}

void Animation::frame (double frameTimeSeconds)
{
    const auto dt = lastFrameTime > 0.0 ? juce::jlimit (0.0, 0.1, frameTimeSeconds - lastFrameTime) : 1.0 / 60.0;
    lastFrameTime = frameTimeSeconds;
    if (stepFunction && stepFunction (dt))
        component.repaint();
}

void Animation::frameAll (double frameTimeSeconds)
{
    // Looping over a copy lets a step create an animation, which joins from the next call.
    const auto list = liveAnimations();
    for (auto* animation : list)
        animation->frame (frameTimeSeconds);
}
} // namespace velor
