#pragma once

#include "BandSelection.h"
#include "FervoPlate.h"
#include "FervoScreen.h"
#include "framework/editor/controls/Knob.h"
#include "framework/editor/window/VelorEditor.h"
#include "framework/quarn/controls/OutputStrip.h"
#include "framework/quarn/controls/SegmentSwitch.h"
#include "framework/quarn/controls/SwitchAttachment.h"
#include "product/engine/FervoProcessor.h"

namespace fervo
{
/** The saturator's window: the band display filling the content area, the band-control plate
    floating over its lower middle, and on the right a narrow output column with the output meter,
    the Output knob and the AUTO switch. A 15 Hz timer keeps the plate in step with the parameters.
    Message thread only. */
class FervoEditor : public velor::VelorEditor, public juce::Timer
{
public:
    explicit FervoEditor (FervoProcessor& processor);
    ~FervoEditor() override;

    void layoutContent (juce::Rectangle<int> area) override;

    FervoScreen& getScreen() noexcept { return screen; }
    FervoPlate& getPlate() noexcept { return plate; }
    velor::Knob& getOutputKnob() noexcept { return outputKnob; }
    quarn::SegmentSwitch& getAutoGainSwitch() noexcept { return autoGainSwitch; }
    quarn::OutputStrip& getOutputStrip() noexcept { return outputStrip; }

    /** The 15 Hz tick: refreshes the plate and follows the stored finish. Public so that tests and benchmarks can drive it. */
    void timerCallback() override;

    static constexpr int baseWidth = 960;
    static constexpr int baseHeight = 640;
    /** Width of the output column on the right of the content area. */
    static constexpr int stripColumnWidth = 88;

private:
    void extendSettingsMenu (juce::PopupMenu& menu);
    void switchAutoGainOff();
    /** Repaints what wears the finish after it changed. */
    void showFinish();

    FervoProcessor& fervoProcessor;
    BandSelection bandSelection;
    FervoScreen screen;
    FervoPlate plate;
    velor::Knob outputKnob;
    quarn::SegmentSwitch autoGainSwitch;
    quarn::SwitchAttachment autoGainAttachment;
    quarn::OutputStrip outputStrip;
    quarn::Finish shownFinish = quarn::Finish::Purple;

    JUCE_DECLARE_WEAK_REFERENCEABLE (FervoEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FervoEditor)
};
} // namespace fervo
