/*
 * Moves a gain through fade-out, silence and fade-in, one step per call of next(). A finished
 * fade-out holds at zero until silence() reports the change or cancelFadeOut() turns it round.
 */
#include "TransitionFade.h"

#include <algorithm>
#include <cmath>

namespace fervo
{
void TransitionFade::prepare (double sampleRate) noexcept
{
    // At least one sample, since next() divides by it; 48000 Hz gives 384.
    fadeLength = std::max (1, (int) (0.008 * sampleRate));
    snap();
}

void TransitionFade::snap() noexcept
{
    state = State::idle;
    countdown = 0;
    gain = 1.0f;
}

int TransitionFade::fadeOutBeforeChange() noexcept
{
    if (state == State::idle || state == State::fadingIn)
    {
        // The fade-out starts from the gain reached so far.
        state = State::fadingOut;
        // From a gain of 0.25 and a length of 384 this leaves 96 samples, so the slope stays the
        // same and the gain does not jump.
        countdown = (int) std::ceil ((float) fadeLength * gain);
    }

    return state == State::fadingOut ? countdown : -1;
}

void TransitionFade::silence (int samples) noexcept
{
    state = State::silent;
    countdown = samples;
    gain = 0.0f;
}

void TransitionFade::cancelFadeOut() noexcept
{
    if (state == State::fadingOut)
        state = State::fadingIn;
}

float TransitionFade::next() noexcept
{
    switch (state)
    {
        case State::idle:
            return 1.0f;

        case State::fadingOut:
            countdown = std::max (0, countdown - 1);
            gain = (float) countdown / (float) fadeLength;
            return smoothstep (gain);

        case State::silent:
            if (--countdown < 1)
                state = State::fadingIn;
            return 0.0f;

        case State::fadingIn:
            gain = std::min (gain + 1.0f / (float) fadeLength, 1.0f);
            if (gain >= 1.0f)
                state = State::idle;
            return smoothstep (gain);
    }
    return 1.0f;
}
} // namespace fervo
