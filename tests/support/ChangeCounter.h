#pragma once

#include <juce_events/juce_events.h>

namespace velor::test
{
/** Counts the change messages of a broadcaster, delivering pending ones on demand. */
class ChangeCounter : private juce::ChangeListener
{
public:
    explicit ChangeCounter (juce::ChangeBroadcaster& broadcasterToWatch)
        : broadcaster (broadcasterToWatch)
    {
        broadcaster.addChangeListener (this);
    }

    ~ChangeCounter() override { broadcaster.removeChangeListener (this); }

    /** Delivers what is pending and returns the count so far. */
    int count()
    {
        broadcaster.dispatchPendingMessages();
        return received;
    }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++received; }

    juce::ChangeBroadcaster& broadcaster;
    int received = 0;
};

/** Counts what the host hears of a processor: value changes and gesture begins. */
class HostCounter : private juce::AudioProcessorListener
{
public:
    explicit HostCounter (juce::AudioProcessor& processorToWatch)
        : processor (processorToWatch)
    {
        processor.addListener (this);
    }

    ~HostCounter() override { processor.removeListener (this); }

    int changes = 0, gestures = 0;

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }

    juce::AudioProcessor& processor;
};
} // namespace velor::test
