#include "HostLatency.h"

namespace velor
{
HostLatency::HostLatency (std::function<void (int)> tellHostAction)
    : tellHost (std::move (tellHostAction))
{
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
            messageThread = juce::Thread::getCurrentThreadId();
        startTimerHz (30);
    }
}

HostLatency::~HostLatency()
{
    stopTimer();
}

void HostLatency::report (int samples)
{
    // JUCE keeps the host's latency in a plain int that only the message thread may read.
    handedOver = samples;
    tellHost (samples);
}

void HostLatency::post (int samples)
{
    // Telling the host locks JUCE's listener list and posts a message: on the audio thread that
    // is left to the message thread, which picks the value up on its next timer tick. (Asking
    // JUCE which thread this is would itself take a lock.)
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr || juce::Thread::getCurrentThreadId() == messageThread.load())
        report (samples);
    else
        posted = samples;
}

void HostLatency::timerCallback()
{
    messageThread = juce::Thread::getCurrentThreadId();
    const auto latency = posted.exchange (-1);
    if (latency >= 0 && latency != handedOver.load())
        report (latency);
}
} // namespace velor
