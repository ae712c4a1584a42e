/*
 * Swaps the parameters between two settings. The live slot's tree may be empty or out of date,
 * since the parameters themselves hold its values; switchTo captures them on leaving, and appendTo
 * saves just the other tree. The lock guards the slots and liveSlot, and change messages go out
 * after it is released.
 */
#include "ABCompare.h"

#include "Snapshot.h"

namespace velor
{
ABCompare::ABCompare (juce::AudioProcessorValueTreeState& parametersToCompare)
    : parameters (parametersToCompare)
{
}

void ABCompare::switchTo (int slot)
{
    const auto target = juce::jlimit (0, 1, slot);
    juce::ValueTree settings;

    {
        const juce::ScopedLock scope (lock);
        if (target == liveSlot)
            return;

        slots[(size_t) liveSlot] = captureSnapshot (parameters);

        // The first switch to an empty slot shows the settings being left, so nothing jumps.
        if (! slots[(size_t) target].isValid())
            slots[(size_t) target] = slots[(size_t) liveSlot].createCopy();

        settings = slots[(size_t) target];
    }

    if (parameters.undoManager != nullptr)
        parameters.undoManager->beginNewTransaction ("A/B switch");

    // Applied with the lock released, because setting parameters calls into the host and
    // listeners, which may ask for the state in turn.
    applySnapshot (parameters, settings);

    {
        const juce::ScopedLock scope (lock);
        liveSlot = target;
    }

    sendChangeMessage();
}

void ABCompare::copyLiveToOther()
{
    {
        const juce::ScopedLock scope (lock);
        slots[(size_t) (1 - liveSlot)] = captureSnapshot (parameters);
    }

    sendChangeMessage();
}

int ABCompare::getActiveSlot() const
{
    const juce::ScopedLock scope (lock);
    return liveSlot;
}

void ABCompare::restoreFrom (const juce::ValueTree& saved)
{
    {
        const juce::ScopedLock scope (lock);
        slots = {};
        liveSlot = 0;

        if (saved.hasType ("AB_COMPARE"))
        {
            liveSlot = juce::jlimit (0, 1, (int) saved.getProperty ("active"));

            // The saved child belongs to the slot that is not live: with "active" 1 it goes to
            // slot 0. The live slot stays empty until switchTo captures it.
            if (saved.getNumChildren() > 0)
                slots[(size_t) (1 - liveSlot)] = saved.getChild (0).createCopy();
        }
    }

    sendChangeMessage();
}

void ABCompare::appendTo (juce::ValueTree& state) const
{
    juce::ValueTree compare ("AB_COMPARE");

    {
        const juce::ScopedLock scope (lock);
        compare.setProperty ("active", liveSlot, nullptr);

        const auto& other = slots[(size_t) (1 - liveSlot)];
        // A tree node can have just one parent, so a copy is attached and the stored slot stays
        // free for the next save.
        if (other.isValid())
            compare.appendChild (other.createCopy(), nullptr);
    }

    state.appendChild (compare, nullptr);
}
} // namespace velor
