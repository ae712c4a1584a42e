#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

// The entry points libFuzzer calls; ReplayMain calls them the same way in builds without it.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace velor::fuzz
{
/** Once per process: moves the user folders into a temporary home (removed at exit) and starts a
    JUCE runtime whose message thread is the calling thread. */
void startJuce();

/** Writes the bytes as the whole content of `file`, an empty file included. */
void writeFile (const juce::File& file, const std::uint8_t* data, std::size_t size);

/** Reports a broken property and aborts, so that the fuzzer keeps the input as a crash. */
[[noreturn]] void fail (const char* what);

inline void check (bool holds, const char* what)
{
    if (! holds)
        fail (what);
}
} // namespace velor::fuzz
