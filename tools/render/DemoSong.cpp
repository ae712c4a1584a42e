/*
 * Synthesises a short stereo song from oscillators, filters and noise, without sound files.
 * DemoSong::render() steps through the bars and asks a Song for pad, bass, hat, kick and snare
 * notes. Each of these builds a small function that returns one sample pair at a time, and
 * Song::add() mixes its output into the shared buffer. Song::finish() comes last, since it fades
 * and levels the mix and then gives the buffer away.
 */
#include "DemoSong.h"

#include <array>
#include <cmath>

namespace velor::render
{
namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;
// Half a second per beat is 120 beats a minute; five bars of four beats therefore last 10 seconds.
constexpr double secondsPerBeat = 0.5;
constexpr int bars = 5;

// Equal temperament around note 69 at 440 Hz: twelve notes up double the frequency, and note 33
// lies three octaves below at 55 Hz.
double noteFrequency (int midiNote) { return 440.0 * std::pow (2.0, (midiNote - 69) / 12.0); }

/** A sawtooth without the aliasing of its steps (polyBLEP). */
class Saw
{
public:
    // The phase counts cycles from 0 to 1, and `increment` is the part of a cycle passed per
    // sample. It has to stay well below 1, as next() wraps by a single subtraction.
    Saw (double frequency, double sampleRate, double startPhase = 0.0)
        : increment (frequency / sampleRate)
        , phase (startPhase)
    {
    }

    double next()
    {
        auto value = 2.0 * phase - 1.0 - blep (phase);
        phase += increment;
        if (phase >= 1.0)
            phase -= 1.0;
        return value;
    }

private:
    // Rounds off the step where the phase wraps; it is non-zero only within one sample on either
    // side. At phase 0 it returns -1, so next() gives -1 + 1 = 0, and just before the wrap it
    // nears 1, giving 1 - 1 = 0. The two sides thus meet halfway, and the correction fades to 0
    // one increment away.
    double blep (double t) const
    {
        if (t < increment)
        {
            t /= increment;
            return t + t - t * t - 1.0;
        }
        if (t > 1.0 - increment)
        {
            t = (t - 1.0) / increment;
            return t * t + t + t + 1.0;
        }
        return 0.0;
    }

    double increment, phase;
};

/** Chamberlin state-variable low-pass; stable for cutoffs below a sixth of the rate. */
class LowPass
{
public:
    // The cutoff comes with each call so that a voice can sweep it. The order of the updates is
    // part of the filter: `low` uses the previous `band`, then `high` and `band` use the new
    // `low`. A smaller damping gives more resonance.
    double process (double x, double cutoff, double sampleRate, double damping)
    {
        // The cap at a sixth of the rate keeps the coefficient at 2 * sin(pi / 6) = 1 or less.
        const auto f = 2.0 * std::sin (juce::MathConstants<double>::pi * juce::jmin (cutoff, sampleRate / 6.0) / sampleRate);
        low += f * band;
        const auto high = x - low - damping * band;
        band += f * high;
        return low;
    }

private:
    double low = 0.0, band = 0.0;
};

/** A one-pole high-pass for the noise of snare and hats. */
class HighPass
{
public:
    HighPass (double cutoff, double sampleRate)
        : a (std::exp (-twoPi * cutoff / sampleRate))
    {
    }

    double process (double x)
    {
        // Only changes of the input get through: while it stays constant, the output shrinks by
        // the factor `a` per sample. A cutoff of 900 Hz at 48 kHz gives an `a` of about 0.89.
        const auto y = a * (previousOutput + x - previousInput);
        previousInput = x;
        previousOutput = y;
        return y;
    }

private:
    double a, previousInput = 0.0, previousOutput = 0.0;
};

/** A one-pole low-pass that takes the fizz off noise. */
class Smoother
{
public:
    Smoother (double cutoff, double sampleRate)
        : a (std::exp (-twoPi * cutoff / sampleRate))
    {
    }

    // Moves the state towards the input by the share 1 - a. For 5000 Hz at 48 kHz `a` is about
    // 0.52, so each sample covers roughly 48 % of the distance.
    double process (double x) { return state = x + a * (state - x); }

private:
    double a, state = 0.0;
};

// Mixes voices into one stereo buffer. The snare and hats draw from the same `noise`, whose fixed
// seed makes the song the same on each run; changing the order of the calls changes the noise each
// hit gets.
class Song
{
public:
    explicit Song (double rate)
        : sampleRate (rate)
        , buffer (2, (int) std::lround (DemoSong::lengthSeconds * rate))
    {
        buffer.clear();
    }

    // Converts beats to samples, for positions as well as lengths: one beat at 48 kHz is 24000.
    // Positions are rounded from the song's start, so rounding errors do not add up.
    int at (double beats) const { return (int) std::lround (beats * secondsPerBeat * sampleRate); }

    /** Adds `sample(n)` for n = 0 .. length-1 from `start`, panned by `pan` (-1 left .. 1 right).
            The last 3 ms taper off, so a voice cut before its decay ends does not click. */
    template <typename Voice>
    void add (int start, int length, double pan, Voice sample)
    {
        // Equal-power panning: the squares of the two gains add up to 1. The centre gives 0.71 on
        // both sides, and the hats' 0.35 gives about 0.57 left and 0.82 right.
        const auto left = std::sqrt (0.5 * (1.0 - pan));
        const auto right = std::sqrt (0.5 * (1.0 + pan));
        const auto taper = juce::jmax (1, (int) std::lround (0.003 * sampleRate));
        // A voice that would run past the end of the song, such as the last pad's release, is cut
        // there.
        const auto end = juce::jmin (buffer.getNumSamples(), start + length);
        for (int i = start; i < end; ++i)
        {
            // Called once per sample with rising `n`. The voices depend on that, because they
            // advance phases and filters with each call.
            const auto [l, r] = sample (i - start);
            // At 48 kHz the taper is 144 samples long: the gain stays at 1 until then and falls to
            // 1/144 on the voice's last sample.
            const auto g = juce::jmin (1.0, (double) (start + length - i) / taper);
            buffer.addSample (0, i, (float) (l * left * g));
            buffer.addSample (1, i, (float) (r * right * g));
        }
    }

    void kick (double beat)
    {
        double phase = 0.0;
        add (at (beat), at (1.2), 0.0, [this, phase] (int n) mutable
             {
                     const auto t = n / sampleRate;
                     // The pitch drops from 158 Hz towards 48 Hz. Since it changes all the time,
                     // the phase is summed step by step; computing it as frequency times time
                     // would bend the sweep.
                     phase += twoPi * (48.0 + 110.0 * std::exp (-t / 0.035)) / sampleRate;
                     const auto body = std::sin (phase) * std::exp (-t / 0.18);
                     const auto click = n < 96 ? 0.3 * (1.0 - n / 96.0) : 0.0;
                     const auto x = 0.9 * (body + click);
                     return std::pair { x, x }; });
    }

    void snare (double beat)
    {
        HighPass filter (900.0, sampleRate);
        Smoother smoother (5000.0, sampleRate);
        double phase = 0.0;
        // The filters and the phase are captured by copy, so each hit starts from silence. The
        // noise is reached through `this` and runs on from hit to hit.
        add (at (beat), at (0.6), 0.0, [this, filter, smoother, phase] (int n) mutable
             {
                     const auto t = n / sampleRate;
                     phase += twoPi * 190.0 / sampleRate;
                     const auto tone = 0.5 * std::sin (phase) * std::exp (-t / 0.06);
                     const auto rattle = smoother.process (filter.process (noise.nextFloat() * 2.0 - 1.0)) * std::exp (-t / 0.12);
                     const auto x = 0.55 * (tone + rattle);
                     return std::pair { x, x }; });
    }

    void hat (double beat, bool open, double accent)
    {
        // Two high-passes in a row cut the lows more steeply than one could.
        HighPass first (6000.0, sampleRate), second (6000.0, sampleRate);
        Smoother smoother (11000.0, sampleRate);
        const auto decay = open ? 0.16 : 0.03;
        // An open hat lasts half a beat, 0.25 s, by which time its decay has only reached about
        // 0.21; the taper in add() brings it down to silence.
        add (at (beat), at (open ? 0.5 : 0.15), 0.35, [this, first, second, smoother, decay, accent] (int n) mutable
             {
                     const auto t = n / sampleRate;
                     const auto x = 0.15 * accent * smoother.process (second.process (first.process (noise.nextFloat() * 2.0 - 1.0))) * std::exp (-t / decay);
                     return std::pair { x, x }; });
    }

    void bass (double beat, int midiNote)
    {
        Saw saw (noteFrequency (midiNote), sampleRate);
        LowPass filter;
        double sub = 0.0;
        // The note is held for 0.4 beats, or 0.2 s, and released over the remaining 0.05 s. With a
        // time constant of 15 ms that leaves about 4 % for the taper.
        const auto gate = at (0.4);
        add (at (beat), at (0.5), 0.0, [this, saw, filter, sub, midiNote, gate] (int n) mutable
             {
                     const auto t = n / sampleRate;
                     sub += twoPi * noteFrequency (midiNote) / sampleRate;
                     // The filter closes from 1980 Hz towards 180 Hz after each attack, so the
                     // note starts bright and darkens.
                     const auto cutoff = 180.0 + 1800.0 * std::exp (-t / 0.07);
                     const auto attack = juce::jmin (1.0, t / 0.003);
                     const auto release = n < gate ? 1.0 : std::exp (-(n - gate) / (0.015 * sampleRate));
                     const auto envelope = attack * (0.6 + 0.4 * std::exp (-t / 0.1)) * release;
                     const auto x = 0.3 * envelope * (filter.process (saw.next(), cutoff, sampleRate, 0.5) + 0.6 * std::sin (sub));
                     return std::pair { x, x }; });
    }

    void pad (double beat, double beats, const std::array<int, 3>& chord)
    {
        // Each chord note is a voice of its own. `v` also shifts some of the starting phases, so
        // the notes do not begin in step.
        for (size_t v = 0; v < chord.size(); ++v)
        {
            const auto f = noteFrequency (chord[v]);
            // Each side detuned its own way, so the pad is wide rather than centred.
            Saw left1 (f * 1.0035, sampleRate, 0.1 * (double) v), left2 (f * 0.9979, sampleRate, 0.5);
            Saw right1 (f * 0.9965, sampleRate, 0.3), right2 (f * 1.0021, sampleRate, 0.7 + 0.05 * (double) v);
            LowPass leftFilter, rightFilter;
            const auto length = at (beats);
            // Copies the oscillators and filters into the voice. The extra 0.2 beats, 100 ms, let
            // the release overlap the next bar's chord.
            add (at (beat), length + at (0.2), 0.0, [=, this] (int n) mutable
                 {
                         const auto t = n / sampleRate;
                         const auto attack = juce::jmin (1.0, t / 0.08);
                         const auto release = n < length ? 1.0 : std::exp (-(n - length) / (0.05 * sampleRate));
                         const auto gain = 0.05 * attack * release;
                         return std::pair { gain * leftFilter.process (left1.next() + left2.next(), 1400.0, sampleRate, 1.2),
                                            gain * rightFilter.process (right1.next() + right2.next(), 1400.0, sampleRate, 1.2) }; });
        }
    }

    juce::AudioBuffer<float> finish()
    {
        // Fade the last 50 ms, then bring the peak to -6 dBFS.
        const auto fade = juce::jmin (buffer.getNumSamples(), (int) std::lround (0.05 * sampleRate));
        // The fade precedes the peak measurement, so the level is set by what is left after it.
        buffer.applyGainRamp (buffer.getNumSamples() - fade, fade, 1.0f, 0.0f);
        const auto peak = buffer.getMagnitude (0, buffer.getNumSamples());
        // A silent buffer is left alone, as dividing by its peak of 0 would fill it with invalid
        // values.
        if (peak > 0.0f)
            buffer.applyGain (juce::Decibels::decibelsToGain (-6.0f) / peak);
        // Hands over the buffer without copying it, so the Song cannot be used for more notes
        // afterwards.
        return std::move (buffer);
    }

    double sampleRate;
    juce::AudioBuffer<float> buffer;
    juce::Random noise { 0x5eed };
};
} // namespace

juce::AudioBuffer<float> DemoSong::render (double sampleRate)
{
    Song song (sampleRate);

    // A minor, F, C, G and back: roots for the bass (MIDI notes), triads for the pad.
    const std::array<int, bars> roots { 33, 29, 36, 31, 33 };
    // One row per bar, matching `roots`. The notes are arranged to stay between 55 and 65, so the
    // pad changes chord without leaping.
    const std::array<std::array<int, 3>, bars> chords { { { 57, 60, 64 }, { 57, 60, 65 }, { 55, 60, 64 }, { 55, 59, 62 }, { 57, 60, 64 } } };
    // Semitones above the bar's root, one per half beat: 12 is the octave and 7 the fifth, which
    // belongs to major and minor chords alike. The first bar plays 33, 33, 45, 33, 40, 33, 45, 40.
    const std::array<int, 8> bassSteps { 0, 0, 12, 0, 7, 0, 12, 7 };

    for (int bar = 0; bar < bars; ++bar)
    {
        const auto start = 4.0 * bar;
        song.pad (start, 4.0, chords[(size_t) bar]);

        for (int step = 0; step < 8; ++step)
        {
            const auto beat = start + 0.5 * step;
            song.bass (beat, roots[(size_t) bar] + bassSteps[(size_t) step]);
            // The last half beat of each bar gets the open hat, and steps off the beat are played
            // at 0.6 of the accent.
            song.hat (beat, step == 7, step % 2 == 0 ? 1.0 : 0.6);
        }

        for (auto beat : { 0.0, 2.0, 2.5 })
            song.kick (start + beat);
        for (auto beat : { 1.0, 3.0 })
            song.snare (start + beat);
    }

    return song.finish();
}
} // namespace velor::render
