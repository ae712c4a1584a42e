#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace velor
{
/** Two complete settings, A and B, of which one is live (the current parameter values) and the
    other stored, so that the user can switch between them and copy one onto the other. Sends a
    change message after every switch, copy and restore. Message thread, except that a host may
    save the state (appendTo) on its own thread; the lock covers that. */
class ABCompare : public juce::ChangeBroadcaster
{
public:
    explicit ABCompare (juce::AudioProcessorValueTreeState& parameters);

    /** Makes slot 0 (A) or 1 (B) live: the settings being left are stored in their slot and the
        target's are applied, each changed parameter as an undoable gesture. */
    void switchTo (int slot);

    /** Stores the current settings in the slot that is not live; changes no parameter. */
    void copyLiveToOther();

    int getActiveSlot() const;

    /** Restores from a saved "AB_COMPARE" tree; anything else empties both slots with A live. */
    void restoreFrom (const juce::ValueTree& saved);

    /** Appends an "AB_COMPARE" child holding the live slot and the other slot's settings. */
    void appendTo (juce::ValueTree& state) const;

private:
    juce::AudioProcessorValueTreeState& parameters;
    std::array<juce::ValueTree, 2> slots;
    int liveSlot = 0;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ABCompare)
};
} // namespace velor
