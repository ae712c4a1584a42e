#pragma once

#include "DryDelayLine.h"
#include "LoudnessMatcher.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace velor
{
/** The per-block procedure around a product's engine. It keeps a dry copy of the input delayed by
    exactly the latency the engine reports and mixes it against the wet signal for the plug-in
    bypass, delta listening, level-matched listening, the dry fill while the engine's latency
    settles after a restart, and the declick after resets; it restarts the engine after reset
    requests and gaps in processing.

    prepare() and start() run on the thread that prepares, never while process() runs; they
    allocate. process(), and setLatency() when the engine calls it from process(), run on the
    audio thread and allocate nothing unless a block is longer than prepared. The flag setters
    and getters may be called from any thread. */
class ProcessingFrame
{
public:
    /** What the frame asks of the engine it wraps. The frame calls it on the audio thread, and
        reset() also from start(). */
    class Engine
    {
    public:
        virtual ~Engine() = default;

        /** Processes `main` in place. firstBlock is set on the first call after a restart or a
            fully bypassed block: the engine jumps its smoothers to their targets. */
        virtual void process (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain, bool firstBlock) = 0;
        /** Called after `main` was given the dry signal in a fully bypassed block. */
        virtual void processBypassed (juce::AudioBuffer<float>& main) = 0;
        /** Delivers a dry signal with the exact latency of the wet path; false if it cannot. */
        virtual bool fillAlignedDry (juce::AudioBuffer<float>& dry, int numChannels, int numSamples) = 0;
        /** Clears all engine state. */
        virtual void reset() = 0;
        /** The engine's true latency in samples, or a negative value when it cannot tell. */
        virtual int latency() = 0;
    };

    /** What the host says about the block being processed. */
    struct Block
    {
        /** The wall clock in milliseconds; it wraps, and only differences count. */
        juce::uint32 now = 0;
        /** The transport's position in samples while it plays, else -1. */
        juce::int64 playPosition = -1;
        bool bypassOn = false;
        /** An offline render, in which the time between blocks means nothing. */
        bool offline = false;
    };

    explicit ProcessingFrame (Engine& engineToWrap);

    /** Sizes the dry path for numChannels channels and blocks of up to maximumBlockSize samples,
        and derives the ramps from the sample rate. The engine is prepared after this and may
        report its latency with setLatency (samples, true); then start() follows. */
    void prepare (double sampleRate, int maximumBlockSize, int numChannels, bool bypassOn);

    /** Resets the engine and lets the next block bring the wet signal in at once. */
    void start();

    /** Audio thread: runs one block of `main` (already sanitised) through the engine and the
        frame. `sidechain` may be null. */
    void process (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain, const Block& block);

    /** The engine's latency changed: the dry delay follows, at once while preparing or while
        nobody hears the dry signal, else with a cross-fade. Called on the thread that prepares or
        from Engine::process. */
    void setLatency (int samples, bool preparing) noexcept;
    /** The latency last given to setLatency. */
    int getLatency() const noexcept { return reportedLatency; }

    /** Any thread: the engine restarts at the start of the next block. */
    void requestReset() noexcept { resetPending = true; }

    /** Any thread: the output becomes wet minus the aligned dry. */
    void setDeltaListening (bool shouldListen) noexcept { deltaListening = shouldListen; }
    bool isDeltaListening() const noexcept { return deltaListening.load(); }

    /** Any thread: scales the wet signal to the loudness of the dry one. */
    void setLevelMatch (bool shouldMatch) noexcept { levelMatch = shouldMatch; }
    bool isLevelMatchOn() const noexcept { return levelMatch.load(); }
    /** Any thread: the match gain applied to the wet signal, in dB. */
    float getMatchGainDb() const noexcept { return loudnessMatcher.getPublishedGainDb(); }

    /** What prepare() was given and derived from it; read while not processing. */
    double getSampleRate() const noexcept { return sampleRate; }
    int getCrossfadeLength() const noexcept { return crossfadeLength; }
    int getDeclickLength() const noexcept { return declickLength; }
    const DryDelayLine& getDryDelay() const noexcept { return dryDelay; }

private:
    static constexpr int maximumDryDelay = 65536;
    static constexpr int settleWindow = 65536;
    static constexpr int maximumSampleCount = 1 << 30;
    static constexpr int dryDelayCapacity = 131072;

    static int dryDelayFor (int latency) noexcept { return juce::jlimit (0, maximumDryDelay, latency); }
    bool mayDryBeHeard() const noexcept;
    void restartEngine (bool snapToTarget);
    void handleResetRequest (juce::uint32 now);
    void handleProcessingGap (const Block& block);
    void processWet (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain, int numChannels, int numSamples, float wetTarget);
    void processBypassed (juce::AudioBuffer<float>& main, int numChannels);
    void applyDelta (juce::AudioBuffer<float>& main, int numChannels, int numSamples) noexcept;
    void applyDeclick (juce::AudioBuffer<float>& main, int numChannels, int numSamples) noexcept;

    Engine& engine;

    juce::AudioBuffer<float> dryBuffer;
    juce::AudioBuffer<float> alignedDryBuffer;
    DryDelayLine dryDelay;
    int crossfadeLength = 441;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> bypassGain;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> deltaGain;
    std::atomic<bool> deltaListening { false };
    LoudnessMatcher loudnessMatcher;
    std::atomic<bool> levelMatch { false };

    int reportedLatency = 0;
    bool engineFirstBlock = true;
    std::atomic<bool> resetPending { false };
    int samplesSinceReset = maximumSampleCount;
    int alignedDrySwitchPoint = 0;
    bool snapBypass = true;
    int wetMuteRemaining = 0;
    bool settleActive = false;
    int settleElapsed = 0;
    int fadeOutRemaining = 0, fadeOutLength = 0, muteAfterFade = 0;
    float fadeOutStartGain = 0.0f;

    double sampleRate = 44100.0;
    int declickLength = 308;
    int declickPosition = 308;
    bool declickPending = false;
    std::array<float, 2> lastOutput {}, declickOffset {};
    juce::uint32 lastBlockTime = 0;
    juce::int64 expectedPlayPosition = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessingFrame)
};
} // namespace velor
