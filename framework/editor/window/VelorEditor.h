#pragma once

#include "HeaderBar.h"
#include "framework/editor/base/LookAndFeel.h"
#include "framework/editor/base/RenderScaleHolder.h"
#include "framework/editor/base/Theme.h"
#include "framework/editor/base/TimedCallback.h"
#include "framework/editor/controls/FooterBar.h"
#include "framework/editor/controls/ToggleChip.h"
#include "framework/processor/VelorProcessor.h"
#include "framework/quarn/controls/AnalyzerSettings.h"

#include <memory>

namespace velor
{
/** The editor settings shared by every instance on the machine (the "skin" key), in the maker's
    folder `vendor` of the user's application-data directory: one file per folder for the whole
    process, made on first use. Any thread may look it up; the editor uses it on the message
    thread. */
juce::PropertiesFile& settingsFile (const juce::String& vendor);

/** Finds the user area (taskbars and docks left out) of the display a window shows on, in logical
    pixels: the display under the component once it is on screen, else the primary display; empty
    without a display. Process-wide, so that tests can state a display. Message thread only. */
extern std::function<juce::Rectangle<int> (const juce::Component&)> findDisplayArea;

/** The framework's base editor: a design canvas of the product's base size, scaled uniformly and
    letterboxed into the window, with the header bar at its top, the footer help line and the
    Bypass, Delta and Match chips at its bottom, free resizing at a fixed aspect ratio, the skins and
    the shared look-and-feel. A product editor derives from it, adds its components to `content`,
    implements layoutContent and calls finishSetup last. Message thread only. */
class VelorEditor : public juce::AudioProcessorEditor, public RenderScaleHolder
{
public:
    VelorEditor (VelorProcessor& processor, const juce::String& title, Accent accent, int baseWidth, int baseHeight);
    ~VelorEditor() override;

    /** Places the product's components inside `area`, in unscaled content coordinates. */
    virtual void layoutContent (juce::Rectangle<int> area) = 0;

    /** Sets the window to baseSize x scale, the scale clamped to [0.6, 3], whatever the display. */
    void setScale (float scale);
    /** The scale a user's choice gets: clamped to [0.6, 3] and no larger than fits the display. */
    float fittingScale (float scale) const;
    /** Stores the user's skin choice and repaints every part in it (unless a skin is forced). */
    void setSkin (Skin skin);
    /** The header bar; a product adds its settings-menu items through its extendSettingsMenu. */
    HeaderBar& getHeader() noexcept { return header; }
    /** The skin the maker's settings file and a forced skin resolve to. */
    static Skin resolveSkin (const juce::String& vendor);

    /** Refreshes the Match chip's state and text from the processor. */
    void updateMatchChip();
    /** "Match" when off; otherwise the gain rounded to 0.5 dB, signed ("Match +1.5", "Match 0.0"). */
    static juce::String matchChipText (bool matchOn, float gainDb);

    void paint (juce::Graphics&) override;
    void resized() override;
    void parentSizeChanged() override;
    void parentHierarchyChanged() override;
    /** Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo; every other key is left to the host. */
    bool keyPressed (const juce::KeyPress& key) override;
    void setScaleFactor (float newScale) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    /** The scaled design canvas; product components go here. */
    class Content : public juce::Component
    {
    public:
        Content();

        std::function<void (juce::Rectangle<int>)> onLayout;
        /** The instrument skin's faceplate; empty in the other skins. */
        juce::Rectangle<float> plateBounds;
        juce::Image noiseTexture;

        void paint (juce::Graphics&) override;
        void resized() override;
    };

protected:
    /** The last step of a derived editor's constructor: size rules and the saved scale. */
    void finishSetup();
    /** Keeps the analyser's settings in the maker's settings file, for the next session. */
    void keepAnalyzerSettings();

    VelorProcessor& processor;

private:
    const int baseWidth, baseHeight;
    Accent accent;
    /** Shared by all editors of the process; declared first among the parts so it goes last. */
    std::shared_ptr<LookAndFeel> lookAndFeel;

public:
    Content content;

private:
    /** Keeps the aspect ratio only while the user drags the editor's own corner; host-driven sizes
        are bounded by the limits alone and corrected once the resize has ended. */
    class Constrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        std::function<bool()> isDraggingCorner;

        void checkBounds (juce::Rectangle<int>& bounds,
                          const juce::Rectangle<int>& previous,
                          const juce::Rectangle<int>& limits,
                          bool stretchingTop,
                          bool stretchingLeft,
                          bool stretchingBottom,
                          bool stretchingRight) override;
    };

    /** Room for a host's window frame, title bar and toolbar around the editor. */
    static constexpr int hostFrameWidth = 24, hostFrameHeight = 80;

    float largestFittingScale() const;
    void applySizeLimits (float largestScale);
    /** Bounds the corner and the host's resizes by the display, and shrinks a window too large for it. */
    void fitToDisplay();
    void layout (juce::Rectangle<int> bounds);
    void resizeEnded();
    void hostSizeChanged();

    HeaderBar header;
    FooterBar footer;
    Constrainer constrainer;
    ToggleChip bypassChip, deltaChip, matchChip;
    TimedCallback matchTimer, resizeEndTimer, hostSyncTimer;
    int lastWidth = 0, lastHeight = 0;
    int requestedWidth = 0, requestedHeight = 0;
    bool correctionPending = false;
    int savedRenderingEngine = -1;
    int lastParentWidth = 0, lastParentHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelorEditor)
};
} // namespace velor
