/*
 * Runs property writes, tree copies and tree replacement under one lock.
 */
#include "StateProperties.h"

namespace velor
{
StateProperties::StateProperties (juce::AudioProcessorValueTreeState& parametersToGuard)
    : parameters (parametersToGuard)
{
}

void StateProperties::set (const juce::Identifier& name, const juce::var& value)
{
    const juce::ScopedLock scope (lock);
    // JUCE's locking inside copyState and replaceState does not cover this direct write.
    parameters.state.setProperty (name, value, nullptr);
}

juce::ValueTree StateProperties::copy()
{
    const juce::ScopedLock scope (lock);
    return parameters.copyState();
}

void StateProperties::replace (const juce::ValueTree& state)
{
    const juce::ScopedLock scope (lock);
    // Shares the caller's tree, so later set() calls change it too.
    parameters.replaceState (state);
}
} // namespace velor
