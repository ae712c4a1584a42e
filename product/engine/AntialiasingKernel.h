#pragma once

#include "SaturationStyle.h"

namespace fervo
{
/** The anti-aliased curves of the smooth styles (Tube to Rectify) for a run of samples of one
    channel, with the antiderivatives evaluated for the whole run at once in double-precision
    vectors (the differences of nearly equal values need double). The instruction set is chosen
    at run time, so the code runs on any x86-64 machine and uses the widest vectors it has.

    Every output depends only on its own inputs and the ones before it, never on where a run
    starts or ends, so a signal cut into runs of any length gives the same samples.

    Audio thread; the buffers are the caller's, nothing allocates. */
class AntialiasingKernel
{
public:
    /** The longest run. */
    static constexpr int maxRun = 128;
    /** Room the caller leaves after the inputs and antiderivatives, which the kernel pads. */
    static constexpr int padding = 16;

    /** First-order anti-aliasing. x[0] is the previous input and x[1 .. n] the new ones; f[0] is
        F1 of x[0] and f[1 .. n] receive F1 of the new inputs. y[0 .. n - 1] receives the outputs.
        With linearCorrection the quiet, nearly linear range gets back the half sample the
        averaging costs (the band runs without oversampling). */
    static void firstOrder (SaturationStyle style, float* x, double* f, float* y, int n, bool linearCorrection) noexcept;

    /** Second-order anti-aliasing (Warm, Clip, Rectify). x[0] and x[1] are the two previous inputs
        (oldest first) and x[2 .. n + 1] the new ones; f2[1] is F2 of x[1] and f2[2 .. n + 1]
        receive F2 of the new inputs; d[0] is the previous first divided difference and d[1 .. n]
        receive the new ones. y[0 .. n - 1] receives the outputs. */
    static void secondOrder (SaturationStyle style, float* x, double* f2, double* d, float* y, int n) noexcept;
};
} // namespace fervo
