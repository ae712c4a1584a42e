#include "RealFft.h"

#include <cassert>
#include <cmath>

namespace velor
{
namespace
{
constexpr double pi = 3.14159265358979323846;

/** One stage's butterflies within one span, b = a - w b and a = a + w b; a function of its own,
    so that the compiler sees its rows apart and turns the loop into vector code. */
void butterflies (float* __restrict aRe, float* __restrict aIm, float* __restrict bRe, float* __restrict bIm, const float* __restrict wc, const float* __restrict ws, float sign, int count) noexcept
{
    for (int j = 0; j < count; ++j)
    {
        const auto c = wc[j], s = sign * ws[j];
        const auto tr = bRe[j] * c - bIm[j] * s;
        const auto ti = bRe[j] * s + bIm[j] * c;
        bRe[j] = aRe[j] - tr;
        bIm[j] = aIm[j] - ti;
        aRe[j] += tr;
        aIm[j] += ti;
    }
}
} // namespace

void RealFft::prepare (int size)
{
    assert (size >= 4 && (size & (size - 1)) == 0);
    half = size / 2;

    // Only the pairs that trade places: a branch per point on whether it moves would be taken at
    // random, and mispredicted about as often as the butterflies take.
    swaps.clear();
    auto bits = 0;
    while ((1 << bits) < half)
        ++bits;
    for (int i = 0; i < half; ++i)
    {
        auto r = 0;
        for (int b = 0; b < bits; ++b)
            r |= ((i >> b) & 1) << (bits - 1 - b);
        if (r > i)
            swaps.push_back ({ i, r });
    }

    // One contiguous row of twiddles per stage, so the butterflies of a stage read them in order.
    twiddleCos.assign ((size_t) std::max (1, half), 0.0f);
    twiddleSin.assign ((size_t) std::max (1, half), 0.0f);
    for (int span = 2, offset = 0; span <= half; offset += span / 2, span *= 2)
    {
        for (int j = 0; j < span / 2; ++j)
        {
            const auto angle = -2.0 * pi * (double) j / (double) span;
            twiddleCos[(size_t) (offset + j)] = (float) std::cos (angle);
            twiddleSin[(size_t) (offset + j)] = (float) std::sin (angle);
        }
    }

    joinCos.assign ((size_t) half + 1, 0.0f);
    joinSin.assign ((size_t) half + 1, 0.0f);
    for (int k = 0; k <= half; ++k)
    {
        joinCos[(size_t) k] = (float) std::cos (pi * (double) k / (double) half);
        joinSin[(size_t) k] = (float) -std::sin (pi * (double) k / (double) half);
    }

    workReal.assign ((size_t) half, 0.0f);
    workImag.assign ((size_t) half, 0.0f);
}

void RealFft::transform (bool inverseDirection) noexcept
{
    auto* re = workReal.data();
    auto* im = workImag.data();
    const auto sign = inverseDirection ? -1.0f : 1.0f;

    for (const auto& [i, r] : swaps)
    {
        std::swap (re[i], re[r]);
        std::swap (im[i], im[r]);
    }

    if (half < 4)
    {
        for (int i = 0; i + 1 < half; i += 2)
        {
            const auto ar = re[i], ai = im[i], br = re[i + 1], bi = im[i + 1];
            re[i] = ar + br;
            im[i] = ai + bi;
            re[i + 1] = ar - br;
            im[i + 1] = ai - bi;
        }
        return;
    }

    // The first two stages at once: their twiddles are 1 and -j (j when inverse), no products.
    for (int i = 0; i < half; i += 4)
    {
        const auto s0r = re[i] + re[i + 1], s0i = im[i] + im[i + 1];
        const auto d0r = re[i] - re[i + 1], d0i = im[i] - im[i + 1];
        const auto s1r = re[i + 2] + re[i + 3], s1i = im[i + 2] + im[i + 3];
        const auto d1r = re[i + 2] - re[i + 3], d1i = im[i + 2] - im[i + 3];
        const auto tr = sign * d1i, ti = -sign * d1r;
        re[i] = s0r + s1r;
        im[i] = s0i + s1i;
        re[i + 2] = s0r - s1r;
        im[i + 2] = s0i - s1i;
        re[i + 1] = d0r + tr;
        im[i + 1] = d0i + ti;
        re[i + 3] = d0r - tr;
        im[i + 3] = d0i - ti;
    }

    for (int span = 8, offset = 3; span <= half; offset += span / 2, span *= 2)
    {
        const auto halfSpan = span / 2;
        const auto* wc = twiddleCos.data() + offset;
        const auto* ws = twiddleSin.data() + offset;
        for (int start = 0; start < half; start += span)
            butterflies (re + start, im + start, re + start + halfSpan, im + start + halfSpan, wc, ws, sign, halfSpan);
    }
}

void RealFft::forward (const float* input, float* real, float* imag) noexcept
{
    auto* re = workReal.data();
    auto* im = workImag.data();
    for (int n = 0; n < half; ++n)
    {
        re[n] = input[2 * n];
        im[n] = input[2 * n + 1];
    }

    transform (false);

    // The transform of the even and the odd samples, separated by symmetry and joined with the
    // half-sample twiddle.
    for (int k = 0; k <= half; ++k)
    {
        const auto i = k == half ? 0 : k;
        const auto m = k == 0 ? 0 : half - k;
        const auto a = re[i], b = im[i], c = re[m], d = im[m];
        const auto evenRe = 0.5f * (a + c), evenIm = 0.5f * (b - d);
        const auto oddRe = 0.5f * (b + d), oddIm = -0.5f * (a - c);
        const auto wc = joinCos[(size_t) k], ws = joinSin[(size_t) k];
        real[k] = evenRe + wc * oddRe - ws * oddIm;
        imag[k] = evenIm + wc * oddIm + ws * oddRe;
    }
}

void RealFft::inverse (const float* real, const float* imag, float* output) noexcept
{
    auto* re = workReal.data();
    auto* im = workImag.data();

    for (int k = 0; k < half; ++k)
    {
        const auto a = real[k], b = imag[k], c = real[half - k], d = imag[half - k];
        const auto evenRe = a + c, evenIm = b - d;
        const auto dRe = a - c, dIm = b + d;
        const auto wc = joinCos[(size_t) k], ws = joinSin[(size_t) k];
        const auto oddRe = dRe * wc + dIm * ws;
        const auto oddIm = dIm * wc - dRe * ws;
        re[k] = evenRe - oddIm;
        im[k] = evenIm + oddRe;
    }

    transform (true);

    for (int n = 0; n < half; ++n)
    {
        output[2 * n] = re[n];
        output[2 * n + 1] = im[n];
    }
}
} // namespace velor
