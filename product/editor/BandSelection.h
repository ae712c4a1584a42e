#pragma once

#include "product/engine/FervoProcessor.h"

namespace fervo
{
/** The band the saturator's editor shows on its plate. It is kept as the property "fervoBand" of
    the processor's parameter state tree, so it is saved with the plug-in state and shared by every
    editor of the instance. Message thread only. */
struct BandSelection
{
    explicit BandSelection (FervoProcessor& processorToUse)
        : processor (processorToUse)
    {
    }

    /** The selected band, 0-based, never beyond the active band count (a stored band beyond it
        reads as the last active band; the stored value is left as it is). */
    int get() const;
    /** Stores the band (clamped to 0 .. 4); not undoable. */
    void set (int band);

    static constexpr const char* property = "fervoBand";

    FervoProcessor& processor;
};
} // namespace fervo
