#pragma once

#include <juce_core/juce_core.h>

namespace velor::render
{
/** What stops the renderer: one line of explanation for the user, and the exit code. */
class Failure
{
public:
    Failure (juce::String text, int code = 1)
        : message (std::move (text))
        , exitCode (code)
    {
    }

    /** Throws a Failure with the result's message when it failed. */
    static void check (const juce::Result& result, int exitCode = 1)
    {
        if (result.failed())
            throw Failure (result.getErrorMessage(), exitCode);
    }

    juce::String message;
    int exitCode;
};
} // namespace velor::render
