#pragma once

#include "PeakMeterState.h"
#include "framework/editor/base/Animation.h"
#include "framework/editor/controls/Knob.h"
#include "framework/quarn/base/Finish.h"
#include "framework/quarn/base/Panel.h"

#include <array>
#include <functional>
#include <vector>

namespace quarn
{
/** The narrow output capsule: a stereo peak meter with hold markers, two clip lamps and a readout
    of the highest peak, above a column of hosted knobs and one optional extra control. It reads
    its LevelMeterSource once per display frame; a click anywhere on it resets the readout, the
    hold markers and the lamps. Message thread only. */
class OutputStrip : public juce::Component
{
public:
    /** Adds every knob (not owned) as a visible child; `label` is engraved above the readout. */
    OutputStrip (velor::LevelMeterSource& source, std::vector<velor::Knob*> knobs, const juce::String& label);
    ~OutputStrip() override;

    /** The finish to paint in, asked on every paint; Purple when unset. */
    std::function<Finish()> finishSource;

    /** Places `control` (not owned, may be null) under the knob at `position`. */
    void setExtraControl (juce::Component* control, int position);

    /** One display frame at `timeSeconds`: takes what the source accumulated, moves the meter and
        repaints what of the bars, markers and readout moved on the pixel grid. The vertical blank
        calls it with the wall clock. */
    void advanceFrame (double timeSeconds);

    /** Resets the readout, the hold markers and the clip lamps. */
    void resetPeaks();

    const PeakMeterState& getMeterState() const noexcept { return meter; }
    juce::Rectangle<float> getMeterArea() const noexcept { return meterArea; }
    juce::Rectangle<float> getReadoutArea() const noexcept { return readoutArea; }

    /** The y position of a level in dB inside a meter area: 0 dB 4.8 pixels below the top, -24 dB
        at 62 % of the travel, -60 dB and below at the bottom. */
    static float levelToY (float levelDb, juce::Rectangle<float> meterArea) noexcept;

    /** The readout's text for a highest peak: one decimal with a true minus sign, "-" when there is
        nothing to show. */
    static juce::String readoutText (float highestPeakDb);
    /** Red once the highest peak reached full scale. */
    static juce::Colour readoutColour (float highestPeakDb) noexcept;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** The artwork that changes only with the layout, the finish, the skin or the pixel scale. */
    void paintBackground (juce::Graphics& g, Finish finish, float pixelSnap);
    void paintScale (juce::Graphics& g) const;
    void paintEmptyBars (juce::Graphics& g, float pixelSnap) const;
    void paintBars (juce::Graphics& g, float pixelSnap) const;
    juce::Rectangle<int> lampArea() const;

    /** Where a channel's bar ends and its hold marker sits on the pixel grid, and the marker's
        colour: what a frame compares with the last paint to know whether the channel moved. */
    struct ChannelMarks
    {
        float barTop = 0.0f, hold = 0.0f;
        bool barShown = false, holdShown = false, holdRed = false;
        bool operator== (const ChannelMarks&) const = default;
    };
    ChannelMarks marksOf (int channel, float pixelSnap) const;
    /** Asks for a repaint of the rows of each bar that moved since the last paint, and of the
        readout when the highest peak changed. */
    void repaintChanges();

    velor::LevelMeterSource& source;
    std::vector<velor::Knob*> knobs;
    juce::String label;
    juce::Component* extraControl = nullptr;
    int extraPosition = -1;
    PeakMeterState meter;
    juce::Rectangle<float> meterArea, readoutArea;
    PanelCache panelCache;
    /** What the last paint showed, the rows of each bar that moved since and those the window
        was asked to repaint. */
    std::array<ChannelMarks, 2> shownMarks;
    std::array<juce::Range<float>, 2> movedRows;
    juce::Range<float> askedRows;
    float shownHighest = PeakMeterState::floorDb, shownSnap = 0.0f;
    /** Until the window paints what it was asked to, nothing more is asked of it: replacing one of
        its areas with a larger one would shrink and grow its list's storage. */
    bool readoutAsked = false;

    /** The static artwork rendered at the screen's pixel scale, so that a frame only blits it
        under the moving parts. */
    struct BackgroundCache
    {
        juce::Image image;
        juce::Rectangle<int> bounds;
        juce::Rectangle<float> meterArea;
        float scale = 0.0f;
        Finish finish = Finish::Purple;
        int skin = -1;
    } background;
    velor::Animation animation;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputStrip)
};
} // namespace quarn
