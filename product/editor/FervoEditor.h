#pragma once

#include "framework/editor/controls/Knob.h"
#include "framework/editor/window/VelorEditor.h"
#include "product/engine/FervoProcessor.h"

namespace fervo
{
/** The saturator's window. For now its canvas holds band 1's Drive, Bias, Tone and Mix knobs and
    the Output knob; the band display and the control plate take their place later. */
class FervoEditor : public velor::VelorEditor
{
public:
    explicit FervoEditor (FervoProcessor& processor);
    ~FervoEditor() override;

    void layoutContent (juce::Rectangle<int> area) override;

    static constexpr int baseWidth = 960;
    static constexpr int baseHeight = 640;

private:
    velor::Knob drive, bias, tone, mix, output;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FervoEditor)
};
} // namespace fervo
