#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace velor
{
/** A timer that calls a function: the small stand-in for `juce::TimedCallback`, which JUCE 7.0.5
    does not have. Message thread only. */
class TimedCallback : public juce::Timer
{
public:
    TimedCallback() = default;
    explicit TimedCallback (std::function<void()> callbackToUse)
        : callback (std::move (callbackToUse))
    {
    }
    ~TimedCallback() override { stopTimer(); }

    std::function<void()> callback;

private:
    void timerCallback() override
    {
        if (callback)
            callback();
    }
};
} // namespace velor
