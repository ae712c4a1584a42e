#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace velor::test
{
/** Runs the message loop until `done` answers true or the time is up; JUCE compiles its own
    timed dispatch loop out of plug-in code. Returns what `done` answered last. */
template <typename Condition>
bool pumpMessagesUntil (Condition done, int milliseconds = 2000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}
} // namespace velor::test
