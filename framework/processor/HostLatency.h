#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace velor
{
/** Hands the plug-in's latency to the host. Telling the host is only safe on the message thread
    (or before the host processes, while it prepares), so a latency posted from the audio thread
    waits for the next tick of a 30 Hz timer on the message thread.

    Built and destroyed on the message thread, or anywhere when there is no message manager. */
class HostLatency : private juce::Timer
{
public:
    /** tellHost gives the host its new latency (setLatencySamples); it is called on the message
        thread, or by report() on the thread that calls it. */
    explicit HostLatency (std::function<void (int samples)> tellHost);
    ~HostLatency() override;

    /** The message thread, or the thread preparing the plug-in: tells the host at once. */
    void report (int samples);

    /** Any thread, no locks: tells the host at once when called on the message thread or when
        there is no message manager, else on the message thread's next timer tick. */
    void post (int samples);

    /** Any thread: the latency last handed to the host. */
    int now() const noexcept { return handedOver.load(); }

private:
    void timerCallback() override;

    const std::function<void (int)> tellHost;
    std::atomic<int> posted { -1 };
    std::atomic<int> handedOver { 0 };
    std::atomic<juce::Thread::ThreadID> messageThread { nullptr };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostLatency)
};
} // namespace velor
