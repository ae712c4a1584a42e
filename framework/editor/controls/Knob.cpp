#include "Knob.h"

#include "framework/editor/base/Fonts.h"
#include "framework/editor/base/Painting.h"
#include "framework/editor/base/Theme.h"
#include "framework/quarn/base/Painters.h"
#include "framework/quarn/base/ShadowCache.h"

namespace velor
{
namespace
{
constexpr float travel = 4.712389f;
constexpr float travelStart = -2.3561945f;
constexpr float wheelNotch = 0.234375f;

bool containsDigit (const juce::String& text)
{
    return text.containsAnyOf ("0123456789");
}

juce::Point<float> along (juce::Point<float> centre, float angle, float distance)
{
    return { centre.x + distance * std::sin (angle), centre.y - distance * std::cos (angle) };
}
} // namespace

class Knob::ValueInterface : public juce::AccessibilityValueInterface
{
public:
    explicit ValueInterface (Knob& k)
        : knob (k)
    {
    }

    bool isReadOnly() const override { return false; }
    double getCurrentValue() const override { return knob.value; }
    void setValue (double newValue) override { knob.setValue ((float) newValue, false); }
    juce::String getCurrentValueAsString() const override { return knob.currentText(); }
    void setValueAsString (const juce::String& text) override { knob.setValue (knob.parameter.getValueForText (text), false); }
    AccessibleValueRange getRange() const override { return { { 0.0, 1.0 }, 0.01 }; }

private:
    Knob& knob;
};

Knob::Knob (juce::RangedAudioParameter& p, juce::UndoManager* undo, const juce::String& labelText, Style knobStyle)
    : parameter (p)
    , attachment (
          p,
          [this] (float v)
          { parameterChanged (v); },
          undo)
    , label (labelText)
    , style (knobStyle)
    , displayed { 0.0f, 0.0f, 45.0f }
    , hover { 0.0f, 0.0f, 80.0f }
    , dragLight { 0.0f, 0.0f, 60.0f }
    , animation (*this, [this] (double dt)
                 { return advanceFollowers (dt); })
{
    outsideClickWatcher.onMouseDown = [this] (const juce::MouseEvent& e)
    {
        if (textEntry != nullptr && e.eventComponent != textEntry.get() && ! textEntry->isParentOf (e.eventComponent))
            closeTextEntry();
    };
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    setTitle (label);
    wheelFunction = wheel::defaultFor (parameter);
    attachment.sendInitialUpdate();
    displayed.snapTo (value);
}

Knob::~Knob()
{
    closeTextEntryNow();
}

void Knob::parameterChanged (float newValue)
{
    value = parameter.convertTo0to1 (newValue);
    displayed.target = value;
    if (dragging)
        displayed.current = value;
    repaint();
}

bool Knob::advanceFollowers (double dt)
{
    const auto a = displayed.advance (dt);
    const auto b = hover.advance (dt);
    const auto c = dragLight.advance (dt);
    return a || b || c;
}

void Knob::setValue (float normalised, bool partOfGesture)
{
    auto v = juce::jlimit (0.0f, 1.0f, normalised);
    if (constrainValue)
        v = juce::jlimit (0.0f, 1.0f, constrainValue (v, parameter.getValue()));
    const auto x = parameter.convertFrom0to1 (v);

    if (partOfGesture)
    {
        attachment.setValueAsPartOfGesture (x);
        if (onUserChange)
            onUserChange();
        return;
    }
    attachment.beginGesture();
    attachment.setValueAsPartOfGesture (x);
    if (onUserChange)
        onUserChange();
    attachment.endGesture();
}

void Knob::resetToDefault()
{
    setValue (defaultValue ? parameter.convertTo0to1 (defaultValue()) : parameter.getDefaultValue(), false);
}

juce::String Knob::currentText() const
{
    if (valueText)
        if (auto text = valueText(); text.isNotEmpty())
            return text;
    return parameter.getCurrentValueAsText();
}

juce::PopupMenu Knob::createMenu()
{
    juce::PopupMenu menu;
    juce::Component::SafePointer<Knob> safe (this);
    menu.addSectionHeader (parameter.getName (64));
    menu.addItem (defaultValue ? "Reset" : "Reset to default", [safe]
                  {
        if (safe != nullptr)
            safe->resetToDefault(); });
    menu.addItem ("Enter value...", [safe]
                  {
        if (safe != nullptr)
            safe->showTextEntry(); });
    menu.addSeparator();
    menu.addItem ("Copy value", [safe]
                  {
        if (safe != nullptr)
            juce::SystemClipboard::copyTextToClipboard (safe->parameter.getText (safe->parameter.getValue(), 32)); });
    const auto clipboard = juce::SystemClipboard::getTextFromClipboard().trim();
    menu.addItem ("Paste value", clipboard.length() < 24 && containsDigit (clipboard), false, [safe]
                  {
        if (safe != nullptr)
            safe->setValueFromText (juce::SystemClipboard::getTextFromClipboard()); });
    return menu;
}

void Knob::showMenu()
{
    createMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this));
}

void Knob::showTextEntry()
{
    if (! isEnabled() || textEntry != nullptr)
        return;

    textEntry = std::make_unique<juce::TextEditor>();
    auto& editor = *textEntry;
    editor.setFont (valueFont (13.0f, 2));
    editor.setJustification (juce::Justification::centred);
    editor.setText (parameter.getText (parameter.getValue(), 32), false);
    editor.selectAll();

    const auto w = juce::jmin (getWidth(), 84);
    editor.setBounds (valueArea.getX() + (valueArea.getWidth() - w) / 2, valueArea.getY() + (valueArea.getHeight() - 20) / 2, w, 20);
    editor.setTitle (label);

    editor.onReturnKey = [this]
    {
        if (textEntry != nullptr)
            setValueFromText (textEntry->getText());
        closeTextEntry();
    };
    editor.onEscapeKey = [this]
    { closeTextEntry(); };
    editor.onFocusLost = [this]
    { closeTextEntry(); };

    juce::Desktop::getInstance().addGlobalMouseListener (&outsideClickWatcher);
    outsideClickWatcher.registered = true;

    addAndMakeVisible (editor);
    editor.grabKeyboardFocus();
    repaint();
}

void Knob::closeTextEntry()
{
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<Knob> (this), editor = textEntry.get()]
                                     {
        if (safe != nullptr && editor != nullptr && safe->textEntry.get() == editor)
            safe->closeTextEntryNow(); });
}

void Knob::closeTextEntryNow()
{
    if (outsideClickWatcher.registered)
    {
        juce::Desktop::getInstance().removeGlobalMouseListener (&outsideClickWatcher);
        outsideClickWatcher.registered = false;
    }
    if (textEntry != nullptr)
    {
        // Deleting a focused editor reports a focus loss; its callbacks must not outlive it.
        textEntry->onFocusLost = nullptr;
        textEntry->onReturnKey = nullptr;
        textEntry->onEscapeKey = nullptr;
        textEntry.reset();
        repaint();
    }
}

bool Knob::setValueFromText (const juce::String& text)
{
    const auto t = text.trim();
    if (t.isEmpty() || ! isEnabled())
        return false;
    if (dynamic_cast<juce::AudioParameterFloat*> (&parameter) != nullptr && ! containsDigit (t)
        && ! t.containsIgnoreCase ("inf") && ! t.contains (juce::CharPointer_UTF8 ("\xe2\x88\x9e")))
        return false;
    setValue (parameter.getValueForText (t), false);
    return true;
}

void Knob::setShowValue (bool shouldShow)
{
    showValue = shouldShow;
    repaint();
}

void Knob::resized()
{
    updateLayout();
}

void Knob::lookAndFeelChanged()
{
    updateLayout();
    repaint();
}

void Knob::updateLayout()
{
    const auto x = 0, y = 0, w = getWidth(), h = getHeight();
    switch (theme().skin)
    {
        case Skin::instrument:
        {
            const auto f = (float) juce::jmin (70, w, juce::jmax (0, h - 36));
            dialArea = { (float) x + (float) w / 2.0f - f / 2.0f, (float) y + juce::jmax (0.0f, ((float) h - f - 40.0f) / 2.0f), f, f };
            labelArea = { 0, juce::roundToInt (dialArea.getY() + f + 4.0f), w, 17 };
            valueArea = { 0, labelArea.getY() + 17, w, 17 };
            break;
        }
        case Skin::studio:
        {
            const auto e = juce::jmax (0, h - 36);
            const auto f = juce::jmin (e, w);
            dialArea = { (float) x + (float) (w - f) / 2.0f, (float) y + (float) (e - f) / 2.0f, (float) f, (float) f };
            const auto bottom = juce::jmin (h, 36);
            const auto labelHeight = juce::jmin (36, h, 17);
            labelArea = { x, y + h - bottom, w, labelHeight };
            valueArea = { x, labelArea.getBottom(), w, 17 };
            break;
        }
        case Skin::black:
        {
            labelArea = { x, y, w, juce::jmin (h, 16) };
            const auto r = h - labelArea.getHeight();
            const auto vw = juce::jmin (58, w - 4);
            const auto valueY = r >= 19 ? y + labelArea.getHeight() + r - 19 : y + labelArea.getHeight() + (r - 19) / 2;
            valueArea = { x + (w - vw) / 2, valueY, vw, 19 };
            const auto t = r < 19 ? 0 : juce::jmax (0, r - 19 - 4);
            const auto u = juce::jmin (t, w, 64);
            dialArea = { (float) x + (float) (w - u) / 2.0f, (float) (y + labelArea.getHeight()) + (float) (t - u) / 2.0f, (float) u, (float) u };
            break;
        }
    }
}

void Knob::paint (juce::Graphics& g)
{
    const auto angle = displayed.current * travel + travelStart;
    {
        const auto disabled = ! isEnabled();
        if (disabled)
            g.beginTransparencyLayer (0.4f);
        switch (theme().skin)
        {
            case Skin::instrument:
                paintInstrumentDial (g, angle);
                break;
            case Skin::studio:
                paintStudioDial (g, angle);
                break;
            case Skin::black:
                paintBlackDial (g);
                break;
        }
        if (disabled)
            g.endTransparencyLayer();
    }

    if (theme().skin == Skin::black)
        paintBlackLabelAndValue (g);
    else
        paintLabelAndValue (g);
}

void Knob::paintInstrumentDial (juce::Graphics& g, float angle)
{
    const auto& t = theme();
    const auto c = dialArea.getCentre();
    const auto r = dialArea.getWidth() / 2.0f;
    if (r <= 0.0f)
        return;

    const auto origin = style == Style::fromCentre ? 0.5f : 0.0f;
    const auto arcLow = juce::jmin (origin, displayed.current), arcHigh = juce::jmax (origin, displayed.current);
    const auto lit = juce::jmax (hover.current, dragLight.current);
    for (int i = 0; i <= 10; ++i)
    {
        const auto p = (float) i * 0.1f;
        const auto major = i == 0 || i == 5 || i == 10;
        const auto size = major ? juce::jmax (3.4f, 0.068f * r) : juce::jmax (2.6f, 0.05f * r);
        const auto outside = juce::jmax (0.0f, arcLow - p, p - arcHigh);
        const auto closeness = juce::jlimit (0.0f, 1.0f, 1.0f - outside / 0.05f);
        const auto colour = t.textGhost.interpolatedWith (t.textDim, 0.18f + 0.22f * lit).interpolatedWith (t.text, closeness);
        g.setColour (colour);
        g.fillEllipse (juce::Rectangle<float> (size, size).withCentre (along (c, p * travel + travelStart, r - size / 2.0f - 0.5f)));
    }

    const auto R = 0.75f * r;
    const auto body = t.text.brighter (0.03f).interpolatedWith (t.textDim, 0.08f * hover.current);
    const auto o = (0.3f * hover.current + 1.0f - 0.45f * dragLight.current) * juce::jmax (1.5f, 0.06f * R);
    const auto circle = juce::Rectangle<float> (2.0f * R, 2.0f * R).withCentre (c);

    g.setColour (juce::Colours::black.withAlpha (0.07f));
    g.fillEllipse (c.x - R - 1.5f, c.y - R - 1.5f + 1.8f * o, 2.0f * R + 3.0f, 2.0f * R + 3.0f);
    g.setColour (juce::Colours::black.withAlpha (0.17f));
    g.fillEllipse (circle.translated (0.0f, o));
    g.setGradientFill (juce::ColourGradient (body.interpolatedWith (juce::Colours::white, 0.07f), 0.0f, circle.getY(), body.darker (0.08f), 0.0f, circle.getBottom(), false));
    g.fillEllipse (circle);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.16f), 0.0f, circle.getY(), juce::Colours::transparentWhite, 0.0f, c.y, false));
    g.drawEllipse (circle.reduced (0.75f), 1.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, 0.0f, c.y, juce::Colours::black.withAlpha (0.22f), 0.0f, circle.getBottom(), false));
    g.drawEllipse (circle.reduced (0.5f), 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.drawEllipse (circle.reduced (0.15f * R), 1.0f);

    const auto pointerWidth = juce::jmax (2.5f, 0.095f * R);
    g.setColour (t.panelRaised);
    juce::Path pointer;
    pointer.startNewSubPath (along (c, angle, 0.3f * R));
    pointer.lineTo (along (c, angle, R - 0.85f * pointerWidth));
    g.strokePath (pointer, juce::PathStrokeType (pointerWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    if (hasKeyboardFocus (false))
    {
        g.setColour (t.text);
        g.drawEllipse (circle.expanded (4.5f), 2.0f);
    }
}

void Knob::paintStudioDial (juce::Graphics& g, float angle)
{
    const auto& t = theme();
    const auto c = dialArea.getCentre();
    const auto r = dialArea.getWidth() / 2.0f;
    if (r <= 0.0f)
        return;

    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.55f), c.x, c.y + 0.12f * r, juce::Colours::transparentBlack, c.x, c.y + 1.05f * r, true));
    g.fillEllipse (juce::Rectangle<float> (2.2f * r, 2.2f * r).withCentre (c.translated (0.0f, 0.1f * r)));

    const auto trackWidth = juce::jmax (2.5f, 0.095f * r);
    const auto arcRadius = 0.86f * r;
    const juce::PathStrokeType stroke (trackWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    juce::Path track;
    track.addCentredArc (c.x, c.y, arcRadius, arcRadius, 0.0f, travelStart, travelStart + travel, true);
    g.setColour (juce::Colours::white.withAlpha (0.06f + 0.03f * hover.current));
    g.strokePath (track, stroke);

    const auto originAngle = style == Style::fromCentre ? 0.0f : travelStart;
    if (std::abs (angle - originAngle) > 0.001f)
    {
        juce::Path arc;
        arc.addCentredArc (c.x, c.y, arcRadius, arcRadius, 0.0f, juce::jmin (originAngle, angle), juce::jmax (originAngle, angle), true);
        const juce::ColourGradient gradient (t.accent.secondary, c.x - r, c.y + r, t.accent.primary, c.x + r, c.y - r, false);
        const auto glow = (0.1f + 0.1f * hover.current + 0.15f * dragLight.current);
        for (int n = 3; n >= 1; --n)
        {
            g.setGradientFill (gradient);
            g.setOpacity (glow / (float) n);
            g.strokePath (arc, juce::PathStrokeType ((0.9f * (float) n + 1.0f) * trackWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
        g.setGradientFill (gradient);
        g.setOpacity (1.0f);
        g.strokePath (arc, stroke);
    }

    const auto C = 0.64f * r;
    const auto cap = juce::Rectangle<float> (2.0f * C, 2.0f * C).withCentre (c);
    g.setGradientFill (juce::ColourGradient (t.controlHover.brighter (0.05f + 0.1f * hover.current), 0.0f, cap.getY(), t.bgTop, 0.0f, cap.getBottom(), false));
    g.fillEllipse (cap);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.16f), 0.0f, cap.getY(), juce::Colours::transparentWhite, 0.0f, c.y, false));
    g.drawEllipse (cap.reduced (0.5f), 1.0f);

    g.setColour (t.text.withAlpha (0.92f));
    g.drawLine ({ along (c, angle, 0.38f * C), along (c, angle, 0.82f * C) }, juce::jmax (2.0f, 0.07f * r));

    const auto dot = along (c, angle, arcRadius);
    g.setColour (t.accent.primary.withAlpha (0.25f + 0.25f * dragLight.current));
    g.fillEllipse (juce::Rectangle<float> (2.48f * trackWidth, 2.48f * trackWidth).withCentre (dot));
    g.setColour (juce::Colours::white.withAlpha (0.95f));
    g.fillEllipse (juce::Rectangle<float> (1.24f * trackWidth, 1.24f * trackWidth).withCentre (dot));

    if (hasKeyboardFocus (false))
    {
        g.setColour (t.accent.primary.withAlpha (0.8f));
        g.drawEllipse (cap.expanded (4.0f), 1.5f);
    }
}

void Knob::paintBlackDial (juce::Graphics& g)
{
    if (dialArea.getWidth() <= 0.0f)
        return;

    const auto s = juce::jmax (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.5f);
    const auto snap = [s] (float v)
    { return std::round (s * v) / s; };
    const auto cx = snap (dialArea.getCentreX());
    const auto cy = snap (dialArea.getCentreY() - 1.0f);
    const auto R = juce::jmax (std::round (s * dialArea.getWidth() / 2.0f / 1.45f), 1.0f) / s;
    const auto v = juce::jlimit (0.0f, 1.0f, displayed.current);
    const auto a = juce::degreesToRadians (270.0f * v - 135.0f);
    const auto sinA = std::sin (a), cosA = std::cos (a);
    const auto h = juce::jmax (0.16f * R, 3.0f);
    const auto B = 0.36f * R;
    const auto hv = hover.current;

    for (int i = 0; i <= 10; ++i)
    {
        const auto major = i == 0 || i == 5 || i == 10;
        const auto size = major ? 3.6f : 2.2f;
        const auto angle = juce::degreesToRadians ((float) i * 27.0f - 135.0f);
        g.setColour (juce::Colour (0xFFEEEEF2).withAlpha (major ? 0.85f : 0.38f));
        g.fillEllipse (juce::Rectangle<float> (size, size).withCentre (along ({ cx, cy + h / 2.0f }, angle, 1.37f * R)));
    }

    juce::Path castShadow;
    castShadow.addEllipse (juce::Rectangle<float> (2.1f * R, 1.9f * R).withCentre ({ cx + 0.22f * R, cy + 0.42f * R + h }));
    quarn::drawShadow (g, castShadow, juce::Colours::black.withAlpha (0.7f), juce::jmax (2, juce::roundToInt (0.4f * R)), {}, "knob");

    g.setColour (juce::Colours::black.withAlpha (0.22f));
    g.fillEllipse (cx - R - 1.4f, cy - R + h - 0.6f, 2.0f * R + 3.6f, 2.0f * R + 3.6f);
    g.setColour (juce::Colours::black.withAlpha (0.32f));
    g.fillEllipse (cx - R - 0.6f, cy - R + h - 0.1f, 2.0f * R + 2.0f, 2.0f * R + 2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillEllipse (cx - R, cy - R + h + 0.3f, 2.0f * R + 0.6f, 2.0f * R + 0.6f);

    const auto base = juce::Rectangle<float> (2.0f * R, 2.0f * R).withCentre ({ cx, cy + h });
    juce::ColourGradient side (juce::Colour (0xFFD8D8DC), cx - R, 0.0f, juce::Colour (0xFF3E3E44), cx + R, 0.0f, false);
    side.addColour (0.3, juce::Colour (0xFFA4A4AA));
    side.addColour (0.75, juce::Colour (0xFF5E5E64));
    g.setGradientFill (side);
    g.fillEllipse (base);
    g.fillRect (cx - R, cy, 2.0f * R, h);
    g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, 0.0f, cy, juce::Colour (10, 10, 14).withAlpha (0.45f), 0.0f, cy + h + R, false));
    g.fillEllipse (base);

    const auto faceBounds = juce::Rectangle<float> (2.0f * R, 2.0f * R).withCentre ({ cx, cy });
    juce::Path face;
    face.addEllipse (faceBounds);
    {
        const juce::Point<float> centre (cx - 0.35f * R, cy - 0.4f * R);
        juce::ColourGradient gradient (juce::Colour (0xFFFBFBFC), centre, juce::Colour (0xFFC2C2C8), centre.translated (centre.getDistanceFrom ({ cx + 0.7f * R, cy + 0.7f * R }), 0.0f), true);
        gradient.addColour (0.6, juce::Colour (0xFFE4E4E8));
        g.setGradientFill (gradient);
        g.fillPath (face);
    }

    const juce::Point<float> across (cosA, sinA);
    juce::Path bar;
    bar.addRectangle (-B, -2.0f * R, 2.0f * B, 4.0f * R);
    bar.applyTransform (juce::AffineTransform::rotation (a).translated (cx, cy));
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (face);
        for (const auto sigma : { 1.0f, -1.0f })
        {
            const juce::Point<float> from (cx + sigma * B * across.x, cy + sigma * B * across.y);
            const juce::Point<float> to (cx + 0.5f * sigma * R * across.x, cy + 0.5f * sigma * R * across.y);
            g.setGradientFill (juce::ColourGradient (juce::Colour (54, 54, 64).withAlpha (0.28f), from, juce::Colour (44, 44, 54).withAlpha (0.0f), to, false));
            g.fillRect (faceBounds);
        }
        g.setColour (juce::Colour (36, 36, 44).withAlpha (0.45f));
        g.fillPath (bar, juce::AffineTransform::translation (1.2f, 2.0f));

        g.reduceClipRegion (bar);
        {
            const juce::Point<float> centre (cx - 0.4f * R, cy - 0.45f * R);
            juce::ColourGradient sheen (juce::Colours::white, centre, juce::Colour (0xFFC6C6CC), centre.translated (centre.getDistanceFrom ({ cx + 0.8f * R, cy + 0.8f * R }), 0.0f), true);
            sheen.addColour (0.45, juce::Colour (0xFFF1F1F4));
            g.setGradientFill (sheen);
            g.fillRect (faceBounds);
        }
        {
            juce::ColourGradient brushed (juce::Colours::transparentWhite, cx - R, cy - R, juce::Colours::transparentWhite, cx + R, cy + R, false);
            brushed.addColour (0.35, juce::Colour (0xFFD9D9DF).withAlpha (0.3f));
            brushed.addColour (0.55, juce::Colours::transparentWhite);
            brushed.addColour (0.8, juce::Colour (0xFFD2D4DA).withAlpha (0.26f));
            g.setGradientFill (brushed);
            g.fillRect (faceBounds);
        }
        {
            const juce::Point<float> centre (cx - 0.3f * R, cy - 0.4f * R);
            g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.95f), centre, juce::Colours::transparentWhite, centre.translated (0.55f * R, 0.0f), true));
            g.fillRect (faceBounds);
        }
    }

    const auto L = std::sqrt (juce::jmax (R * R - B * B, 0.0f));
    g.setColour (juce::Colours::white.withAlpha (0.7f));
    for (const auto sigma : { 1.0f, -1.0f })
    {
        const juce::Point<float> q (cx + sigma * B * cosA, cy + sigma * B * sinA);
        g.drawLine (q.x + L * sinA, q.y - L * cosA, q.x - L * sinA, q.y + L * cosA, 1.0f);
    }

    g.setColour (juce::Colour (40, 40, 48).withAlpha (0.45f + 0.15f * hv));
    g.drawEllipse (cx - R + 0.5f, cy - R + 0.5f, juce::jmax (0.0f, 2.0f * R - 1.0f), juce::jmax (0.0f, 2.0f * R - 1.0f), 1.0f);

    const auto w = juce::jmax (0.11f * R, 2.4f);
    const juce::Point<float> centre (cx, cy);
    juce::Path pointer;
    pointer.startNewSubPath (along (centre, a, 0.14f * R));
    pointer.lineTo (along (centre, a, R - 2.6f));
    g.setColour (juce::Colour (20, 20, 26).withAlpha (0.25f));
    g.strokePath (pointer, juce::PathStrokeType (w + 1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (juce::Colour (0xFF0C0C0E));
    g.strokePath (pointer, juce::PathStrokeType (w, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    const auto shift = -across * (0.5f * w + 0.9f);
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    g.drawLine ({ along (centre, a, 0.16f * R) + shift, along (centre, a, R - 3.6f) + shift }, 0.7f);

    if (hasKeyboardFocus (false))
    {
        const auto rPrime = dialArea.getWidth() / 2.0f / 1.45f;
        g.setColour (juce::Colour (0xFFEEEEF1).withAlpha (0.7f));
        g.drawEllipse (juce::Rectangle<float> (2.0f * rPrime + 7.0f, 2.0f * rPrime + 7.0f).withCentre ({ dialArea.getCentreX(), dialArea.getCentreY() - 1.0f }), 1.2f);
    }
}

void Knob::paintLabelAndValue (juce::Graphics& g)
{
    const auto& t = theme();
    const auto instrument = t.skin == Skin::instrument;
    const auto enabled = isEnabled();

    g.setFont (skinFont (instrument ? 12.5f : 12.0f, 1));
    g.setColour (enabled ? t.textDim.interpolatedWith (t.text, juce::jmax (hover.current, dragLight.current) * 0.5f) : t.textFaint);
    drawFittedText (g, labelCase (label), labelArea.toFloat(), juce::Justification::centred, 1, 0.75f);

    if (showValue && textEntry == nullptr)
    {
        g.setFont (valueFont (instrument ? 13.5f : 13.0f, 2));
        g.setColour (enabled ? t.text : t.textFaint);
        drawFittedText (g, currentText(), valueArea.toFloat(), juce::Justification::centred, 1, 0.8f);
    }
}

void Knob::paintBlackLabelAndValue (juce::Graphics& g)
{
    const auto enabled = isEnabled();
    quarn::drawEngravedLabel (g, label, labelArea.toFloat().getCentreX(), (float) labelArea.getBottom() - 4.0f, 11.5f, enabled ? 0.92f : 0.5f, (float) getWidth() - 10.0f);

    if (! showValue)
        return;

    quarn::drawWell (g, valueArea.toFloat(), quarn::Finish::Black);
    if (textEntry != nullptr)
        return;

    auto number = currentText();
    juce::String unit;
    const auto space = number.indexOfChar (' ');
    if (space >= 0 && ! containsDigit (number.substring (space + 1)))
    {
        unit = number.substring (space + 1);
        number = number.substring (0, space);
    }
    quarn::drawReadout (g, valueArea.toFloat(), number, 13.0f, unit, enabled ? 1.0f : 0.5f, false, juce::Colour (0xFFF4F4F7));
}

void Knob::mouseEnter (const juce::MouseEvent&)
{
    if (isEnabled())
        hover.target = 1.0f;
}

void Knob::mouseExit (const juce::MouseEvent&)
{
    hover.target = 0.0f;
}

void Knob::mouseDown (const juce::MouseEvent& e)
{
    dragArmed = false;
    if (! isEnabled())
        return;
    if (e.mods.isPopupMenu())
        showMenu();
    else if (e.mods.isAltDown() || e.mods.isCommandDown())
        resetToDefault();
    else
        dragArmed = e.getNumberOfClicks() == 1;
}

void Knob::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled() || ! dragArmed)
        return;

    const auto position = e.getPosition();
    if (! dragging)
    {
        if (e.getDistanceFromDragStart() < 3)
            return;
        dragging = true;
        dragStart = position;
        dragAnchor = value;
        fine = e.mods.isShiftDown();
        dragLight.target = 1.0f;
        attachment.beginGesture();
        auto source = e.source;
        source.enableUnboundedMouseMovement (true);
    }

    const auto shift = e.mods.isShiftDown();
    auto d = ((float) (position.x - dragStart.x) * 0.25f - (float) (position.y - dragStart.y)) / 220.0f;
    if (shift)
        d *= 0.1f;
    if (shift != fine)
    {
        fine = shift;
        dragAnchor = value - d;
    }
    setValue (dragAnchor + d, true);
}

void Knob::mouseUp (const juce::MouseEvent& e)
{
    dragArmed = false;
    if (! dragging)
        return;
    endDrag();
    auto source = e.source;
    source.enableUnboundedMouseMovement (false);
    source.setScreenPosition (localPointToGlobal (dialArea.getCentre()));
}

void Knob::endDrag()
{
    dragging = false;
    dragLight.target = 0.0f;
    attachment.endGesture();
}

void Knob::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (isEnabled() && ! e.mods.isPopupMenu() && ! e.mods.isAltDown() && ! e.mods.isCommandDown())
        showTextEntry();
}

void Knob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! isEnabled())
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }

    auto delta = wheel.deltaY != 0.0f ? wheel.deltaY : wheel.deltaX;
    if (wheel.isReversed)
        delta = -delta;
    if (delta == 0.0f)
        return;
    if ((delta > 0.0f) != (wheelRemainder > 0.0f) && wheelRemainder != 0.0f)
        wheelRemainder = 0.0f;

    const auto n = delta / wheelNotch + wheelRemainder;
    const auto steps = (int) n;
    wheelRemainder = n - (float) steps;
    if (steps == 0)
        return;

    const auto shift = e.mods.isShiftDown();
    const auto direction = steps > 0 ? 1 : -1;
    const auto& range = parameter.getNormalisableRange();
    auto f = value;
    for (int i = 0; i < std::abs (steps); ++i)
    {
        auto g = f;
        if (wheelFunction)
        {
            auto x = parameter.convertFrom0to1 (f);
            for (int attempt = 0; attempt < 64; ++attempt)
            {
                const auto y = juce::jlimit (range.start, range.end, wheelFunction (x, direction, shift));
                if (y == x)
                    break;
                g = parameter.convertTo0to1 (y);
                if (std::abs (g - f) >= 0.000001f)
                    break;
                x = y;
            }
        }
        else
        {
            g = f + (float) direction * wheelStep * (shift ? 0.125f : 1.0f);
        }
        f = juce::jlimit (0.0f, 1.0f, g);
    }
    if (f != value)
        setValue (f, false);
}

bool Knob::keyPressed (const juce::KeyPress& key)
{
    if (! isEnabled())
        return false;

    const auto step = key.getModifiers().isShiftDown() ? 0.005f : 0.02f;
    const auto code = key.getKeyCode();
    if (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey)
        resetToDefault();
    else if (code == juce::KeyPress::returnKey)
        showTextEntry();
    else if (code == juce::KeyPress::pageUpKey)
        setValue (value + 0.1f, false);
    else if (code == juce::KeyPress::pageDownKey)
        setValue (value - 0.1f, false);
    else if (code == juce::KeyPress::endKey)
        setValue (1.0f, false);
    else if (code == juce::KeyPress::homeKey)
        setValue (0.0f, false);
    else if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        setValue (value + step, false);
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        setValue (value - step, false);
    else
        return false;
    return true;
}

void Knob::enablementChanged()
{
    if (! isEnabled())
    {
        if (dragging)
        {
            endDrag();
            juce::Desktop::getInstance().getMainMouseSource().enableUnboundedMouseMovement (false);
        }
        dragArmed = false;
        hover.target = 0.0f;
        dragLight.target = 0.0f;
        closeTextEntryNow();
    }
    repaint();
}

void Knob::focusGained (FocusChangeType)
{
    repaint();
}

void Knob::focusLost (FocusChangeType)
{
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> Knob::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this,
                                                         juce::AccessibilityRole::slider,
                                                         juce::AccessibilityActions().addAction (juce::AccessibilityActionType::showMenu, [this]
                                                                                                 { showMenu(); }),
                                                         juce::AccessibilityHandler::Interfaces { std::make_unique<ValueInterface> (*this) });
}
} // namespace velor
