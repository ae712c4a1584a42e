#pragma once

#include <complex>
#include <vector>

namespace velor::render
{
/** An in-place complex Fourier transform of a power-of-two length in double precision, for
    measurements whose floor lies far below what single precision resolves. */
class PreciseFft
{
public:
    /** size: a power of two of at least 2. */
    explicit PreciseFft (int size);

    int getSize() const noexcept { return (int) twiddles.size() * 2; }

    /** X[k] = sum of x[n] e^(-j 2 pi n k / size). */
    void forward (std::vector<std::complex<double>>& data) const;

    /** The unnormalised inverse: inverse (forward (x)) = size * x. */
    void inverse (std::vector<std::complex<double>>& data) const;

private:
    void transform (std::vector<std::complex<double>>& data, bool conjugate) const;

    /** e^(-j 2 pi k / size), k < size / 2. */
    std::vector<std::complex<double>> twiddles;
};
} // namespace velor::render
