#pragma once

#include "BandSelection.h"
#include "TransferCard.h"
#include "framework/editor/base/DeviceImageCache.h"
#include "framework/editor/controls/Knob.h"
#include "framework/quarn/base/Panel.h"
#include "framework/quarn/controls/ChoiceAttachment.h"
#include "framework/quarn/controls/GlassDropdown.h"
#include "framework/quarn/controls/PearlKey.h"
#include "framework/quarn/controls/SegmentSwitch.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace fervo
{
/** The saturator's control plate: a 605 x 140 metal panel floating over the lower middle of the
    band display, with the shown band's Style, six knobs, Solo and Bypass, the band-count switch
    that picks the shown band, the global Quality and a card drawing the band's transfer curve.
    The plate itself covers the whole display but answers the mouse only inside its panel, so the
    display keeps the rest. Every band's controls exist and stay attached all the time; only the
    selected band's are visible. Message thread only. */
class FervoPlate : public juce::Component
{
public:
    /** The controls of one band, bound to its parameters. Not a component: the plate hosts its
        nine components. */
    struct BandControls
    {
        BandControls (FervoProcessor& processor, int band);

        /** The nine components in the plate's child order. */
        std::array<juce::Component*, 9> components() noexcept;

        quarn::GlassDropdown style;
        velor::Knob drive, bias, emphasis, sag, tone, mix;
        quarn::PearlKey solo, bypass;
        quarn::ChoiceAttachment styleAttachment;
        juce::AudioParameterBool* soloParameter;
        juce::AudioParameterBool* bypassParameter;
        juce::ParameterAttachment soloAttachment, bypassAttachment;
    };

    FervoPlate (FervoProcessor& processor, BandSelection& selection);
    ~FervoPlate() override;

    /** The finish of the panel and its glass controls; Purple when empty. */
    std::function<quarn::Finish()> finishSource;
    /** Called after the user picks a band on the plate. */
    std::function<void()> onBandChanged;

    /** Follows the band count, the selected band and what the card draws, repainting only what
        changed. Called by the editor's timer. */
    void refresh();

    /** The panel's rectangle within a plate of the given bounds. */
    static juce::Rectangle<int> panelArea (juce::Rectangle<int> bounds) noexcept;
    juce::Rectangle<int> getPanelArea() const noexcept { return panelArea (getLocalBounds()); }

    BandControls& getBandControls (int band) { return *bandControls[(size_t) band]; }
    /** The switch shown with `count` bands (1..5). */
    quarn::SegmentSwitch& getBandCountSwitch (int count) { return *bandCountSwitches[(size_t) (count - 1)]; }
    quarn::GlassDropdown& getQualityDropdown() noexcept { return quality; }
    /** What the card drew at the last refresh. */
    const TransferCard::Inputs& getCardInputs() const noexcept { return card; }

    bool hitTest (int x, int y) override;
    void resized() override;
    void paint (juce::Graphics&) override;

private:
    quarn::Finish currentFinish() const { return finishSource ? finishSource() : quarn::Finish::Purple; }
    TransferCard::Inputs readCard (int band) const;

    FervoProcessor& processor;
    BandSelection& selection;
    std::vector<std::unique_ptr<BandControls>> bandControls;
    std::vector<std::unique_ptr<quarn::SegmentSwitch>> bandCountSwitches;
    quarn::GlassDropdown quality;
    quarn::ChoiceAttachment qualityAttachment;
    quarn::PanelCache panelCache;
    /** Owned by the component. */
    velor::DeviceImageCache* imageCache = nullptr;
    int shownBandCount = -1, shownBand = -1;
    TransferCard::Inputs card;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FervoPlate)
};
} // namespace fervo
