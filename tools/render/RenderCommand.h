#pragma once

#include "framework/processor/VelorProcessor.h"

#include <cstdio>
#include <functional>
#include <memory>

namespace velor::render
{
/** What the renderer renders with: the product's own processor and its built bundle. */
struct RenderedProduct
{
    juce::String name, version;
    std::function<std::unique_ptr<VelorProcessor>()> createProcessor;
    /** The VST3 bundle that a bare --plugin loads. */
    juce::File bundle;
};

/** The offline renderer's command: reads the options, renders the input (or the demo song)
    through each processor asked for, writes the results and prints a summary. An error is one
    line on the error stream, and then no output file is written or changed. Message thread only. */
class RenderCommand
{
public:
    explicit RenderCommand (RenderedProduct product);

    /** Runs with the arguments that follow the program name and returns the exit code: 0 on
        success, 2 for a malformed command line, 1 for any other error. */
    int run (const juce::StringArray& arguments, std::FILE* out, std::FILE* err) const;

private:
    RenderedProduct product;
};
} // namespace velor::render
