/*
 * Designs the shelf for the current emphasis and runs it over a block, or copies the block through
 * while emphasis rests at 0.
 */
#include "EmphasisShelf.h"

#include "BandSettings.h"

namespace fervo
{
void EmphasisShelf::prepare (double sampleRate, float emphasisDb, int rampLength) noexcept
{
    shelf.prepare (sampleRate, emphasisDb, rampLength);
    active = emphasisDb != 0.0f;
}

void EmphasisShelf::update (float emphasisDb, bool firstBlock) noexcept
{
    shelf.update (emphasisDb, firstBlock);
    active = shelf.isRamping() || shelf.getCurrentValue() != 0.0f;
}

void EmphasisShelf::emphasise (size_t c, const float* __restrict a, float* __restrict p, size_t n) noexcept
{
    auto& state = channels[c].pre;
    if (! active)
    {
        std::copy_n (a, n, p);
        // At unity the last input is also the last output, so the shelf resumes without a jump; n
        // must be at least 1.
        state = { a[n - 1], a[n - 1] };
        return;
    }

    // One coefficient set serves the whole run, so a ramp needs a step() per sample instead.
    const auto k = shelf.get();
    auto s = state;
    for (size_t i = 0; i < n; ++i)
        p[i] = k.emphasise (a[i], s);
    state = s;
}

EmphasisShelf::Coefficients EmphasisShelf::design (float emphasisDb, double sampleRate) noexcept
{
    const auto s = emphasisCoefficients (emphasisDb, sampleRate);
    return { (float) s.b0, (float) s.b1, (float) s.a1, (float) (1.0 / s.b0) };
}
} // namespace fervo
