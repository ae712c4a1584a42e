#pragma once

#include "BandSelection.h"
#include "framework/quarn/base/Finish.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace fervo
{
/** The band-control plate floating over the band display: a transparent overlay the size of the
    display whose 605 x 140 panel lies at (w / 2 - 302, h - 166). This one holds no controls yet and
    lets every click through to the display. Message thread only. */
class FervoPlate : public juce::Component
{
public:
    FervoPlate (FervoProcessor& processor, BandSelection& selection);
    ~FervoPlate() override;

    /** The finish to paint in; Purple when empty. */
    std::function<quarn::Finish()> finishSource;
    /** Called after the user picks a band on the plate. */
    std::function<void()> onBandChanged;

    /** Follows the band count and the selected band; the editor's 15 Hz timer calls it. */
    void refresh();

    bool hitTest (int x, int y) override;

private:
    FervoProcessor& processor;
    BandSelection& selection;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FervoPlate)
};
} // namespace fervo
