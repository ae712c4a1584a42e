#pragma once

#include <utility>
#include <vector>

namespace velor
{
/** The discrete Fourier transform of a real signal of 2M samples (M a power of two), computed
    through one complex transform of M points. Spectra hold the bins 0 .. M as separate real and
    imaginary rows.

    prepare() allocates; the transforms allocate nothing and use the object's own work area, so
    one object serves one thread (the engine's on the audio thread, an analyser's display on the
    message thread). */
class RealFft
{
public:
    /** size: the number of real samples, a power of two of at least 4. */
    void prepare (int size);

    int getSize() const noexcept { return 2 * half; }

    /** X[k] = sum of x[n] e^(-j 2 pi n k / size), for k = 0 .. size / 2. */
    void forward (const float* input, float* real, float* imag) noexcept;

    /** The unnormalised inverse of a conjugate-symmetric spectrum given by its bins 0 .. size / 2:
        inverse (forward (x)) = size * x. */
    void inverse (const float* real, const float* imag, float* output) noexcept;

private:
    void transform (bool inverseDirection) noexcept;

    int half = 0;
    /** The pairs of points that the bit-reversed order exchanges, each once. */
    std::vector<std::pair<int, int>> swaps;
    /** e^(-j 2 pi k / half) for the complex transform, k < half / 2. */
    std::vector<float> twiddleCos, twiddleSin;
    /** e^(-j pi k / half), which joins the two half-length spectra, k <= half. */
    std::vector<float> joinCos, joinSin;
    std::vector<float> workReal, workImag;
};
} // namespace velor
