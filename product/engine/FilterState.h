#pragma once

namespace fervo
{
/** A first-order filter's last input and output, for one channel (float) or both side by side. */
template <typename T = float>
struct FilterState
{
    T x1 {}, y1 {};
};
} // namespace fervo
