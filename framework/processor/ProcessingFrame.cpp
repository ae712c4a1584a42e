/*
 * Wraps an engine so that bypass, delta listening, latency changes and restarts are heard as fades
 * instead of jumps. Each block passes through in a fixed order: pending resets and processing gaps
 * first, then a delayed dry copy is taken, then the engine runs or the block is bypassed, then
 * delta and declick are applied. The dry copy in dryBuffer is shared by the bypass mix, the
 * loudness matcher and the delta stage. prepare() must come before start(), and start() before the
 * first process().
 */
#include "ProcessingFrame.h"

namespace velor
{
ProcessingFrame::ProcessingFrame (Engine& engineToWrap)
    : engine (engineToWrap)
{
}

void ProcessingFrame::prepare (double newSampleRate, int maximumBlockSize, int numChannels, bool bypassOn)
{
    dryBuffer.setSize (numChannels, maximumBlockSize);
    alignedDryBuffer.setSize (numChannels, maximumBlockSize);

    dryDelay.prepare (juce::jmax (1, numChannels), dryDelayCapacity);

    // About 10 ms, for instance 480 samples at 48 kHz, and at least one sample even at very low
    // rates.
    crossfadeLength = juce::jmax (1, (int) std::nearbyint (newSampleRate * 0.01));

    bypassGain.reset ((int) std::floor (newSampleRate * 0.03));
    bypassGain.setCurrentAndTargetValue (bypassOn ? 0.0f : 1.0f);
    deltaGain.reset ((int) std::floor (newSampleRate * 0.02));
    deltaGain.setCurrentAndTargetValue (deltaListening.load() ? 1.0f : 0.0f);

    loudnessMatcher.prepare (newSampleRate);

    sampleRate = newSampleRate;
    declickLength = juce::jmax (1, (int) std::lround (newSampleRate * 0.007));
    // A position equal to the length means that no declick ramp is running.
    declickPosition = declickLength;
    declickPending = false;
    lastOutput = {};
    declickOffset = {};
    // Zero stands for "no block processed yet", so process() stores 1 when the clock itself reads
    // 0.
    lastBlockTime = 0;
    expectedPlayPosition = -1;
}

void ProcessingFrame::start()
{
    engine.reset();

    engineFirstBlock = true;
    resetPending = false;
    wetMuteRemaining = 0;
    settleActive = false;
    fadeOutRemaining = 0;
    snapBypass = true;

    // The engine may have reported its latency after prepare(), so the dry delay is set again
    // here, without a fade because nothing is playing.
    dryDelay.setDelayNow (dryDelayFor (reportedLatency));
}

// True while a stage mixes in or subtracts the dry signal, or is about to. The deltaListening flag
// is read as well as deltaGain because the gain takes up the flag only in applyDelta(), after the
// engine has run.
bool ProcessingFrame::mayDryBeHeard() const noexcept
{
    return bypassGain.isSmoothing() || bypassGain.getTargetValue() < 1.0f
           || wetMuteRemaining > 0 || fadeOutRemaining > 0
           || deltaGain.isSmoothing() || deltaGain.getTargetValue() > 0.0f || deltaListening.load();
}

void ProcessingFrame::setLatency (int samples, bool preparing) noexcept
{
    if (samples == reportedLatency)
        return;

    reportedLatency = samples;
    // While settling, a latency beyond the samples produced so far makes processWet() fade to dry
    // right after the engine returns, so the delay change must already be smooth.
    const auto fade = ! preparing && (mayDryBeHeard() || (settleActive && samples > settleElapsed));

    if (fade)
        dryDelay.setDelayWithCrossfade (dryDelayFor (samples), crossfadeLength);
    else
        dryDelay.setDelayNow (dryDelayFor (samples));
}

void ProcessingFrame::restartEngine (bool snapToTarget)
{
    dryDelay.clear();
    dryDelay.setDelayNow (dryDelayFor (reportedLatency));
    engine.reset();
    engineFirstBlock = true;
    wetMuteRemaining = 0;
    settleActive = false;
    fadeOutRemaining = 0;
    snapBypass = snapToTarget;
}

void ProcessingFrame::handleResetRequest (juce::uint32 now)
{
    // Reading and clearing in one step keeps a request that arrives from another thread during the
    // restart; it is served in the next block.
    if (! resetPending.exchange (false))
        return;

    restartEngine (true);
    // Only a reset while audio was flowing leaves a jump worth ramping out.
    declickPending = lastBlockTime != 0 && now - lastBlockTime < 100;
}

void ProcessingFrame::handleProcessingGap (const Block& block)
{
    // An offline render may take any time over a block: the wall clock says nothing there.
    if (lastBlockTime == 0 || block.now - lastBlockTime <= 250 || block.offline)
        return;

    // The host stopped calling us for a while. If its transport kept running at our rate, the
    // music goes on where it was expected: bring the wet back with a fade rather than a jump.
    const auto elapsed = (double) (block.now - lastBlockTime) * 0.001 * sampleRate;
    // The transport's advance may differ from the elapsed time by 10% plus 150 ms. At 48 kHz a gap
    // of 1000 ms gives 48000 samples with a tolerance of 12000, so an advance from 36000 to 60000
    // counts as continued.
    const auto continued = block.playPosition >= 0 && expectedPlayPosition >= 0
                           && std::abs ((double) (block.playPosition - expectedPlayPosition) - elapsed) <= 0.1 * elapsed + 0.15 * sampleRate;

    restartEngine (! continued);

    // With snapBypass off, a gain of zero makes process() ramp the wet up, which also starts the
    // settle phase in processWet().
    if (continued && ! block.bypassOn)
        bypassGain.setCurrentAndTargetValue (0.0f);
}

void ProcessingFrame::process (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain, const Block& block)
{
    const auto numSamples = main.getNumSamples();

    handleResetRequest (block.now);
    handleProcessingGap (block);

    if (numSamples > dryBuffer.getNumSamples())
    {
        // A block longer than prepared grows the buffers here, and they keep that size for later
        // blocks. Old contents need not survive, as they are rewritten before use.
        dryBuffer.setSize (dryBuffer.getNumChannels(), numSamples, false, false, true);
        alignedDryBuffer.setSize (alignedDryBuffer.getNumChannels(), numSamples, false, false, true);
    }

    // When snapping straight into bypass, the delay takes the engine's own latency before the dry
    // signal is read, so the first bypassed block is already aligned.
    if (snapBypass && block.bypassOn)
        if (const auto latency = engine.latency(); latency >= 0)
            dryDelay.setDelayNow (juce::jmin (latency, maximumDryDelay));

    const auto numChannels = juce::jmin (dryBuffer.getNumChannels(), main.getNumChannels());
    // The engine overwrites main in place, so the dry copy has to be taken first.
    dryDelay.process (main, dryBuffer, numChannels, numSamples);

    const auto wetTarget = block.bypassOn ? 0.0f : 1.0f;
    if (snapBypass)
    {
        snapBypass = false;
        bypassGain.setCurrentAndTargetValue (wetTarget);
    }
    else
    {
        bypassGain.setTargetValue (wetTarget);
    }

    // The engine keeps running until the ramp towards bypass has finished; only a gain resting at
    // zero takes the bypassed path.
    if (bypassGain.isSmoothing() || bypassGain.getTargetValue() != 0.0f)
        processWet (main, sidechain, numChannels, numSamples, wetTarget);
    else
        processBypassed (main, numChannels);

    applyDelta (main, numChannels, numSamples);
    applyDeclick (main, numChannels, numSamples);

    if (numSamples >= 1)
    {
        // Taken after delta and declick, so a later declick ramp starts from the sample that was
        // really output. The arrays hold two channels at most.
        for (int ch = 0; ch < juce::jmin (numChannels, 2); ++ch)
            lastOutput[(size_t) ch] = main.getSample (ch, numSamples - 1);
        lastBlockTime = block.now != 0 ? block.now : 1;
    }

    expectedPlayPosition = block.playPosition < 0 ? -1 : block.playPosition + numSamples;
}

void ProcessingFrame::processWet (juce::AudioBuffer<float>& main,
                                  juce::AudioBuffer<float>* sidechain,
                                  int numChannels,
                                  int numSamples,
                                  float wetTarget)
{
    const auto first = engineFirstBlock;
    const auto startsSettle = first && bypassGain.isSmoothing();
    if (startsSettle)
    {
        // The engine restarts from silence: until it has produced latency-many samples its
        // output is not yet the delayed input, so the dry signal stands in for it.
        wetMuteRemaining = reportedLatency;
        settleActive = true;
        settleElapsed = 0;
        fadeOutRemaining = 0;
    }

    // The engine may call setLatency() from inside process(), which changes reportedLatency during
    // the call; the two copies reveal that.
    const auto latencyBefore = reportedLatency;
    engine.process (main, sidechain, first);
    const auto latencyAfter = reportedLatency;

    if (startsSettle && latencyAfter != latencyBefore)
    {
        wetMuteRemaining = latencyAfter;
    }
    else if (latencyAfter != latencyBefore && settleActive && latencyAfter > settleElapsed)
    {
        // The latency grew before the engine produced that many samples: the wet is briefly
        // not yet valid again, so fade it out, fill with dry and fade it back in.
        const auto missing = latencyAfter - settleElapsed;
        if (fadeOutRemaining > 0)
        {
            // The running fade already covers part of the missing samples, so only the rest is
            // added to the mute that follows it.
            muteAfterFade = juce::jmax (muteAfterFade, missing - fadeOutRemaining);
        }
        else if (bypassGain.getCurrentValue() <= 0.0f)
        {
            wetMuteRemaining = juce::jmax (wetMuteRemaining, missing);
        }
        else
        {
            // The lower limit is capped at quarter so that it never exceeds the upper one. With a
            // cross-fade of 480, 1000 samples elapsed and a new latency of 1500, 500 are missing:
            // the fade takes 120 and the mute the other 380.
            const auto quarter = juce::jmax (1, crossfadeLength / 4);
            const auto length = juce::jlimit (juce::jmin (quarter, 32), quarter, missing);
            fadeOutRemaining = fadeOutLength = length;
            fadeOutStartGain = bypassGain.getCurrentValue();
            muteAfterFade = juce::jmax (0, missing - length);
        }
    }

    engineFirstBlock = false;
    if (first)
    {
        samplesSinceReset = 0;
        // The delay line's dry stays in use through the mute; the engine's aligned dry is blended
        // in only after this point.
        alignedDrySwitchPoint = wetMuteRemaining;
    }

    if (engine.fillAlignedDry (alignedDryBuffer, numChannels, numSamples))
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto along = samplesSinceReset - alignedDrySwitchPoint + i;
            // A linear blend over 256 samples: 128 samples past the switch point both dry signals
            // count half. The result replaces dryBuffer, so the later stages use it too.
            const auto g = along <= 0 ? 0.0f : juce::jmin (1.0f, (float) along / 256.0f);
            for (int ch = 0; ch < numChannels; ++ch)
            {
                const auto dry = dryBuffer.getSample (ch, i);
                dryBuffer.setSample (ch, i, dry + (alignedDryBuffer.getSample (ch, i) - dry) * g);
            }
        }
    }

    // Summed in 64 bits and capped, so the count cannot overflow in a long session.
    samplesSinceReset = (int) juce::jmin ((juce::int64) samplesSinceReset + numSamples, (juce::int64) maximumSampleCount);

    // Runs before the bypass mix, while main still holds only wet signal to compare with the dry.
    loudnessMatcher.process (dryBuffer, main, numChannels, numSamples, levelMatch.load());

    if (bypassGain.isSmoothing() || fadeOutRemaining > 0)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            float wet;
            if (fadeOutRemaining > 0)
            {
                const auto r = fadeOutRemaining--;
                // A half cosine from the gain at the fade's start down to exactly zero. For a
                // length of 4 the factors are about 0.85, 0.5, 0.15 and 0.
                wet = fadeOutStartGain * 0.5f
                      * (1.0f + std::cos ((float) (fadeOutLength - r + 1) * juce::MathConstants<float>::pi / (float) fadeOutLength));
                if (fadeOutRemaining == 0)
                {
                    wetMuteRemaining = muteAfterFade;
                    // Restarting from zero makes the wet ramp back in once the mute has run out.
                    bypassGain.setCurrentAndTargetValue (0.0f);
                    bypassGain.setTargetValue (wetTarget);
                }
            }
            else if (wetMuteRemaining > 0)
            {
                // The gain does not advance during the mute, so it still counts as smoothing and
                // this loop is entered again in the next block.
                --wetMuteRemaining;
                wet = 0.0f;
            }
            else
            {
                wet = bypassGain.getNextValue();
            }

            for (int ch = 0; ch < numChannels; ++ch)
            {
                const auto dry = dryBuffer.getSample (ch, i);
                main.setSample (ch, i, (1.0f - wet) * dry + wet * main.getSample (ch, i));
            }
        }
    }

    if (settleActive)
    {
        settleElapsed = juce::jmin (settleElapsed + numSamples, settleWindow);
        if (settleElapsed == settleWindow && fadeOutRemaining == 0)
            settleActive = false;
    }
}

void ProcessingFrame::processBypassed (juce::AudioBuffer<float>& main, int numChannels)
{
    if (const auto latency = engine.latency(); latency >= 0)
    {
        const auto delay = juce::jmin (latency, maximumDryDelay);
        // Compared with the target delay, so that an unchanged latency does not start a new
        // cross-fade in every block.
        if (delay != dryDelay.getTargetDelay())
            dryDelay.setDelayWithCrossfade (delay, crossfadeLength);
    }

    for (int ch = 0; ch < numChannels; ++ch)
    {
        if (! dryBuffer.hasBeenCleared())
            main.copyFrom (ch, 0, dryBuffer, ch, 0, main.getNumSamples());
        else if (! main.hasBeenCleared())
            main.clear (ch, 0, main.getNumSamples());
    }

    engine.processBypassed (main);

    // Leaving bypass then counts as a restart: the wet ramps up from zero and the settle phase
    // begins.
    engineFirstBlock = true;
    settleActive = false;
    fadeOutRemaining = 0;
}

void ProcessingFrame::applyDelta (juce::AudioBuffer<float>& main, int numChannels, int numSamples) noexcept
{
    deltaGain.setTargetValue (deltaListening.load() ? 1.0f : 0.0f);
    if (! deltaGain.isSmoothing() && deltaGain.getTargetValue() <= 0.0f)
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto amount = deltaGain.getNextValue();
        // At full amount this leaves wet minus dry; in a fully bypassed block, where main equals
        // the dry, it leaves silence.
        for (int ch = 0; ch < numChannels; ++ch)
            main.setSample (ch, i, main.getSample (ch, i) - amount * dryBuffer.getSample (ch, i));
    }
}

void ProcessingFrame::applyDeclick (juce::AudioBuffer<float>& main, int numChannels, int numSamples) noexcept
{
    const auto channels = juce::jmin (numChannels, 2);

    if (declickPending && numSamples >= 1)
    {
        // The offset lifts the first new sample to the last old one: after 0.5, a new 0.1 gets an
        // offset of 0.4, which then decays to nothing.
        for (int ch = 0; ch < channels; ++ch)
            declickOffset[(size_t) ch] = lastOutput[(size_t) ch] - main.getSample (ch, 0);
        declickPosition = 0;
        declickPending = false;
    }

    if (declickPosition >= declickLength)
        return;

    // The ramp may span blocks: 336 samples in blocks of 128 end at 128, 256 and 336.
    const auto end = juce::jmin (declickPosition + numSamples, declickLength);
    for (int ch = 0; ch < channels; ++ch)
    {
        auto* data = main.getWritePointer (ch);
        for (int s = declickPosition; s < end; ++s)
            data[s - declickPosition] += 0.5f * (1.0f + std::cos ((float) s * juce::MathConstants<float>::pi / (float) declickLength))
                                         * declickOffset[(size_t) ch];
    }
    declickPosition = end;
}
} // namespace velor
