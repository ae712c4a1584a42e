#pragma once

#include "BareXServer.h"
#include "TestProduct.h"
#include "framework/editor/base/Animation.h"
#include "framework/editor/controls/Knob.h"
#include "framework/editor/controls/ToggleChip.h"
#include "framework/editor/window/VelorEditor.h"
#include "framework/quarn/base/Panel.h"
#include "pictures/ComponentRenderer.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace velor::test
{
/** A plus sign in the icons' 24 x 24 box, for keys and buttons under test. */
inline juce::Path plusIcon()
{
    juce::Path p;
    p.startNewSubPath (12.0f, 5.0f);
    p.lineTo (12.0f, 19.0f);
    p.startNewSubPath (5.0f, 12.0f);
    p.lineTo (19.0f, 12.0f);
    return p;
}

/** A synthetic mouse event on `component`, pressed at `down` and now at `position`. */
inline juce::MouseEvent mouseAt (juce::Component& component,
                                 juce::Point<float> position,
                                 juce::ModifierKeys modifiers = {},
                                 juce::Point<float> down = {},
                                 int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                             position,
                             modifiers,
                             juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY,
                             &component,
                             &component,
                             now,
                             down,
                             now,
                             clicks,
                             position != down);
}

/** Puts a component in a window of its own, on a bare X server too. */
inline void showOnDesktop (juce::Component& component)
{
    component.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    component.setVisible (true);
}

/** Puts a component in a window of its own beyond the right edge of every display: no window
    on the screen can cover it there and make it paint again, and no pointer reaches it. The
    position comes first, so that the window never shows over others on its way there. Each test
    process takes one of 64 places out there, so that tests running at once on the same display
    seldom put their windows over each other's. */
inline void showBeyondTheScreen (juce::Component& component)
{
    static const auto place = juce::Random (juce::Time::getHighResolutionTicks()).nextInt (64);
    const auto screens = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
    component.setTopLeftPosition (screens.getRight() + 100 + (place % 8) * 2500, screens.getY() + (place / 8) * 2000);
    showOnDesktop (component);
}

/** Runs `frames` display frames of every live animation, 1/60 s apart, after `start`. */
inline double runFrames (int frames, double start)
{
    auto t = start;
    for (int i = 0; i < frames; ++i)
    {
        t += 1.0 / 60.0;
        Animation::frameAll (t);
    }
    return t;
}

/** The framework editor on the test product, with one knob on its "gain" parameter. */
class TestEditor : public VelorEditor
{
public:
    explicit TestEditor (TestProduct& product)
        : VelorEditor (product, "Test", { juce::Colour (0xFFFF9A3C), juce::Colour (0xFFFF3D6E), juce::Colour (0xFFFFBF1A), juce::Colour (0xFFE4B09A) }, 960, 640)
        , knob (*product.parameters.getParameter ("gain"), &product.undoManager, "Gain", Knob::Style::fromCentre)
    {
        content.addAndMakeVisible (knob);
        finishSetup();
    }

    void layoutContent (juce::Rectangle<int> area) override { knob.setBounds (area.withSizeKeepingCentre (92, 112)); }

    Knob knob;
};

/** A component of type C that counts its paints. */
template <typename C>
struct PaintCounting : C
{
    using C::C;

    void paint (juce::Graphics& g) override
    {
        ++paints;
        C::paint (g);
    }

    int paints = 0;
};

/** A component painting a kit panel from its cache. */
struct CachedPanel : juce::Component
{
    void paint (juce::Graphics& g) override { quarn::drawPanel (cache, g, *this, getLocalBounds().reduced (34), quarn::Finish::Black, 11); }

    quarn::PanelCache cache;
};

/** The framework editor with a metal panel holding a knob, each counting its paints. */
class PanelEditor : public VelorEditor
{
public:
    explicit PanelEditor (TestProduct& product)
        : VelorEditor (product, "Panel", {}, 960, 640)
        , knob (*product.parameters.getParameter ("gain"), &product.undoManager, "Gain", Knob::Style::fromCentre)
    {
        content.addAndMakeVisible (panel);
        panel.addAndMakeVisible (knob);
        finishSetup();
    }

    void layoutContent (juce::Rectangle<int> area) override
    {
        panel.setBounds (area.withSizeKeepingCentre (400, 240));
        knob.setBounds (154, 64, 92, 112);
    }

    PaintCounting<CachedPanel> panel;
    PaintCounting<Knob> knob;
};

/** The first component below `root` (depth first) that carries this title. */
inline juce::Component* findByTitle (juce::Component& root, const juce::String& title)
{
    for (auto* child : root.getChildren())
    {
        if (child->getTitle() == title)
            return child;
        if (auto* found = findByTitle (*child, title))
            return found;
    }
    return nullptr;
}

/** The chip of the footer that carries this title. */
inline ToggleChip* findChip (juce::Component& root, const juce::String& title)
{
    for (auto* child : root.getChildren())
    {
        if (auto* chip = dynamic_cast<ToggleChip*> (child); chip != nullptr && chip->getTitle() == title)
            return chip;
        if (auto* found = findChip (*child, title))
            return found;
    }
    return nullptr;
}

/** Forces a skin for the life of the scope. */
class ScopedSkin
{
public:
    explicit ScopedSkin (Skin skin)
        : saved (forcedSkin)
    {
        forcedSkin = { true, skin };
        auto accent = Accent { juce::Colour (0xFFFF9A3C), juce::Colour (0xFFFF3D6E), juce::Colour (0xFFFFBF1A), juce::Colour (0xFFE4B09A) };
        applySkin (skin, accent);
    }
    ~ScopedSkin() { forcedSkin = saved; }

private:
    ForcedSkin saved;
};
/** States the display every editor window opens on while it lives: a user area of the given size. */
class ScopedDisplay
{
public:
    explicit ScopedDisplay (juce::Rectangle<int> userArea)
        : saved (findDisplayArea)
    {
        findDisplayArea = [userArea] (const juce::Component&)
        { return userArea; };
    }
    ~ScopedDisplay() { findDisplayArea = saved; }

private:
    std::function<juce::Rectangle<int> (const juce::Component&)> saved;
};
} // namespace velor::test
