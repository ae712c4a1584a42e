/*
 * Runs the window side of a plug-in editor: a canvas laid out at a fixed base size is scaled into
 * whatever size the window gets, so product layouts deal with only one coordinate space. The
 * constructor wires up the chips, the header callbacks and the timers, and finishSetup then sizes
 * the canvas and applies the saved scale. Size changes pass through resized, and a timer calls
 * resizeEnded once they pause, to restore the aspect ratio and the rendering engine. The
 * look-and-feel, the editor count and the settings files are shared by all editors in the process.
 */
#include "VelorEditor.h"

#include "framework/editor/base/HelpText.h"
#include "framework/editor/base/Painting.h"

#include <map>
#include <memory>
#include <mutex>

namespace velor
{
namespace
{
// Editors currently alive in this process. The step from 0 to 1 restores the analyser settings,
// and the step back to 0 clears JUCE's default look-and-feel, so construction and destruction must
// each change it exactly once.
int liveEditors = 0;

// Hands out one look-and-feel for as long as an editor holds it. The static is a weak pointer, so
// the object dies with its last editor instead of lingering until static destruction; the next
// editor then creates and themes a new one.
std::shared_ptr<LookAndFeel> acquireSharedLookAndFeel()
{
    static juce::SpinLock lock;
    static std::weak_ptr<LookAndFeel> shared;

    const juce::SpinLock::ScopedLockType scope (lock);
    if (auto existing = shared.lock())
        return existing;
    auto created = std::make_shared<LookAndFeel>();
    applyThemeToLookAndFeel (*created);
    shared = created;
    return created;
}

/** Nothing has keyboard focus when the window opens; Tab still walks the controls. */
class NoDefaultFocusTraverser : public juce::KeyboardFocusTraverser
{
public:
    juce::Component* getDefaultComponent (juce::Component*) override { return nullptr; }
};

#if JUCE_WINDOWS
/** Pins the graphics system libraries that are already loaded, once per process, so that they
    stay in the process after the plug-in is unloaded; hosts that unload and reload plug-ins
    otherwise crash in the graphics drivers. A library that is not loaded is skipped. */
void pinGraphicsLibraries()
{
    static bool pinned = false;
    if (pinned)
        return;
    // Set before the lookup, so a process where the function can't be found does not try again.
    pinned = true;

    juce::DynamicLibrary kernel ("kernel32.dll");
    using GetModuleHandleExW = int (__stdcall*) (unsigned long, const wchar_t*, void**);
    auto* getModuleHandleEx = reinterpret_cast<GetModuleHandleExW> (kernel.getFunction ("GetModuleHandleExW"));
    if (getModuleHandleEx == nullptr)
        return;
    constexpr unsigned long pinFlag = 1;
    for (const auto* name : { L"d2d1.dll", L"d3d11.dll", L"dxgi.dll", L"dcomp.dll", L"dwrite.dll" })
    {
        void* module = nullptr;
        getModuleHandleEx (pinFlag, name, &module);
    }
}
#endif

constexpr auto minimumScale = 0.6f, maximumScale = 3.0f;

float clampScale (float scale)
{
    // The finite test comes first because a NaN passes through jlimit's comparisons unchanged. A
    // NaN or infinity becomes 1, while 5 becomes 3 and 0.2 becomes 0.6.
    return std::isfinite (scale) ? juce::jlimit (minimumScale, maximumScale, scale) : 1.0f;
}
} // namespace

std::function<juce::Rectangle<int> (const juce::Component&)> findDisplayArea = [] (const juce::Component& component)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    // Screen bounds mean something only once the component has a window, its own or its host's;
    // before that the primary display stands in.
    const auto* display = component.isOnDesktop() || component.getPeer() != nullptr ? displays.getDisplayForRect (component.getScreenBounds())
                                                                                    : displays.getPrimaryDisplay();
    return display != nullptr ? display->userArea : juce::Rectangle<int>();
};

// The mutex covers the lookup and creation only, not later use of the file. The returned reference
// stays valid after the lock is released, because entries are never removed and each file sits
// behind its own pointer. One object per vendor also keeps editors from overwriting each other's
// keys with stale copies.
juce::PropertiesFile& settingsFile (const juce::String& vendor)
{
    static std::mutex lock;
    static std::map<juce::String, std::unique_ptr<juce::PropertiesFile>> files;

    const std::scoped_lock scope (lock);
    auto& file = files[vendor];
    if (file == nullptr)
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "settings";
        options.filenameSuffix = ".xml";
        options.folderName = vendor;
        options.osxLibrarySubFolder = "Application Support";
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        file = std::make_unique<juce::PropertiesFile> (options);
    }
    return *file;
}

void VelorEditor::Constrainer::checkBounds (juce::Rectangle<int>& bounds,
                                            const juce::Rectangle<int>& previous,
                                            const juce::Rectangle<int>& limits,
                                            bool stretchingTop,
                                            bool stretchingLeft,
                                            bool stretchingBottom,
                                            bool stretchingRight)
{
    // The callback is empty until finishSetup assigns it; until then bounds take the limits-only
    // path below.
    if (isDraggingCorner && isDraggingCorner())
    {
        juce::ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, stretchingTop, stretchingLeft, stretchingBottom, stretchingRight);
        return;
    }
    // The ratio is switched off for this one call and then put back, because the base class would
    // otherwise reshape a size the host has chosen. Passing false for all four edges makes it a
    // plain resize held to the minimum and maximum. resizeEnded restores the proportions
    // afterwards.
    const auto ratio = getFixedAspectRatio();
    setFixedAspectRatio (0.0);
    juce::ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, false, false, false, false);
    setFixedAspectRatio (ratio);
}

VelorEditor::Content::Content()
    : noiseTexture (juce::Image::ARGB, 128, 128, true)
{
    setOpaque (true);
    // The fixed seed gives the same grain in every editor. Each pixel is white with an alpha of 0
    // to 6 out of 255, faint enough to lie over the finished background.
    juce::Random random (0x5eed);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            noiseTexture.setPixelAt (x, y, juce::Colour ((juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) random.nextInt (7)));
}

void VelorEditor::Content::resized()
{
    if (onLayout)
        onLayout (getLocalBounds());
}

// The component is opaque, so each skin's branch has to cover the whole area before drawing
// details.
void VelorEditor::Content::paint (juce::Graphics& g)
{
    const auto& t = theme();
    const auto w = (float) getWidth(), h = (float) getHeight();

    if (t.skin == Skin::black)
    {
        g.fillAll (juce::Colour (0xFF050506));
        return;
    }

    if (t.skin == Skin::studio)
    {
        const auto bounds = getLocalBounds().toFloat();
        g.setGradientFill (juce::ColourGradient (t.bgTop, 0.0f, 0.0f, t.bg, 0.0f, h, false));
        g.fillRect (bounds);
        // Two radial glows go over the opaque gradient. The first is centred at 18% of the width
        // and 5% of the height and fades out at 75% of the height, a radius of 0.7 times the
        // height. The grain comes last so that it covers the glows too.
        g.setGradientFill (juce::ColourGradient (t.accent.primary.withAlpha (0.1f), 0.18f * w, 0.05f * h, juce::Colours::transparentBlack, 0.18f * w, 0.75f * h, true));
        g.fillRect (bounds);
        g.setGradientFill (juce::ColourGradient (t.accent.secondary.withAlpha (0.06f), 0.9f * w, h, juce::Colours::transparentBlack, 0.9f * w, 0.35f * h, true));
        g.fillRect (bounds);
        // An image fill repeats, so the 128 pixel tile covers a canvas of any size.
        g.setFillType (juce::FillType (noiseTexture, {}));
        g.fillRect (bounds);
        return;
    }

    g.fillAll (t.window);
    // The plate is empty until layout has run with the instrument skin, and also when the canvas
    // is too small to hold one.
    if (plateBounds.getWidth() <= 0.0f || plateBounds.getHeight() <= 0.0f)
        return;

    const auto x = plateBounds.getX(), y = plateBounds.getY(), pw = plateBounds.getWidth(), ph = plateBounds.getHeight();
    // Drawn from back to front: a soft shadow 10 pixels down, the plate's lower edge 6 pixels
    // down, then the face, which leaves only a strip of each showing below it. The highlight is
    // inset by the 14 pixel corner radius so that it stays on the straight part of the top edge.
    g.setColour (juce::Colours::black.withAlpha (0.1f));
    g.fillRoundedRectangle (x - 2.0f, y + 10.0f, pw + 4.0f, ph, 14.0f);
    g.setColour (t.bg);
    g.fillRoundedRectangle (x, y + 6.0f, pw, ph, 14.0f);
    g.setColour (t.panel);
    g.fillRoundedRectangle (x, y, pw, ph, 14.0f);
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    g.fillRect (x + 14.0f, y + 1.0f, juce::jmax (0.0f, pw - 28.0f), 1.0f);
    g.setColour (t.textFaint);
    for (const auto centre : { juce::Point<float> (x + pw - 9.0f, y + ph - 9.0f), { x + pw - 14.0f, y + ph - 9.0f }, { x + pw - 9.0f, y + ph - 14.0f } })
        g.fillEllipse (juce::Rectangle<float> (2.4f, 2.4f).withCentre (centre));
}

// The footer receives content, which is declared earlier in the class and so is already built. The
// bypass chip gets a null parameter when the processor has no bypass parameter or has one that is
// not ranged. The canvas is not sized here: that would reach the pure virtual layoutContent before
// the derived editor exists.
VelorEditor::VelorEditor (VelorProcessor& processorToUse, const juce::String& title, Accent productAccent, int width, int height)
    : juce::AudioProcessorEditor (processorToUse)
    , processor (processorToUse)
    , baseWidth (width)
    , baseHeight (height)
    , lookAndFeel (acquireSharedLookAndFeel())
    , header (processorToUse, title)
    , footer (content)
    , bypassChip ("Bypass", dynamic_cast<juce::RangedAudioParameter*> (processorToUse.getBypassParameter()), &processorToUse.undoManager)
    , deltaChip ("Delta", nullptr, nullptr)
    , matchChip ("Match", nullptr, nullptr)
    , matchTimer ([this]
                  { updateMatchChip(); })
    , resizeEndTimer ([this]
                      { resizeEnded(); })
    , hostSyncTimer ([this]
                     { hostSizeChanged(); })
{
#if JUCE_WINDOWS
    pinGraphicsLibraries();
#endif
    accent = productAccent;
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    // A click on the window where no control wants the keys gives them to the window itself.
    setWantsKeyboardFocus (true);

    // applySkin gets a copy, so the member keeps the product's own accent for the next skin
    // change.
    auto skinAccent = accent;
    applySkin (resolveSkin (processor.presetManager.getVendor()), skinAccent);
    applyThemeToLookAndFeel (*lookAndFeel);
    setLookAndFeel (lookAndFeel.get());
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    // Editors open at the same time share the analyser's settings; the first brings them back.
    if (liveEditors++ == 0)
        AnalyzerSettings::restoreFrom (settingsFile (processor.presetManager.getVendor()));

    addAndMakeVisible (content);
    content.addAndMakeVisible (header);
    content.addAndMakeVisible (footer);

    bypassChip.setIcon (powerIcon());
    bypassChip.setUseAlertColour (true);
    setHelp (bypassChip, "Bypass: effect off, no clicks. Alt-click = A/B at equal loudness (Match)");
    bypassChip.onAltClick = [this]
    {
        processor.toggleMatchedCompare();
        // Updates the chip at once instead of waiting up to a quarter of a second for matchTimer.
        updateMatchChip();
    };
    footer.addChip (bypassChip, 96);

    deltaChip.setOn (processor.isDeltaListening());
    setHelp (deltaChip, "Delta: listen to what the effect adds or removes (wet minus dry)");
    deltaChip.onToggle = [this] (bool on)
    { processor.setDeltaListening (on); };
    footer.addChip (deltaChip, 84);

    matchChip.setOn (processor.isLevelMatchOn());
    setHelp (matchChip, "Match: level the effect to the input's loudness for a fair bypass A/B");
    matchChip.onToggle = [this] (bool on)
    {
        processor.setLevelMatch (on);
        updateMatchChip();
    };
    footer.addChip (matchChip, 104);

    // The match gain and state are polled four times a second; updateMatchChip touches the chip
    // only when something differs.
    matchTimer.startTimerHz (4);
    header.onScaleChosen = [this] (float scale)
    {
        // The window may have moved to another display since the limits were set, so they are
        // renewed before the chosen scale is applied.
        fitToDisplay();
        setScale (fittingScale (scale));
    };
    header.scaleFits = [this] (float scale)
    { return scale <= largestFittingScale(); };
    header.onSkinChosen = [this] (Skin skin)
    { setSkin (skin); };
    content.onLayout = [this] (juce::Rectangle<int> bounds)
    { layout (bounds); };
}

VelorEditor::~VelorEditor()
{
    // Detached first, since the look-and-feel may be destroyed along with this editor's members.
    // The process-wide default goes only with the last editor, as the others still draw with it.
    setLookAndFeel (nullptr);
    if (--liveEditors == 0)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    matchTimer.stopTimer();
    resizeEndTimer.stopTimer();
    hostSyncTimer.stopTimer();
}

// A forced skin wins over the stored one. Of the stored values only "dark" selects studio; a
// missing or unknown value gives instrument.
Skin VelorEditor::resolveSkin (const juce::String& vendor)
{
    if (forcedSkin.set)
        return forcedSkin.skin;
    return settingsFile (vendor).getValue ("skin", "instrument") == "dark" ? Skin::studio : Skin::instrument;
}

// Must run once the derived object can lay itself out, because sizing content calls layoutContent
// straight away. The canvas keeps this base size from then on; later window sizes change only its
// transform.
void VelorEditor::finishSetup()
{
    setOpaque (true);
    constrainer.setFixedAspectRatio ((double) baseWidth / (double) baseHeight);
    constrainer.isDraggingCorner = [this]
    {
        // While the button is held, JUCE reports the component where the press began, so the
        // corner is still recognised when the pointer runs ahead of it.
        for (const auto& source : juce::Desktop::getInstance().getMouseSources())
            if (source.isDragging() && resizableCorner != nullptr && source.getComponentUnderMouse() == resizableCorner.get())
                return true;
        return false;
    };
    setConstrainer (&constrainer);
    setResizable (true, true);
    content.setSize (baseWidth, baseHeight);
    // The display is asked only once the window is placed (parentHierarchyChanged): an editor made
    // where no window opens, as when the LV2 bundle's description is written, never reaches for one.
    applySizeLimits (maximumScale);
    setScale (processor.getUiScale());
    // Gives the first resizeEnded a size to compare with when it decides which edge was moved.
    lastWidth = getWidth();
    lastHeight = getHeight();
}

void VelorEditor::setScale (float scale)
{
    const auto s = clampScale (scale);
    setSize (juce::roundToInt ((float) baseWidth * s), juce::roundToInt ((float) baseHeight * s));
}

// Works out the scale at which the editor plus the allowance for the host's frame still fits the
// display. With a 1920 x 1040 area, a 1000 x 700 base and a host scale of 1, the width allows 1896
// / 1000 = 1.896 and the height 960 / 700 = 1.3714, so the result is 1.371. Without a display the
// maximum applies. The clamp keeps at least 0.6, so on a very small display the window can still
// be larger than the screen.
float VelorEditor::largestFittingScale() const
{
    const auto area = findDisplayArea ? findDisplayArea (*this) : juce::Rectangle<int>();
    if (area.isEmpty())
        return maximumScale;

    // A host that scales the editor for a high-density screen makes each of its pixels larger.
    const auto hostScale = juce::jmax (0.01f, getTransform().getScaleFactor());
    const auto fit = juce::jmin ((float) (area.getWidth() - hostFrameWidth) / ((float) baseWidth * hostScale),
                                 (float) (area.getHeight() - hostFrameHeight) / ((float) baseHeight * hostScale));
    // Rounded down to thousandths, since rounding up could give a window slightly larger than the
    // space.
    return clampScale (std::floor (fit * 1000.0f) / 1000.0f);
}

float VelorEditor::fittingScale (float scale) const
{
    return juce::jmin (clampScale (scale), largestFittingScale());
}

void VelorEditor::applySizeLimits (float largestScale)
{
    constrainer.setSizeLimits (juce::roundToInt ((float) baseWidth * minimumScale),
                               juce::roundToInt ((float) baseHeight * minimumScale),
                               juce::roundToInt ((float) baseWidth * largestScale),
                               juce::roundToInt ((float) baseHeight * largestScale));
}

void VelorEditor::fitToDisplay()
{
    const auto largest = largestFittingScale();
    applySizeLimits (largest);
    // Only ever shrinks; a window that already fits keeps its size when it moves to a larger
    // display.
    if (getWidth() > constrainer.getMaximumWidth() || getHeight() > constrainer.getMaximumHeight())
        setScale (largest);
}

void VelorEditor::parentHierarchyChanged()
{
    // Only once it is placed does the window know the display it opens on.
    if (getConstrainer() != nullptr)
        fitToDisplay();
}

void VelorEditor::setScaleFactor (float newScale)
{
    // The base class goes first because it sets the transform that largestFittingScale reads as
    // the host's scale.
    juce::AudioProcessorEditor::setScaleFactor (newScale);
    if (getConstrainer() != nullptr)
        fitToDisplay();
}

void VelorEditor::keepAnalyzerSettings()
{
    auto& settings = settingsFile (processor.presetManager.getVendor());
    AnalyzerSettings::storeIn (settings);
    settings.saveIfNeeded();
}

// The choice is stored even while a skin is forced, and takes effect once it no longer is. Black
// is stored as "instrument", so it can be reached only by forcing it.
void VelorEditor::setSkin (Skin skin)
{
    const auto& vendor = processor.presetManager.getVendor();
    auto& settings = settingsFile (vendor);
    settings.setValue ("skin", skin == Skin::studio ? "dark" : "instrument");
    settings.saveIfNeeded();

    auto skinAccent = accent;
    applySkin (resolveSkin (vendor), skinAccent);
    applyThemeToLookAndFeel (*lookAndFeel);
    // Called directly because the size has not changed, so JUCE would not do it, yet the margins
    // and the plate depend on the skin.
    content.resized();
    sendLookAndFeelChange();
    content.repaint();
}

// Works in unscaled canvas coordinates. For a 1000 x 500 canvas the instrument plate is 976 x 474
// at (12, 10), leaving room below for its shadow, and the usable area is 948 x 466 at (26, 14).
// The header takes 52 and the footer 32, so the product gets 948 x 382. On a canvas too low for
// everything the header is served first, then the footer.
void VelorEditor::layout (juce::Rectangle<int> bounds)
{
    auto area = bounds;
    if (theme().skin == Skin::instrument)
    {
        content.plateBounds = juce::Rectangle<int> (bounds.getX() + 12, bounds.getY() + 10, juce::jmax (0, bounds.getWidth() - 24), juce::jmax (0, bounds.getHeight() - 26)).toFloat();
        area = { bounds.getX() + 26, bounds.getY() + 14, juce::jmax (0, bounds.getWidth() - 52), juce::jmax (0, bounds.getHeight() - 34) };
    }
    else
    {
        content.plateBounds = {};
    }
    header.setBounds (area.removeFromTop (juce::jmin (area.getHeight(), 52)));
    footer.setBounds (area.removeFromBottom (juce::jmin (area.getHeight(), 32)));
    layoutContent (area);
}

void VelorEditor::paint (juce::Graphics& g)
{
    // Shows in the strips beside or above and below the canvas when the window's proportions
    // differ from the base size.
    g.fillAll (theme().skin == Skin::black ? juce::Colour (0xFF050506) : theme().window);
}

void VelorEditor::resized()
{
    const auto width = (float) getWidth(), height = (float) getHeight();
    // The smaller ratio wins, so the whole canvas stays visible. A 1000 x 500 base in a 1200 x 500
    // window gets scale 1 and a left offset of 100. Whole-pixel offsets keep the canvas edges
    // sharp.
    const auto s = juce::jmin (height / (float) baseHeight, width / (float) baseWidth);
    content.setTransform (juce::AffineTransform::scale (s).translated (std::floor ((width - s * (float) baseWidth) * 0.5f),
                                                                       std::floor ((height - s * (float) baseHeight) * 0.5f)));
    // A window of no size has no scale worth remembering.
    if (s > 0.0f)
        processor.setUiScale (s);

    if (stableScale > 0.0f)
    {
        // Runs on the first size change of a resize only. The current engine is remembered before
        // the switch to software rendering; if there is no peer, no software engine or it is
        // already in use, savedRenderingEngine stays -1 and nothing is restored later.
        if (! liveResize)
        {
            liveResize = true;
            if (auto* peer = getPeer())
            {
                const auto engines = peer->getAvailableRenderingEngines();
                const auto software = engines.indexOf ("Software Renderer");
                if (software >= 0 && software != peer->getCurrentRenderingEngine())
                {
                    savedRenderingEngine = peer->getCurrentRenderingEngine();
                    peer->setCurrentRenderingEngine (software);
                }
            }
        }
        // Each further size change restarts the 180 ms wait, so resizeEnded runs only after a
        // pause.
        resizeEndTimer.startTimer (180);
    }
}

// Settles a finished resize, possibly over two passes. A window with wrong proportions is given a
// corrected size, which triggers resized and so a second pass. If the host did not follow, that
// pass takes the parent's size back, and the size already tried is then accepted with strips
// around the canvas.
void VelorEditor::resizeEnded()
{
    resizeEndTimer.stopTimer();
    // A pause with the button still down is not the end of the drag, so the wait starts again.
    if (juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown())
    {
        resizeEndTimer.startTimer (180);
        return;
    }

    if (correctionPending)
    {
        correctionPending = false;
        if (auto* parent = getParentComponent(); parent != nullptr && getBounds() != parent->getLocalBounds())
            setBounds (parent->getLocalBounds());
    }

    const auto width = getWidth(), height = getHeight();
    const auto aspect = (double) baseWidth / (double) baseHeight;
    // Rounding to whole pixels shifts the ratio slightly, so deviations under 0.4% count as
    // correct. A size equal to the last one corrected is left alone, which stops an endless
    // exchange with a host that insists on it.
    if (height > 0 && std::abs (((double) width / (double) height) / aspect - 1.0) >= 0.004
        && (width != requestedWidth || height != requestedHeight))
    {
        requestedWidth = width;
        requestedHeight = height;
        // The edge that changed more, relative to the last settled size, decides the scale. With a
        // 1000 x 500 base and the same last size, a 1200 x 520 window changed by 20% and 4%, so
        // the width gives 1.2 and the window becomes 1200 x 600, if the display allows. Without an
        // earlier size the width decides.
        const auto rw = lastWidth <= 0 ? 1.0 : std::abs ((double) width / lastWidth - 1.0);
        const auto rh = lastHeight <= 0 ? 0.0 : std::abs ((double) height / lastHeight - 1.0);
        const auto s = rw >= rh ? (float) width / (float) baseWidth : (float) height / (float) baseHeight;
        correctionPending = true;
        setScale (fittingScale (s));
        // liveResize and the software engine stay on until the corrected size has settled.
        return;
    }

    lastWidth = width;
    lastHeight = height;
    liveResize = false;
    if (auto* peer = getPeer(); peer != nullptr && savedRenderingEngine >= 0)
        peer->setCurrentRenderingEngine (savedRenderingEngine);
    savedRenderingEngine = -1;
    content.repaint();
}

void VelorEditor::parentSizeChanged()
{
    // Restarted on each change, so hostSizeChanged looks at the parent only after 250 ms of quiet.
    hostSyncTimer.startTimer (250);
}

void VelorEditor::hostSizeChanged()
{
    hostSyncTimer.stopTimer();
    auto* parent = getParentComponent();
    // Leaves the remembered parent size untouched, so the same size can still be handled at a
    // later call.
    if (parent == nullptr || liveResize)
        return;
    const auto pw = parent->getWidth(), ph = parent->getHeight();
    if (std::abs (pw - getWidth()) <= 2 && std::abs (ph - getHeight()) <= 2)
        return;
    // Each parent size is answered once; a host that ignores the nudge would otherwise be nudged
    // again at every call.
    if (pw == lastParentWidth && ph == lastParentHeight)
        return;
    lastParentWidth = pw;
    lastParentHeight = ph;
    const auto width = getWidth(), height = getHeight();
    // Setting the present size again would do nothing in JUCE, so the height goes up by one pixel
    // and back. The host is told of a size change while the editor ends up as it was.
    setSize (width, height + 1);
    setSize (width, height);
}

bool VelorEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Combinations with Alt are left alone because AltGr arrives as Ctrl+Alt on Windows and is
    // used for typing characters.
    if (! mods.isCommandDown() || mods.isAltDown())
        return false;

    // Taken even with nothing to undo: the host's own undo would otherwise act on its history.
    const auto letter = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode());
    if (letter == 'Z' && ! mods.isShiftDown())
        processor.undoManager.undo();
    else if ((letter == 'Z' && mods.isShiftDown()) || (letter == 'Y' && ! mods.isShiftDown()))
        processor.undoManager.redo();
    else
        return false;
    return true;
}

std::unique_ptr<juce::ComponentTraverser> VelorEditor::createKeyboardFocusTraverser()
{
    return std::make_unique<NoDefaultFocusTraverser>();
}

juce::String VelorEditor::matchChipText (bool matchOn, float gainDb)
{
    if (! matchOn)
        return "Match";
    // Going through an integer count of half decibels leaves no negative zero: 1.3 becomes 3
    // halves, "+1.5", while -0.2 becomes 0 and reads "0.0" without a sign.
    const auto v = (float) juce::roundToInt (gainDb * 2.0f) / 2.0f;
    const auto sign = v > 0.0f ? "+" : v < 0.0f ? "-"
                                                : "";
    return "Match " + juce::String (sign) + juce::String (std::abs (v), 1);
}

void VelorEditor::updateMatchChip()
{
    // Compared before being set, because this runs four times a second and mostly finds nothing
    // new.
    const auto on = processor.isLevelMatchOn();
    if (on != matchChip.isOn())
        matchChip.setOn (on);
    const auto text = matchChipText (on, processor.getMatchGainDb());
    if (text != matchChip.getText())
        matchChip.setText (text);
}
} // namespace velor
