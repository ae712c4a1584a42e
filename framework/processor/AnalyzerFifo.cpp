#include "AnalyzerFifo.h"

namespace velor
{
void AnalyzerFifo::push (const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto c = buffer.getNumChannels();
    if (! active.load() || c == 0)
        return;

    // A mono block reads its one channel as both sides, so the average is the channel itself.
    const auto* left = buffer.getReadPointer (0);
    const auto* right = buffer.getReadPointer (juce::jmin (c, 2) - 1);

    const auto writeRegion = [&] (int ringStart, int size, int blockOffset)
    {
        for (int j = 0; j < size; ++j)
        {
            const auto i = blockOffset + j;
            samples[(size_t) (ringStart + j)] = (left[i] + right[i]) * 0.5f;
        }
    };

    // The fifo grants at most its free space, in up to two regions of the ring; the rest is dropped.
    const auto scope = fifo.write (buffer.getNumSamples());
    writeRegion (scope.startIndex1, scope.blockSize1, 0);
    writeRegion (scope.startIndex2, scope.blockSize2, scope.blockSize1);
}

int AnalyzerFifo::read (float* destination, int maxSamples) noexcept
{
    const auto scope = fifo.read (juce::jmin (maxSamples, fifo.getNumReady()));
    std::copy_n (samples.data() + scope.startIndex1, scope.blockSize1, destination);
    std::copy_n (samples.data() + scope.startIndex2, scope.blockSize2, destination + scope.blockSize1);
    return scope.blockSize1 + scope.blockSize2;
}
} // namespace velor
