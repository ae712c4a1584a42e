#pragma once

#include "framework/quarn/base/Finish.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quarn
{
/** A row of text segments in a recessed glass well; the selected segment is a lit, raised pad.
    Several segments make a radio selector; a single segment is an on/off toggle (selection -1 off,
    0 on); exactly "OFF" and "ON" flip on every click. Message thread only. */
class SegmentSwitch : public juce::Component
{
public:
    SegmentSwitch (juce::StringArray segments, const juce::String& title);

    /** Called after the user changes the selection, with the new selection. */
    std::function<void (int)> onChange;
    /** The finish of the well; Purple when empty. */
    std::function<Finish()> finishSource;

    /** A user change: ignored when it names the current selection or the switch is disabled;
        otherwise clamped, stored, and reported through onChange even when the clamp kept the
        selection. */
    void select (int index);
    /** A programmatic change: clamped and stored, never reported. */
    void setSelected (int index);
    int getSelected() const noexcept { return selected; }
    const juce::StringArray& getSegments() const noexcept { return segments; }

    /** Help texts per segment, shown as the switch's help while the mouse is over that segment;
        a segment without one (or an empty text) shows the switch's own help. */
    void setSegmentHelp (juce::StringArray helps);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void enablementChanged() override { repaint(); }
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    bool isToggle() const noexcept { return segments.size() == 1; }
    bool isOffOn() const;
    int lowest() const noexcept;
    int highest() const noexcept;
    int segmentAt (float x) const;
    void toggle();
    void showHelpFor (int segment);
    void restoreOwnHelp();
    void paintSegment (juce::Graphics& g, int index, juce::Rectangle<float> area);

    juce::StringArray segments;
    int selected = 0;
    juce::StringArray segmentHelp;
    juce::var ownHelp;
    juce::String shownSegmentHelp;
    bool showingSegmentHelp = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentSwitch)
};
} // namespace quarn
