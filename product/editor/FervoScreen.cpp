/*
 * Draws the band display and turns mouse, wheel and keyboard input into changes of the crossovers,
 * the band count and the selection. Geometry is computed anew from the current parameters whenever
 * it is needed, so painting, hit tests and focus items agree on one layout. Mouse moves, clicks
 * and wheel turns first ask targetAt() what lies under the pointer. The animation calls step(),
 * which compares a snapshot of the parameters with the last one shown, so changes made elsewhere
 * appear as well. paint() draws beneath the analyser child, paintOverChildren() draws the overlays
 * above it.
 */
#include "FervoScreen.h"

#include "BandCardText.h"
#include "framework/editor/base/Fonts.h"
#include "framework/editor/base/HelpText.h"
#include "framework/editor/base/Painting.h"
#include "framework/editor/base/RenderScaleHolder.h"
#include "framework/processor/Snapshot.h"
#include "framework/quarn/base/Painters.h"
#include "framework/quarn/base/Panel.h"

namespace fervo
{
namespace
{
const juce::Colour ink (0xFFF4F4F7), screenBlack (0xFF050506), tint (230, 230, 236);

constexpr double harmonicInterval = 0.125;
// With Shift, a drag counts for 0.15 of its distance, while a wheel step or arrow key moves 0.2 of
// a semitone instead of a whole one.
constexpr float fineDrag = 0.15f, fineWheelSemitones = 0.2f;
// The larger radius also sizes the focus items and their ring, so these stay the same whether or
// not a handle is highlighted.
constexpr float handleRadius = 7.5f, activeHandleRadius = 9.0f;

juce::Path plusIcon()
{
    juce::Path icon;
    icon.startNewSubPath (12.0f, 5.0f);
    icon.lineTo (12.0f, 19.0f);
    icon.startNewSubPath (5.0f, 12.0f);
    icon.lineTo (19.0f, 12.0f);
    return icon;
}

// Index 0 is shown as "Band 1". Returning by value works although a component cannot be copied,
// because the result is built directly in the member array.
ScreenFocusItem bandItem (int band)
{
    return ScreenFocusItem (juce::AccessibilityRole::button, "Band " + juce::String (band + 1));
}

ScreenFocusItem crossoverItem (int crossover)
{
    return ScreenFocusItem (juce::AccessibilityRole::slider, "Crossover " + juce::String (crossover + 1));
}

void drawLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, juce::Justification justification, float size, int weight)
{
    g.setFont (velor::skinFont (size, weight));
    velor::drawSingleLine (g, text, box, justification);
}
} // namespace

FervoScreen::FervoScreen (FervoProcessor& processorToUse, BandSelection& selectionToUse)
    : processor (processorToUse)
    , selection (selectionToUse)
    , analyzer (&processorToUse.preAnalyzer, &processorToUse.postAnalyzer)
    , addKey (plusIcon(), "Add band")
    , bandsParameter (processorToUse.parameters.getParameter ("bands"))
    , bandItems { bandItem (0), bandItem (1), bandItem (2), bandItem (3), bandItem (4) }
    , crossoverItems { crossoverItem (0), crossoverItem (1), crossoverItem (2), crossoverItem (3) }
    , animation (*this, [this] (double dt)
                 { return step (dt); })
{
    // Promises JUCE that nothing behind needs painting. paint() therefore has to fill the whole
    // bounds, apart from what the analyser or the plate covers.
    setOpaque (true);
    for (int i = 0; i < numCrossovers; ++i)
        crossovers[(size_t) i] = processor.parameters.getParameter (crossoverId (i));

    // Uses the frequency limits of ScreenGeometry, which mouseDrag() also relies on, so that
    // traces and crossovers share one scale.
    analyzer.setRange (ScreenGeometry::minHz, ScreenGeometry::maxHz, ScreenBackground::floorDb, ScreenBackground::topDb);
    analyzer.setTraceOpacity (0.85f);
    // Lets the analyser fetch a finished picture of what lies behind it; the result is empty when
    // none can be made.
    analyzer.backdropSource = [this] (float physical)
    { return composedBackdrop (physical); };
    addAndMakeVisible (analyzer);

    // A negative result means that no band was split, and the selection then stays as it is.
    addKey.onClick = [this]
    {
        const auto band = processor.splitWidestBand();
        if (band >= 0)
            select (band);
    };
    showAddKeyState();
    addAndMakeVisible (addKey);

    for (int band = 0; band < maxBands; ++band)
    {
        auto& item = bandItems[(size_t) band];
        item.onPress = [this, band]
        { select (band); };
        item.valueText = [this, band]
        { return bandValueText (band); };
        addChildComponent (item);
    }
    for (int i = 0; i < numCrossovers; ++i)
    {
        auto& item = crossoverItems[(size_t) i];
        // Pressing the focused item resets the crossover to its default, as a double-click on the
        // handle does.
        item.onPress = [this, i]
        {
            const auto* parameter = crossovers[(size_t) i];
            setCrossover (i, parameter->convertFrom0to1 (parameter->getDefaultValue()));
        };
        item.onKey = [this, i] (const juce::KeyPress& key)
        {
            // Returning false for other keys leaves them unused here, so JUCE can pass them on.
            const auto code = key.getKeyCode();
            if (code != juce::KeyPress::leftKey && code != juce::KeyPress::rightKey)
                return false;
            const auto semitones = key.getModifiers().isShiftDown() ? fineWheelSemitones : 1.0f;
            stepCrossover (i, code == juce::KeyPress::rightKey ? semitones : -semitones);
            return true;
        };
        // Reads the frequency in effect from the processor rather than the raw parameter, as the
        // label beside the handle does.
        item.valueText = [this, i]
        { return BandCardText::frequencyText (effectiveCrossover (i)); };
        addChildComponent (item);
    }

    // Sets the text for the empty hover, so that help exists before the first mouse move.
    showHelp();
}

FervoScreen::~FervoScreen()
{
    // A window closed in the middle of a drag must not leave the host's gesture open.
    if (dragging)
        crossovers[(size_t) dragCrossover]->endChangeGesture();
}

// The area is in this component's coordinates. Besides the hidden region it feeds the hit test and
// sets where the crossover lines end.
void FervoScreen::setPlateArea (juce::Rectangle<int> area)
{
    plateArea = area;
    updateHiddenArea();
    repaint();
}

void FervoScreen::setPlateInFront (bool inFront)
{
    plateInFront = inFront;
    updateHiddenArea();
    repaint();
}

// Nothing counts as hidden unless the plate has an area and lies in front. The analyser needs the
// region in its own coordinates: with the analyser at y = 8, a region starting at y = 474 is
// passed on as 466. This has to run again whenever the analyser or the plate moves.
void FervoScreen::updateHiddenArea()
{
    hiddenArea = plateArea.isEmpty() || ! plateInFront ? juce::RectangleList<int>() : quarn::panelOpaqueArea (plateArea);
    auto underAnalyzer = hiddenArea;
    underAnalyzer.offsetAll (-analyzer.getPosition());
    analyzer.setHiddenArea (std::move (underAnalyzer));
}

// The plate covers these pixels with opaque ones, so drawing them here would be wasted work.
void FervoScreen::excludeHiddenArea (juce::Graphics& g) const
{
    for (const auto& area : hiddenArea)
        g.excludeClipRegion (area);
}

// The parameter stores 0..1. The converted value is rounded and limited to 1..maxBands, so the
// result can be used as a count for the per-band arrays.
int FervoScreen::numBands() const
{
    const auto value = bandsParameter->convertFrom0to1 (bandsParameter->getValue());
    return juce::jlimit (1, maxBands, juce::roundToInt (value));
}

// The processor fills the whole array, hence the full-size buffer for one value. An index outside
// the range is pulled to the nearest valid one, so -1 reads crossover 0.
float FervoScreen::effectiveCrossover (int crossover) const
{
    float values[numCrossovers] {};
    processor.getEffectiveCrossovers (values);
    return values[juce::jlimit (0, numCrossovers - 1, crossover)];
}

// Nothing is cached, so a caller gets the layout for the parameters as they are now.
// paintOverChildren() computes it once and hands it to its helpers.
ScreenGeometry FervoScreen::getGeometry() const
{
    float values[numCrossovers] {};
    processor.getEffectiveCrossovers (values);
    return ScreenGeometry::compute (plot, numBands(), values);
}

// The context carries the hover from before this event, so the result can depend on the band the
// pointer was already over.
ScreenHit FervoScreen::targetAt (juce::Point<float> point) const
{
    ScreenHitTest::Context context;
    context.hover = hover;
    context.dragging = dragging;
    context.selectedBand = selection.get();
    // The order matters: canSplitBand() is asked only when the hover really refers to a band,
    // since otherwise the index means nothing.
    context.hoveredBandCanSplit = hover.isOnBand() && processor.canSplitBand (hover.index);
    context.allBandsInUse = numBands() >= maxBands;
    context.plateArea = plateArea;
    return ScreenHitTest::targetAt (getGeometry(), context, point);
}

// The two split targets share the text of the disabled add key once all bands are in use. Targets
// without a text of their own fall through to the general hint at the end.
juce::String FervoScreen::helpFor (ScreenHit hit, bool allBandsInUse)
{
    switch (hit.target)
    {
        case ScreenTarget::Crossover:
            return "Crossover: drag sideways, wheel = a semitone, Shift = fine, double-click = default. The phase turns near it";
        case ScreenTarget::Card:
            return "Band " + juce::String (hit.index + 1) + ": click to set it on the plate";
        case ScreenTarget::RemoveBand:
            return "Remove band: its range goes to the band next to it";
        case ScreenTarget::SplitLeft:
        case ScreenTarget::SplitRight:
            if (allBandsInUse)
                return allBandsInUseHelp;
            return "Add band: splits this band in two, the new one on the " + juce::String (hit.target == ScreenTarget::SplitLeft ? "left" : "right")
                   + " (a copy of its settings)";
        case ScreenTarget::None:
        case ScreenTarget::BandArea:
            break;
    }
    return "Click a band to set it on the plate. Hover: peaks and harmonics";
}

// Has to follow a change of hover or band count, because the text depends on both.
void FervoScreen::showHelp()
{
    velor::setHelp (*this, helpFor (hover, numBands() >= maxBands));
}

// Called by step() when the snapshot changes, so the key is enabled again as soon as the count
// drops below maxBands.
void FervoScreen::showAddKeyState()
{
    const auto canAdd = numBands() < maxBands;
    addKey.setEnabled (canAdd);
    velor::setHelp (addKey, canAdd ? "Add band: splits the widest band (up to 5), or hover a band: + at its sides. A split turns the phase near its crossover" : allBandsInUseHelp);
}

// Nobody else is notified. FervoPlate reads its selection at each refresh(), so it follows on a
// later timer tick.
void FervoScreen::select (int band)
{
    selection.set (band);
    repaint();
}

// All three conditions are needed: the pointer over the free spectrum, a peak found there, and a
// harmonic number of at least 1. Zero stands for no number.
bool FervoScreen::showsHarmonicTag() const noexcept
{
    return pointerInPlot && analyzer.getHoverPeak().found && harmonic.getNumber() >= 1;
}

// Holds the parameter values that the overlays depend on. Something new drawn from a parameter
// must be added here, or a change made by the host would not trigger a repaint.
FervoScreen::OverlayKey FervoScreen::overlayKey() const
{
    OverlayKey key;
    key.numBands = numBands();
    key.selected = selection.get();
    // Normalised values will do, as they are only compared. Entries beyond the bands in use keep
    // their defaults and so cause no false differences.
    for (int i = 0; i < key.numBands - 1; ++i)
        key.crossovers[(size_t) i] = crossovers[(size_t) i]->getValue();
    for (int band = 0; band < key.numBands; ++band)
    {
        const auto& p = processor.getBandParameters (band);
        key.bands[(size_t) band] = { p.style->getIndex(), p.drive->get(), p.solo->get(), p.bandBypass->get() };
    }
    return key;
}

bool FervoScreen::step (double dt)
{
    // Compared as values: building text for it would allocate in every frame.
    if (const auto now = overlayKey(); ! (now == shownKey))
    {
        // The band count may have changed, so the add key and the focus items are brought up to
        // date along with the picture.
        shownKey = now;
        showAddKeyState();
        layoutFocusItems();
        repaint();
    }

    if (pointerInPlot)
    {
        harmonicTimer += dt;
        if (harmonicTimer >= harmonicInterval)
        {
            // Set to zero instead of subtracting the interval: after a long frame one analysis
            // runs, not several to catch up.
            harmonicTimer = 0.0;
            if (harmonic.analyse (analyzer))
                repaint (plot.getSmallestIntegerContainer());
        }
    }
    // Repaints are asked for above, only for what changed.
    return false;
}

void FervoScreen::resized()
{
    // Leaves 8 pixels above and 24 below: at a height of 640 the plot runs from 8 to 616.
    plot = { 0.0f, 8.0f, (float) getWidth(), (float) getHeight() - 32.0f };
    analyzer.setBounds (plot.toNearestInt());
    // Must come after the analyser's bounds are set, because the hidden region is shifted by its
    // position.
    updateHiddenArea();
    addKey.setBounds ((int) (plot.getRight()) - 49, 21, 30, 30);
    layoutFocusItems();
}

// Moves the invisible keyboard and accessibility items onto the cards and handles. Items beyond
// the band count are hidden and keep their old bounds. With 3 bands, items 0 to 2 and crossovers 0
// and 1 are visible.
void FervoScreen::layoutFocusItems()
{
    const auto geometry = getGeometry();
    const auto n = geometry.numBands;
    for (int band = 0; band < maxBands; ++band)
    {
        auto& item = bandItems[(size_t) band];
        if (band < n)
            item.setBounds (geometry.cards[(size_t) band].getSmallestIntegerContainer());
        item.setVisible (band < n);
    }
    for (int i = 0; i < numCrossovers; ++i)
    {
        auto& item = crossoverItems[(size_t) i];
        if (i < n - 1)
            item.setBounds (juce::Rectangle<float> (2.0f * activeHandleRadius, 2.0f * activeHandleRadius).withCentre (geometry.handle (i)).getSmallestIntegerContainer());
        item.setVisible (i < n - 1);
    }
}

// An item exists for each possible band, so an index beyond the current count has to be handled;
// it gives an empty text.
juce::String FervoScreen::bandValueText (int band) const
{
    const auto n = numBands();
    if (band >= n)
        return {};
    const auto& p = processor.getBandParameters (band);
    auto text = BandCardText::bandName (band, n) + ", " + BandCardText::secondLine (p.style->getIndex(), p.drive->get(), p.solo->get(), p.bandBypass->get());
    return band == selection.get() ? text + ", selected" : text;
}

// The limit is applied in hertz, in the range the processor allows for this crossover, and only
// then converted to the 0..1 value that the parameter takes.
void FervoScreen::setCrossover (int crossover, float hz)
{
    const auto [lo, hi] = processor.getCrossoverLimits (crossover);
    auto& parameter = *crossovers[(size_t) crossover];
    velor::setWithGesture (parameter, parameter.convertTo0to1 (juce::jlimit (lo, hi, hz)));
}

// Twelve semitones double the frequency: from 1000 Hz one semitone up gives about 1059.5 Hz, a
// fine step of 0.2 about 1011.6 Hz. The index check ignores crossovers that the current band count
// does not use.
void FervoScreen::stepCrossover (int crossover, float semitones)
{
    if (crossover < 0 || crossover >= numBands() - 1)
        return;
    setCrossover (crossover, effectiveCrossover (crossover) * std::pow (2.0f, semitones / 12.0f));
}

void FervoScreen::mouseMove (const juce::MouseEvent& e)
{
    // hover is replaced only when the target differs, so moving within one target costs no repaint
    // of the whole screen.
    const auto hit = targetAt (e.position);
    if (hit != hover)
    {
        hover = hit;
        showHelp();
        repaint();
    }

    switch (hit.target)
    {
        case ScreenTarget::Crossover:
            setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
            break;
        case ScreenTarget::Card:
        case ScreenTarget::RemoveBand:
        case ScreenTarget::SplitLeft:
        case ScreenTarget::SplitRight:
            setMouseCursor (juce::MouseCursor::PointingHandCursor);
            break;
        case ScreenTarget::None:
        case ScreenTarget::BandArea:
            setMouseCursor (juce::MouseCursor::NormalCursor);
            break;
    }

    // Peaks and harmonics are followed over free spectrum only. Above a card, a handle or a button
    // the hover is switched off.
    const auto overSpectrum = (hit.target == ScreenTarget::None || hit.target == ScreenTarget::BandArea) && plot.contains (e.position);
    if (overSpectrum)
    {
        // Entering: analyse on the next frame rather than an interval later.
        if (! pointerInPlot)
            harmonicTimer = 1.0;
        pointerInPlot = true;
        analyzer.setHover (e.position.x - plot.getX(), true);
    }
    else
    {
        pointerInPlot = false;
        analyzer.setHover (e.position.x - plot.getX(), false);
        // Without this check each move outside the spectrum would repaint the plot, even with no
        // tag to remove.
        if (harmonic.getNumber() != 0)
        {
            harmonic.clearNumber();
            repaint (plot.getSmallestIntegerContainer());
        }
    }
}

// Does not repaint; both callers do so afterwards.
void FervoScreen::leaveSpectrum()
{
    pointerInPlot = false;
    harmonic.clearNumber();
    analyzer.setHover (0.0f, false);
}

void FervoScreen::mouseExit (const juce::MouseEvent&)
{
    if (hover != ScreenHit {})
    {
        hover = {};
        showHelp();
        repaint();
    }
    leaveSpectrum();
    repaint (plot.getSmallestIntegerContainer());
}

void FervoScreen::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;

    const auto hit = targetAt (e.position);
    switch (hit.target)
    {
        case ScreenTarget::Crossover:
        {
            // Dragging works from an anchor, the pointer position and the frequency at that
            // moment, so grabbing a handle off its centre does not make it jump.
            const auto i = hit.index;
            dragging = true;
            dragCrossover = i;
            anchorX = e.position.x;
            anchorHz = effectiveCrossover (i);
            // Opens the host's gesture. It is closed by mouseUp(), or by the destructor if the
            // window goes away first.
            crossovers[(size_t) i]->beginChangeGesture();
            leaveSpectrum();
            // Selects the band on the side where the handle was grabbed: for crossover 0, left of
            // its centre gives band 0, otherwise band 1.
            select (e.position.x < getGeometry().handle (i).x ? i : i + 1);
            break;
        }
        case ScreenTarget::Card:
        case ScreenTarget::BandArea:
            select (hit.index);
            break;
        case ScreenTarget::RemoveBand:
            processor.removeBand (hit.index);
            // The left neighbour is selected. Removing band 2 selects band 1, and removing band 0
            // keeps the selection at 0.
            select (std::max (0, hit.index - 1));
            break;
        case ScreenTarget::SplitLeft:
        case ScreenTarget::SplitRight:
        {
            const auto band = processor.splitBand (hit.index, hit.target == ScreenTarget::SplitRight);
            if (band >= 0)
                select (band);
            // A split renumbers bands, so the old hover could point at a different one. The next
            // mouse move finds the target again.
            hover = {};
            break;
        }
        case ScreenTarget::None:
            break;
    }
    showHelp();
    repaint();
}

// The width check also protects the division below.
void FervoScreen::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging || plot.getWidth() <= 0.0f)
        return;

    // The frequency axis is logarithmic, so a pixel is worth a fixed fraction of an octave. If ten
    // octaves filled 1000 pixels, a drag of 100 pixels would double the frequency, and with Shift
    // it would move 0.15 of an octave.
    const auto octavesPerPixel = std::log2 (ScreenGeometry::maxHz / ScreenGeometry::minHz) / plot.getWidth();
    const auto fine = e.mods.isShiftDown() ? fineDrag : 1.0f;
    const auto [lo, hi] = processor.getCrossoverLimits (dragCrossover);
    const auto hz = juce::jlimit (lo, hi, anchorHz * std::pow (2.0f, (e.position.x - anchorX) * octavesPerPixel * fine));
    // The anchor moves along with each event. Pressing or releasing Shift in mid-drag therefore
    // affects only later movement, and after hitting a limit the handle responds at once when the
    // pointer turns back.
    anchorHz = hz;
    anchorX = e.position.x;
    auto& parameter = *crossovers[(size_t) dragCrossover];
    // No gesture is opened here, since the one from mouseDown() still spans the whole drag.
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (hz));
}

void FervoScreen::mouseUp (const juce::MouseEvent&)
{
    // Ordinary clicks end here too, so a gesture is closed only if a drag opened one. The index is
    // needed for that and is cleared afterwards.
    if (dragging)
        crossovers[(size_t) dragCrossover]->endChangeGesture();
    dragging = false;
    dragCrossover = -1;
    showHelp();
}

// JUCE calls this after mouseUp(), so the gesture begun by pressing the handle is already closed
// when the default is set.
void FervoScreen::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto hit = targetAt (e.position);
    if (hit.target != ScreenTarget::Crossover)
        return;
    const auto* parameter = crossovers[(size_t) hit.index];
    setCrossover (hit.index, parameter->convertFrom0to1 (parameter->getDefaultValue()));
}

void FervoScreen::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& details)
{
    const auto hit = targetAt (e.position);
    if (hit.target != ScreenTarget::Crossover)
    {
        // Drops any partly collected step, so that it cannot move a crossover the pointer reaches
        // later. The base class then offers the event to the parent.
        wheel.reset();
        juce::Component::mouseWheelMove (e, details);
        return;
    }

    const auto whole = wheel.steps (details);
    if (whole == 0)
        return;
    // Steps are multiplied by the step size: two steps with Shift move 0.4 of a semitone, and a
    // negative count moves down.
    const auto semitones = e.mods.isShiftDown() ? fineWheelSemitones : 1.0f;
    stepCrossover (hit.index, semitones * (float) whole);
}

void FervoScreen::paint (juce::Graphics& g)
{
    excludeHiddenArea (g);
    const auto scale = velor::stableRenderScale (g, *this, 2.0f, 4.0f);
    // Remembered for composedBackdrop(), which cannot work out the render scale itself.
    backdropScale = scale;
    const auto physical = g.getInternalContext().getPhysicalPixelScaleFactor();
    // When the analyser paints the backdrop itself, drawing it here as well would be double work.
    if (analyzer.isVisible() && analyzer.drawsBackdrop (physical))
        g.excludeClipRegion (analyzer.getBounds());

    // If the device scale differs from the render scale, say 1.5 against 2, and the component sits
    // on a whole device pixel, an image already resampled to device pixels is drawn one to one.
    // Otherwise the artwork is scaled while drawing. The test for a positive scale comes first
    // because the scale is used as a divisor.
    if (physical > 0.0f && std::abs (physical - scale) > 1.0e-4f && velor::onWholeDevicePixel (*this, {}, physical))
        g.drawImageTransformed (background.resampledFor (getLocalBounds(), plot, scale, physical), juce::AffineTransform::scale (1.0f / physical));
    else
        g.drawImageTransformed (background.imageFor (getLocalBounds(), plot, scale), juce::AffineTransform::scale (1.0f / scale));

    // With a single band the area is empty and nothing is tinted. Where the analyser draws the
    // backdrop, the tint comes from composedBackdrop() instead.
    g.setColour (selectedBandTint());
    g.fillRect (selectedBandArea());
}

juce::Rectangle<float> FervoScreen::selectedBandArea() const
{
    if (numBands() <= 1)
        return {};
    const auto geometry = getGeometry();
    const auto& span = geometry.spans[(size_t) selection.get()];
    return juce::Rectangle<float>::leftTopRightBottom (span.left, plot.getY(), span.right, plot.getBottom());
}

// Shared by paint() and composedBackdrop(), so the tint matches inside and outside the analyser.
juce::Colour FervoScreen::selectedBandTint() const
{
    return tint.withAlpha (0.05f);
}

velor::SpectrumAnalyzer::Backdrop FervoScreen::composedBackdrop (float physical)
{
    // Only the screen's own paint knows the render scale; the analyser paints right after it.
    if (backdropScale <= 0.0f || ! velor::onWholeDevicePixel (*this, {}, physical))
        return {};
    // Follows the same tolerance as paint(). When the two scales agree, the artwork already has
    // one image pixel per device pixel and needs no resampling.
    const auto& artwork = std::abs (physical - backdropScale) > 1.0e-4f ? background.resampledFor (getLocalBounds(), plot, backdropScale, physical)
                                                                        : background.imageFor (getLocalBounds(), plot, backdropScale);
    // The image is in device pixels, so the area has to be scaled too: an edge at x = 100 lies at
    // 150 for a scale of 1.5.
    const auto tintArea = selectedBandArea() * physical;
    const auto& image = background.tinted (artwork, tintArea, selectedBandTint());
    // The offset tells where the analyser starts within the image, also in device pixels: y = 8
    // becomes 12 at a scale of 1.5.
    return { image, (analyzer.getPosition().toFloat() * physical).roundToInt(), background.getTintRevision() };
}

// The order is the stacking order: cards cover the crossover lines, and the focus ring comes last
// so that nothing hides it.
void FervoScreen::paintOverChildren (juce::Graphics& g)
{
    excludeHiddenArea (g);
    const auto geometry = getGeometry();
    paintCrossovers (g, geometry);
    paintCards (g, geometry);
    paintAddButtons (g, geometry);
    paintBandCount (g);
    paintHarmonicTag (g);
    paintFocusRing (g, geometry);
}

void FervoScreen::paintCrossovers (juce::Graphics& g, const ScreenGeometry& geometry) const
{
    const auto n = geometry.numBands;
    // With a plate present the lines run 6 pixels past its top edge, so no gap shows between line
    // and panel.
    const auto lineBottom = plateArea.isEmpty() ? plot.getBottom() : (float) plateArea.getY() + 6.0f;

    for (int i = 0; i < n - 1; ++i)
    {
        const auto active = (hover.target == ScreenTarget::Crossover && hover.index == i) || (dragging && dragCrossover == i);
        const auto x = geometry.crossoverX[(size_t) i];
        const auto width = active ? 2.0f : 1.5f;
        const auto line = juce::Rectangle<float>::leftTopRightBottom (x - width * 0.5f, plot.getY(), x + width * 0.5f, lineBottom);
        velor::drawWithin (g, line, [&]
                           {
            g.setColour (ink.withAlpha (active ? 1.0f : 0.85f));
            g.fillRect (line); });

        const auto centre = geometry.handle (i);
        const auto r = active ? activeHandleRadius : handleRadius;
        // One pixel larger than the handle on each side, to hold the outline: a radius of 7.5
        // gives a disc 17 pixels wide. The tile's key combines the highlight flag, shifted above
        // the 32 colour bits, with the colour, so the two cannot overlap.
        const auto disc = juce::Rectangle<float> (2.0f * (r + 1.0f), 2.0f * (r + 1.0f)).withCentre (centre);
        // A tile: the traces' repaints cross the handles in most frames, and a copy costs far
        // less than three ellipses and a gradient.
        if (g.clipRegionIntersects (disc.expanded (1.0f).getSmallestIntegerContainer()))
            handleTiles[(size_t) i].draw (g, *this, disc.expanded (1.0f), juce::String::toHexString ((juce::int64) (((juce::uint64) (active ? 1 : 0) << 32) | ink.getARGB())), [&] (juce::Graphics& hg)
                                          {
            hg.setColour (screenBlack);
            hg.fillEllipse (disc);
            hg.setColour (ink);
            hg.drawEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre), 1.5f);
            const auto cap = juce::Rectangle<float> (1.16f * r, 1.16f * r).withCentre (centre);
            hg.setGradientFill (quarn::metalGradient (cap, 1.0f));
            hg.fillEllipse (cap); });

        if (! active)
            continue;
        // The frequency goes to the right of the line if 78 pixels are free there, otherwise to
        // the left. With the line at 500 and the next at 580, the room ends at 568, short of 578,
        // so the box spans 398 to 488.
        const auto roomRight = i + 1 < n - 1 ? geometry.crossoverX[(size_t) i + 1] - 12.0f : plot.getRight() - 4.0f;
        const auto right = roomRight >= x + 78.0f;
        const auto box = juce::Rectangle<float> (right ? x + 12.0f : x - 102.0f, centre.y - 8.0f, 90.0f, 16.0f);
        g.setColour (ink.withAlpha (0.95f));
        drawLine (g, BandCardText::frequencyText (geometry.crossoverHz[(size_t) i]), box, right ? juce::Justification::centredLeft : juce::Justification::centredRight, 12.0f, 3);
    }
}

void FervoScreen::paintCards (juce::Graphics& g, const ScreenGeometry& geometry) const
{
    const auto n = geometry.numBands;
    const auto selected = selection.get();

    for (int band = 0; band < n; ++band)
    {
        const auto& card = geometry.cards[(size_t) band];
        // Only the selected card offers the remove cross, and never when it is the last band.
        const auto removable = band == selected && n > 1;
        // Lies below the card and outside its tile, so it has to be drawn before the clip test
        // that may skip the card.
        if (removable)
            paintSelectionMarker (g, geometry.markerX (band), card.getBottom() + 8.0f);
        // The traces' repaints seldom reach the cards, and the key's text costs more than the copy.
        if (! g.clipRegionIntersects (card.expanded (2.0f).getSmallestIntegerContainer()))
            continue;
        const auto& p = processor.getBandParameters (band);
        const auto bypassed = p.bandBypass->get();
        // Dims the text and the drive bar of a bypassed band to 45 percent.
        const auto v = bypassed ? 0.45f : 1.0f;
        const auto isSelected = band == selected;
        const auto hovered = (hover.target == ScreenTarget::Card || hover.target == ScreenTarget::RemoveBand) && hover.index == band;

        const auto name = BandCardText::bandName (band, n).toUpperCase();
        const auto drive = p.drive->get();
        const auto detail = BandCardText::secondLine (p.style->getIndex(), drive, p.solo->get(), bypassed);
        const auto removeHovered = hover.target == ScreenTarget::RemoveBand && hover.index == band;
        // Must contain every state the drawing code below depends on, or the tile would keep
        // showing an old card. The drive is listed separately because the bar's length comes from
        // the number, not from the text.
        const auto key = name + "|" + detail + "|" + juce::String (drive) + "|" + juce::String (isSelected ? 1 : 0) + juce::String (hovered ? 1 : 0)
                         + juce::String (removable ? 1 : 0) + juce::String (removeHovered ? 1 : 0) + juce::String (bypassed ? 1 : 0) + "|"
                         + juce::String::toHexString ((int) ink.getARGB());

        // The card's text and paths change only with its band; between changes a frame copies it.
        cardTiles[(size_t) band].draw (g, *this, card.expanded (2.0f), key, [&] (juce::Graphics& cg)
                                       {
            cg.setColour (juce::Colours::black.withAlpha (0.6f));
            cg.fillRoundedRectangle (card, 5.0f);
            cg.setColour (ink.withAlpha (isSelected ? 0.75f : hovered ? 0.45f
                                                                      : 0.22f));
            cg.drawRoundedRectangle (card.reduced (0.5f), 5.0f, isSelected ? 1.5f : 1.0f);

            // The rows give way on low cards. A card 60 pixels high has its title at 6 to 26, the
            // detail at 26 to 44 and the bar at 51 to 54. At 40 pixels the detail shrinks to 14
            // and the bar's height falls to 0.
            const auto title = juce::Rectangle<float> (card.getX() + 10.0f, card.getY() + 6.0f, card.getWidth() - 20.0f, std::min (20.0f, card.getHeight() - 12.0f));
            cg.setColour (ink.withAlpha (0.95f * v));
            drawLine (cg, name, title, juce::Justification::centred, 15.0f, 3);

            const auto below = juce::jmax (0.0f, card.getBottom() - title.getBottom());
            const auto second = title.withY (title.getBottom()).withHeight (std::min (18.0f, below));
            cg.setColour (ink.withAlpha (0.7f * v));
            drawLine (cg, detail, second, juce::Justification::centred, 12.5f, 2);

            const auto barBottom = card.getBottom() - 6.0f;
            const auto barHeight = juce::jlimit (0.0f, 3.0f, barBottom - second.getBottom());
            const auto bar = juce::Rectangle<float> (card.getX() + 10.0f, barBottom - barHeight, card.getWidth() - 20.0f, barHeight);
            cg.setColour (ink.withAlpha (0.12f));
            cg.fillRect (bar);
            cg.setColour (ink.withAlpha (0.8f * v));
            // The bar is full at a drive of 36, so 18 fills half of it. Values outside the range
            // are held to the ends.
            cg.fillRect (bar.withWidth (juce::jlimit (0.0f, 1.0f, drive / 36.0f) * bar.getWidth()));

            // Leaves only the drawing callback; the loop goes on with the next card.
            if (! removable)
                return;
            // The cross fills an 8 pixel square that ends 7.5 pixels from the card's right edge
            // and starts 7.5 below its top.
            const auto j = card.getRight() - 15.5f, k = card.getY() + 7.5f;
            cg.setColour (ink.withAlpha (removeHovered ? 1.0f : 0.7f));
            const auto thickness = removeHovered ? 2.0f : 1.6f;
            cg.drawLine (j, k, j + 8.0f, k + 8.0f, thickness);
            cg.drawLine (j, k + 8.0f, j + 8.0f, k, thickness); });
    }
}

void FervoScreen::paintSelectionMarker (juce::Graphics& g, float x, float apex) const
{
    juce::Path marker;
    marker.addTriangle (x, apex, x - 7.0f, apex + 7.0f, x + 7.0f, apex + 7.0f);
    g.setColour (ink.withAlpha (0.9f));
    g.fillPath (marker);
}

void FervoScreen::paintAddButtons (juce::Graphics& g, const ScreenGeometry& geometry) const
{
    const auto full = geometry.numBands >= maxBands;
    // The hover may be older than the last change of the band count, so its index is checked
    // before canSplitBand() is asked.
    if (dragging || ! hover.isOnBand() || hover.index >= geometry.numBands || ! (full || processor.canSplitBand (hover.index)))
        return;

    // With every band in use the buttons stay where the user looks for them, drawn disabled.
    for (const auto right : { false, true })
    {
        const auto button = geometry.addButton (hover.index, right);
        // Never highlighted when all bands are in use, which also selects the faint opacity below.
        const auto active = ! full && hover.target == (right ? ScreenTarget::SplitRight : ScreenTarget::SplitLeft);
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.fillEllipse (button);
        const auto opacity = full ? 0.25f : active ? 1.0f
                                                   : 0.6f;
        g.setColour (ink.withAlpha (opacity));
        g.drawEllipse (button.reduced (0.75f), active ? 1.5f : 1.0f);
        const auto centre = button.getCentre();
        g.fillRect (juce::Rectangle<float> (9.0f, 1.6f).withCentre (centre));
        g.fillRect (juce::Rectangle<float> (1.6f, 9.0f).withCentre (centre));
    }
}

void FervoScreen::paintBandCount (juce::Graphics& g) const
{
    const auto key = addKey.getBounds().toFloat();
    // Two lines of 14 pixels, the second 18 lower, make 32 in total, the height used for the clip
    // test.
    const auto box = juce::Rectangle<float> (key.getCentreX() - 30.0f, key.getBottom() + 4.0f, 60.0f, 14.0f);
    if (! g.clipRegionIntersects (box.withHeight (32.0f).expanded (2.0f).getSmallestIntegerContainer()))
        return;
    g.setColour (ink.withAlpha (0.75f));
    drawLine (g, "BAND", box, juce::Justification::centred, 11.5f, 3);
    g.setColour (ink.withAlpha (0.6f));
    drawLine (g, juce::String (numBands()) + " / " + juce::String (maxBands), box.translated (0.0f, 18.0f), juce::Justification::centred, 11.5f, 2);
}

void FervoScreen::paintHarmonicTag (juce::Graphics& g) const
{
    if (! showsHarmonicTag())
        return;

    const auto k = harmonic.getNumber();
    const auto& peak = analyzer.getHoverPeak();
    // The peak's position is relative to the plot, so the plot's origin is added. The tag sits to
    // the right of the peak and is pushed back inside a 4 pixel margin; limiting its size to the
    // plot less 8 pixels lets it fit there.
    const auto tag = juce::Rectangle<float> (plot.getX() + peak.x + 11.0f, plot.getY() + peak.y - 10.0f, std::min (plot.getWidth() - 8.0f, 34.0f), std::min (plot.getHeight() - 8.0f, 20.0f))
                         .constrainedWithin (plot.reduced (4.0f));
    // H1 gets a faint tag with light text, while higher numbers get a bright tag with black text.
    g.setColour (ink.withAlpha (k == 1 ? 0.35f : 0.9f));
    g.fillRoundedRectangle (tag, 5.0f);
    g.setColour (k == 1 ? ink : juce::Colours::black);
    g.setFont (quarn::digitFont (13.0f, 2));
    g.drawText ("H" + juce::String (k), tag, juce::Justification::centred, true);
}

// Drawn from the same geometry as the cards and handles instead of the items' whole-pixel bounds,
// so the ring fits their exact shape.
void FervoScreen::paintFocusRing (juce::Graphics& g, const ScreenGeometry& geometry) const
{
    for (int band = 0; band < geometry.numBands; ++band)
        if (bandItems[(size_t) band].hasKeyboardFocus (false))
            velor::drawFocusRing (g, geometry.cards[(size_t) band], 5.0f);
    for (int i = 0; i < geometry.numBands - 1; ++i)
        if (crossoverItems[(size_t) i].hasKeyboardFocus (false))
            velor::drawFocusRing (g, juce::Rectangle<float> (2.0f * activeHandleRadius, 2.0f * activeHandleRadius).withCentre (geometry.handle (i)), activeHandleRadius);
}
} // namespace fervo
