// Signal-to-alias ratio of one band for each smooth style, Quality and two Drives, next to the
// same curve evaluated plainly at the same oversampling and at the host rate.

#include "product/engine/BandChannel.h"
#include "product/engine/BandOversampler.h"
#include "product/engine/FervoProcessor.h"

#include <complex>
#include <cstdio>

namespace
{
constexpr double sampleRate = 48000.0;
// 4986 and 48000 have no common factor above 6, so components folded at the host rate land on
// multiples of 6 Hz: about 16 bins or more from any harmonic they do not coincide with.
constexpr double frequency = 4986.0;
constexpr float amplitude = 0.5f; // -6 dBFS
constexpr int blockSize = 512;
constexpr int fftOrder = 17;
constexpr int fftSize = 1 << fftOrder;
constexpr int settleSamples = 48000;
constexpr double pi = juce::MathConstants<double>::pi;

/** A block-wise processor of one stereo block at the host rate. */
using BlockFunction = std::function<void (juce::dsp::AudioBlock<float>)>;

// Feeds the same sine to both channels and keeps fftSize samples of the left output, so process
// must leave its result in the block it is given.
std::vector<float> render (const BlockFunction& process)
{
    std::vector<float> captured;
    captured.reserve (fftSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    int64_t n = 0;
    while ((int) captured.size() < fftSize)
    {
        for (int i = 0; i < blockSize; ++i, ++n)
        {
            // The phase comes from the running sample index, which keeps the sine continuous
            // across blocks.
            const auto x = amplitude * (float) std::sin (2.0 * pi * frequency * (double) n / sampleRate);
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }
        process (juce::dsp::AudioBlock<float> (buffer));
        // n is already past this block, so n - blockSize + i is the absolute index of sample i.
        // Capture starts in the block covering 47616 to 48127, at i = 384, and leaves out the last
        // 128 samples of the final block.
        for (int i = 0; i < blockSize; ++i)
            if (n - blockSize + i >= settleSamples && (int) captured.size() < fftSize)
                captured.push_back (buffer.getSample (0, i));
    }
    return captured;
}

// In-place radix-2 forward transform without scaling, which cancels in the energy ratios. The size
// must be a power of two.
void fft (std::vector<std::complex<double>>& a)
{
    const auto n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        // j counts in bit-reversed order, its carry running from the top bit down: with n = 8, i =
        // 1, 2, 3 gives j = 4, 2, 6.
        auto bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        // The test exchanges each pair once; without it the second visit would undo the swap.
        if (i < j)
            std::swap (a[i], a[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1)
    {
        const auto w = std::polar (1.0, -2.0 * pi / (double) length);
        for (size_t i = 0; i < n; i += length)
        {
            std::complex<double> t (1.0);
            for (size_t k = 0; k < length / 2; ++k, t *= w)
            {
                // Both inputs are read before either is overwritten, as working in place requires.
                const auto u = a[i + k], v = a[i + k + length / 2] * t;
                a[i + k] = u + v;
                a[i + k + length / 2] = u - v;
            }
        }
    }
}

struct Ratio
{
    double full, audible;
};

/** Harmonic energy (DC, the fundamental and its harmonics below Nyquist) over everything else, in
    dB: across the whole band, and counting only what lies below 20 kHz. A 7-term Blackman-Harris
    window keeps the leakage below -170 dB. */
Ratio signalToAlias (const std::vector<float>& signal)
{
    // The signs are part of the coefficients, so the terms just add up: nearly 0 at i = 0, nearly
    // 1 in the middle.
    static constexpr double a[] { 0.27105140069342, -0.43329793923448, 0.21812299954311, -0.06592544638803, 0.01081174209837, -0.00077658482522, 0.00001388721735 };
    std::vector<std::complex<double>> spectrum (fftSize);
    for (int i = 0; i < fftSize; ++i)
    {
        double w = 0.0;
        for (int k = 0; k < 7; ++k)
            w += a[k] * std::cos (2.0 * pi * k * i / fftSize);
        spectrum[(size_t) i] = signal[(size_t) i] * w;
    }
    fft (spectrum);

    // The window's main lobe reaches 7 bins to either side of a tone, and a tone can lie half a
    // bin off the rounded centre. A narrower range would count the harmonics' own skirts as
    // aliasing.
    constexpr int halfWidth = 10;
    const auto binHz = sampleRate / fftSize;
    std::vector<bool> harmonic (fftSize / 2 + 1, false);
    // Covers k = 0 to 4, up to 19944 Hz. The 5th harmonic, 24930 Hz, folds to 23070 Hz at the host
    // rate and counts only in the full ratio; the 6th folds to 18084 Hz and counts in both.
    for (int k = 0; k * frequency < sampleRate / 2; ++k)
    {
        const auto centre = (int) std::lround (k * frequency / binHz);
        for (int b = std::max (0, centre - halfWidth); b <= std::min (fftSize / 2, centre + halfWidth); ++b)
            harmonic[(size_t) b] = true;
    }

    double wanted = 0.0, rest = 0.0, restAudible = 0.0;
    for (int b = 0; b <= fftSize / 2; ++b)
    {
        const auto e = std::norm (spectrum[(size_t) b]);
        if (harmonic[(size_t) b])
            wanted += e;
        else
        {
            rest += e;
            if (b * binHz <= 20000.0)
                restAudible += e;
        }
    }
    // restAudible is a part of rest, so audible is never below full.
    return { 10.0 * std::log10 (wanted / rest), 10.0 * std::log10 (wanted / restAudible) };
}

// Style and Drive come from the processor's parameters, so the caller sets them first. The channel
// and oversampler are new on each call and carry nothing over from the previous cell.
Ratio bandRatio (fervo::FervoProcessor& processor, int quality)
{
    const auto factor = 1 << quality;
    fervo::BandChannel channel (processor.getBandParameters (0));
    fervo::BandOversampler oversampler;
    // The channel runs at the oversampled rate: quality 2 gives a factor of 4 and 192 kHz.
    channel.prepare (sampleRate * factor, sampleRate, true, false);
    channel.reset();
    oversampler.prepare (2, blockSize);
    oversampler.select (quality);
    auto firstBlock = true;

    const auto process = [&] (juce::dsp::AudioBlock<float> block)
    {
        channel.update (true, true, factor, firstBlock);
        firstBlock = false;
        auto top = oversampler.upsample (block);
        float* channels[] { top.getChannelPointer (0), top.getChannelPointer (1) };
        channel.process (channels, 2, (int) top.getNumSamples());
        // This writes back into the buffer behind block, which is where render picks up the
        // output.
        oversampler.downsample (top, block);
    };
    return signalToAlias (render (process));
}

Ratio plainRatio (fervo::SaturationStyle style, float driveDb, int quality)
{
    fervo::BandOversampler oversampler;
    oversampler.prepare (2, blockSize);
    oversampler.select (quality);
    const auto gain = std::pow (10.0f, fervo::styleDriveDb (style, driveDb) / 20.0f);
    const auto offset = fervo::styleOffset (style);
    // The curve's output for zero input; subtracting it below keeps silence at zero despite the
    // offset.
    const auto dc = fervo::shapeStatic (style, offset, driveDb);

    const auto process = [&] (juce::dsp::AudioBlock<float> block)
    {
        auto top = oversampler.upsample (block);
        for (size_t ch = 0; ch < top.getNumChannels(); ++ch)
            for (size_t i = 0; i < top.getNumSamples(); ++i)
            {
                auto& x = top.getChannelPointer (ch)[i];
                x = fervo::shapeStatic (style, x * gain + offset, driveDb) - dc;
            }
        oversampler.downsample (top, block);
    };
    return signalToAlias (render (process));
}
} // namespace

int main()
{
    // Declared before the processor so that JUCE is still initialised when the processor is
    // destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    fervo::FervoProcessor processor;
    const auto& parameters = processor.getBandParameters (0);
    const auto set = [] (juce::RangedAudioParameter* p, float v)
    { p->setValueNotifyingHost (p->convertTo0to1 (v)); };

    std::printf ("Signal-to-alias ratio in dB, one band, %.0f Hz sine at -6 dBFS, %.0f Hz, %d-point FFT.\n", frequency, sampleRate, fftSize);
    std::printf ("band: the band channel; plain: the curve evaluated directly at the same oversampling; plain 1x: at the host rate.\n");
    std::printf ("Each cell: whole band / below 20 kHz only.\n\n");
    std::printf ("%-8s %5s %-8s %17s %17s %17s\n", "style", "drive", "quality", "band", "plain", "plain 1x");

    const char* qualities[] { "Off", "2x", "4x", "8x", "16x" };
    for (int s = 0; s < 6; ++s)
    {
        const auto style = (fervo::SaturationStyle) s;
        // bandRatio sees style and drive only through these parameters, while plainRatio takes
        // them as arguments; both must get the same values for a row to compare like with like.
        set (parameters.style, (float) s);
        for (auto driveDb : { 9.0f, 36.0f })
        {
            set (parameters.drive, driveDb);
            // Independent of q, so it is computed once per drive and repeated in each quality row.
            const auto host = plainRatio (style, driveDb, 0);
            for (int q = 0; q <= 4; ++q)
            {
                const auto b = bandRatio (processor, q);
                const auto p = plainRatio (style, driveDb, q);
                std::printf ("%-8s %5.0f %-8s %7.1f / %7.1f %7.1f / %7.1f %7.1f / %7.1f\n",
                             fervo::styleNames()[s].toRawUTF8(),
                             driveDb,
                             qualities[q],
                             b.full,
                             b.audible,
                             p.full,
                             p.audible,
                             host.full,
                             host.audible);
                std::fflush (stdout);
            }
        }
    }
    return 0;
}
