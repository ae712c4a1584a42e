#pragma once

namespace fervo
{
/** The gain that hides a reconfiguration of the engine (a Quality or band-mode change) from the
    listener: an 8 ms smoothstep fade-out, silence while the new filters fill, and an 8 ms
    smoothstep fade-in. A change of mind during the fade-out turns it into a fade-in from where it
    got to.

    Audio thread once prepared; no allocation. */
class TransitionFade
{
public:
    void prepare (double sampleRate) noexcept;

    /** Full gain at once, nothing running. */
    void snap() noexcept;

    /** A change is waiting. Starts the fade-out if none runs and answers how many samples of it
        remain: 0 means switch now, -1 that the engine is still silent from the last change. */
    int fadeOutBeforeChange() noexcept;

    /** The change has been made: silent for this many samples, then the fade-in. */
    void silence (int samples) noexcept;

    /** Nothing is waiting any more: a fade-out under way turns round. */
    void cancelFadeOut() noexcept;

    /** The gain of the next sample. */
    float next() noexcept;

    bool isIdle() const noexcept { return state == State::idle; }
    int getFadeLength() const noexcept { return fadeLength; }

private:
    enum class State
    {
        idle,
        fadingOut,
        silent,
        fadingIn
    };

    static float smoothstep (float g) noexcept { return (3.0f - 2.0f * g) * g * g; }

    State state = State::idle;
    int fadeLength = 1;
    int countdown = 0;
    float gain = 1.0f;
};
} // namespace fervo
