#pragma once

#include "BandSelection.h"
#include "CrossoverWheel.h"
#include "HarmonicTag.h"
#include "ScreenBackground.h"
#include "ScreenFocusItem.h"
#include "ScreenHitTest.h"
#include "framework/editor/base/Animation.h"
#include "framework/editor/base/TileCache.h"
#include "framework/quarn/controls/AnalyzerDisplay.h"
#include "framework/quarn/controls/PearlKey.h"

namespace fervo
{
/** The saturator's band display: the live input and output spectra under a frequency grid, the
    crossovers as lines with handles, and one card per band. Bands are selected, split and removed
    here and crossovers dragged or scrolled; every edit is one host gesture and one undo step.
    While the pointer hovers the spectrum it tags the hovered peak with its harmonic number.

    The overlay repaints only when the values it shows change (compared once per display frame,
    without building anything); the backdrop and grids are an image cached per size and render
    scale.

    Message thread only. */
class FervoScreen : public juce::Component
{
public:
    FervoScreen (FervoProcessor& processor, BandSelection& selection);
    ~FervoScreen() override;

    /** The plate floating over the display, in the display's coordinates; the bands under it do
        not answer the mouse. Set by the editor; empty until then. */
    void setPlateArea (juce::Rectangle<int> area);
    /** Whether the plate's opaque panel is painted in front of the display, so that nothing
        beneath it need be drawn. Off until the editor puts the plate there. */
    void setPlateInFront (bool inFront);
    juce::Rectangle<int> getPlateArea() const noexcept { return plateArea; }

    /** One display frame at `timeSeconds`: compares what the overlay shows, repaints when it changed, and
        runs the harmonic analysis while the pointer hovers the spectrum. The vertical blank calls
        it with the wall clock, tests with simulated time. */
    void frame (double timeSeconds) { animation.frame (timeSeconds); }

    /** Where everything lies for the current band layout and size. */
    ScreenGeometry getGeometry() const;
    /** What lies under a point, as the mouse handlers see it. */
    ScreenHit targetAt (juce::Point<float> point) const;
    ScreenHit getHover() const noexcept { return hover; }
    bool isDragging() const noexcept { return dragging; }
    juce::Rectangle<float> getPlot() const noexcept { return plot; }

    velor::SpectrumAnalyzer& getAnalyzer() noexcept { return analyzer; }
    quarn::PearlKey& getAddKey() noexcept { return addKey; }
    const HarmonicTag& getHarmonicTag() const noexcept { return harmonic; }
    /** Whether the harmonic tag is drawn now. */
    bool showsHarmonicTag() const noexcept;
    int getBackgroundRenderCount() const noexcept { return background.getRenderCount(); }

    /** The footer's help for a target, with bands still to add or all in use. */
    static juce::String helpFor (ScreenHit hit, bool allBandsInUse = false);

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    bool step (double dt);
    int numBands() const;
    /** Everything the overlay shows that can change without a call to repaint: band count,
        selection, crossovers and each band's style, drive, solo and bypass. */
    struct OverlayKey
    {
        struct Band
        {
            int style = -1;
            float drive = 0.0f;
            bool solo = false, bypass = false;
            bool operator== (const Band&) const = default;
        };
        int numBands = 0, selected = -1;
        std::array<float, numCrossovers> crossovers {};
        std::array<Band, maxBands> bands {};
        bool operator== (const OverlayKey&) const = default;
    };
    OverlayKey overlayKey() const;
    float effectiveCrossover (int crossover) const;
    /** Sets crossover i to hz within its drag limits as one complete gesture. */
    void setCrossover (int crossover, float hz);
    void stepCrossover (int crossover, float semitones);
    void showHelp();
    void select (int band);
    void leaveSpectrum();
    void layoutFocusItems();
    juce::String bandValueText (int band) const;

    void paintCrossovers (juce::Graphics& g, const ScreenGeometry& geometry) const;
    void paintCards (juce::Graphics& g, const ScreenGeometry& geometry) const;
    void paintSelectionMarker (juce::Graphics& g, float x, float apex) const;
    void paintAddButtons (juce::Graphics& g, const ScreenGeometry& geometry) const;
    void updateHiddenArea();
    juce::Rectangle<float> selectedBandArea() const;
    juce::Colour selectedBandTint() const;
    velor::SpectrumAnalyzer::Backdrop composedBackdrop (float physical);
    void excludeHiddenArea (juce::Graphics& g) const;
    void paintBandCount (juce::Graphics& g) const;
    /** The add key enabled, and its help, by whether a band can still be added. */
    void showAddKeyState();

    static constexpr const char* allBandsInUseHelp = "Add band: all five bands are in use. Remove one (x on the selected card) to split another";
    void paintHarmonicTag (juce::Graphics& g) const;
    void paintFocusRing (juce::Graphics& g, const ScreenGeometry& geometry) const;

    FervoProcessor& processor;
    BandSelection& selection;
    std::array<juce::RangedAudioParameter*, numCrossovers> crossovers {};
    velor::SpectrumAnalyzer analyzer;
    quarn::PearlKey addKey;
    juce::RangedAudioParameter* bandsParameter = nullptr;
    juce::Rectangle<float> plot;
    juce::Rectangle<int> plateArea;
    /** The plate's opaque body: nothing drawn beneath it would show. */
    juce::RectangleList<int> hiddenArea;
    float backdropScale = 0.0f;
    mutable std::array<velor::TileCache, maxBands> cardTiles;
    mutable std::array<velor::TileCache, numCrossovers> handleTiles;
    bool plateInFront = false;
    ScreenHit hover;
    bool dragging = false;
    int dragCrossover = -1;
    float anchorX = 0.0f, anchorHz = 0.0f;
    CrossoverWheel wheel;
    HarmonicTag harmonic;
    bool pointerInPlot = false;
    double harmonicTimer = 0.0;
    OverlayKey shownKey;
    ScreenBackground background;
    std::array<ScreenFocusItem, maxBands> bandItems;
    std::array<ScreenFocusItem, numCrossovers> crossoverItems;
    velor::Animation animation;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FervoScreen)
};
} // namespace fervo
