/*
 * Ties one parameter to a dial that can be changed by drag, wheel, keys, menu, typed text or
 * assistive technology. These inputs end in setValue, which writes through the attachment; the new
 * value comes back through parameterChanged, which stores it in normalised form and sets the
 * target of the animated pointer. Painting takes a snapshot of the state and hands it to the
 * painter of the current skin. A drag keeps one gesture open from its first real movement to
 * endDrag, while other changes open and close their own. The text editor is normally removed by a
 * later message, but at once on destruction or disabling.
 */
#include "Knob.h"

#include "BlackKnobPainter.h"
#include "InstrumentKnobPainter.h"
#include "KnobTravel.h"
#include "StudioKnobPainter.h"
#include "framework/editor/base/Fonts.h"
#include "framework/editor/base/Theme.h"

namespace velor
{
namespace
{
// One notch of a Windows mouse wheel (WHEEL_DELTA = 120) reaches JUCE as 0.5 * 120 / 256 = 15 / 64:
// one wheel step per notch, with smaller movements carried over until they add up to one.
constexpr float wheelNotch = 15.0f / 64.0f;

bool containsDigit (const juce::String& text)
{
    return text.containsAnyOf ("0123456789");
}

// One painter per skin serves all knobs, so painters must not hold anything that belongs to a
// single knob. Black is returned after the switch so that every path yields a painter.
const KnobPainter& painterFor (Skin skin)
{
    static const InstrumentKnobPainter instrument;
    static const StudioKnobPainter studio;
    static const BlackKnobPainter black;
    switch (skin)
    {
        case Skin::instrument:
            return instrument;
        case Skin::studio:
            return studio;
        case Skin::black:
            break;
    }
    return black;
}
} // namespace

// Presents the knob to assistive technology in normalised units from 0 to 1. Both setters make a
// complete gesture, so a host sees them as finished edits.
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
    // Hears clicks anywhere on the desktop while the editor is open. Clicks in the editor or its
    // children are let through, so the caret can be placed without closing it.
    outsideClickWatcher.onMouseDown = [this] (const juce::MouseEvent& e)
    {
        if (textEntry != nullptr && e.eventComponent != textEntry.get() && ! textEntry->isParentOf (e.eventComponent))
            closeTextEntry();
    };
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    setTitle (label);
    wheelFunction = wheel::defaultFor (parameter);
    // The initial update fills in value through parameterChanged; only then can the pointer snap
    // to it, so that a new knob does not sweep up from zero.
    attachment.sendInitialUpdate();
    displayed.snapTo (value);
}

Knob::~Knob()
{
    // Must happen at once: a deferred close would find the knob gone, and the desktop would keep a
    // pointer to the destroyed watcher.
    closeTextEntryNow();
}

// The attachment reports real units, while value is normalised. During a drag the pointer jumps to
// the value so that it does not lag behind the hand; other changes glide there.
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
    // Kept in separate variables so that all three advance on each frame; calls joined directly by
    // || would stop at the first that returns true.
    const auto a = displayed.advance (dt);
    const auto b = hover.advance (dt);
    const auto c = dragLight.advance (dt);
    return a || b || c;
}

// Sets a normalised value, limited to 0 to 1 both before and after constrainValue, which also
// receives the parameter's present value. With partOfGesture the caller must already have begun a
// gesture and must end it; without it, the change gets its own, and onUserChange runs before that
// gesture closes.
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
    // defaultValue returns real units and needs converting, whereas the parameter's own default is
    // already normalised.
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
    // The menu is shown asynchronously and may outlast the knob, so each action checks this
    // pointer before using it.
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
        // Copies the parameter's own text instead of currentText, whose custom wording the
        // parameter might not be able to read back.
        if (safe != nullptr)
            juce::SystemClipboard::copyTextToClipboard (safe->parameter.getText (safe->parameter.getValue(), 32)); });
    const auto clipboard = juce::SystemClipboard::getTextFromClipboard().trim();
    // The length and digit checks only decide whether the item is enabled. The clipboard is read
    // again when it is chosen, and setValueFromText checks that text anew.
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

    // Centres the editor on the value field, even where it is wider: in a knob 100 wide with a
    // field 58 wide at x = 21, the editor is 84 wide at 21 + (58 - 84) / 2 = 8.
    const auto w = juce::jmin (getWidth(), 84);
    editor.setBounds (valueArea.getX() + (valueArea.getWidth() - w) / 2, valueArea.getY() + (valueArea.getHeight() - 20) / 2, w, 20);
    editor.setTitle (label);

    // Return is the only way out that applies the text; Escape, loss of focus and a click
    // elsewhere discard it.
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

// Closes by a later message because the request can come from the editor's own callbacks, and
// deleting it there would destroy the function still running. Several requests may be queued for
// one editor; the pointer is only compared, so those that come after its removal do nothing.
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
    // A float parameter needs a digit or a form of infinity; by default its parser would read a
    // word such as "abc" as 0. Other parameter types skip this test, since their values may be
    // words.
    if (dynamic_cast<juce::AudioParameterFloat*> (&parameter) != nullptr && ! containsDigit (t)
        && ! t.containsIgnoreCase ("inf") && ! t.contains (juce::CharPointer_UTF8 ("\xe2\x88\x9e")))
        return false;
    setValue (parameter.getValueForText (t), false);
    return true;
}

void Knob::setBoundsInColumn (juce::Rectangle<int> column)
{
    // Set before the bounds, because resizing lays the knob out with it. A column 60 wide at x =
    // 100 with a field of 80 gives a knob 80 wide at x = 90.
    columnWidth = column.getWidth();
    setBounds (column.withSizeKeepingCentre (juce::jmax (column.getWidth(), getValueFieldWidth()), column.getHeight()));
}

int Knob::getValueFieldWidth() const
{
    // The parameter's texts across its range, its ends and its default; the widest sets the field.
    const auto& painter = painterFor (theme().skin);
    auto widest = painter.valueFieldWidth (parameter.getText (parameter.getDefaultValue(), 1024));
    // Gives 101 samples. The black skin repeats this measurement on each layout within a column,
    // so more steps also make resizing slower.
    constexpr int steps = 100;
    for (int i = 0; i <= steps; ++i)
        widest = juce::jmax (widest, painter.valueFieldWidth (parameter.getText ((float) i / (float) steps, 1024)));
    return widest;
}

// A knob wider than its column may overlap its neighbours, so outside the column it takes the
// mouse only over the value field. With a width of 80 and a column of 60, the column covers x from
// 10 to 69.
bool Knob::hitTest (int x, int y)
{
    const auto column = columnWidth > 0 ? juce::jmin (columnWidth, getWidth()) : getWidth();
    const auto left = (getWidth() - column) / 2;
    return (x >= left && x < left + column) || valueArea.contains (x, y);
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
            // The 36 keeps room for the two text rows, and the dial plus 40 is centred vertically.
            // At 80 by 120 the dial is 70 at y = 5, the label starts at 79 and the value at 96.
            const auto f = (float) juce::jmin (70, w, juce::jmax (0, h - 36));
            dialArea = { (float) x + (float) w / 2.0f - f / 2.0f, (float) y + juce::jmax (0.0f, ((float) h - f - 40.0f) / 2.0f), f, f };
            labelArea = { 0, juce::roundToInt (dialArea.getY() + f + 4.0f), w, 17 };
            valueArea = { 0, labelArea.getY() + 17, w, 17 };
            break;
        }
        case Skin::studio:
        {
            // The texts take the bottom 36 and the dial is centred in the rest: at 60 by 100 it is
            // 60 wide at y = 2, with the label at 64 and the value at 81.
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
            // The value field may reach beyond the column to show its longest text whole.
            const auto c = columnWidth > 0 ? juce::jmin (columnWidth, w) : w;
            labelArea = { x + (w - c) / 2, y, c, juce::jmin (h, 16) };
            // The space under the label holds the dial, a gap of 4 and the field of 19 at the
            // bottom. At a height of 120, r is 104, the field starts at 101 and the dial has 81 to
            // itself, limited to 64. Below 19 the dial gets size 0, which paintDial skips.
            const auto r = h - labelArea.getHeight();
            const auto vw = juce::jmin (w, juce::jmax (juce::jmin (58, c - 4), columnWidth > 0 ? getValueFieldWidth() : 0));
            const auto valueY = r >= 19 ? y + labelArea.getHeight() + r - 19 : y + labelArea.getHeight() + (r - 19) / 2;
            valueArea = { x + (w - vw) / 2, valueY, vw, 19 };
            const auto t = r < 19 ? 0 : juce::jmax (0, r - 19 - 4);
            const auto u = juce::jmin (t, c, 64);
            dialArea = { (float) x + (float) (w - u) / 2.0f, (float) (y + labelArea.getHeight()) + (float) (t - u) / 2.0f, (float) u, (float) u };
            break;
        }
    }
}

KnobView Knob::describe() const
{
    KnobView view;
    view.bounds = getLocalBounds();
    view.dialArea = dialArea;
    view.labelArea = labelArea;
    view.valueArea = valueArea;
    // The pointer shows the animated position, whereas the value text comes from currentText and
    // does not wait for the animation.
    view.value = displayed.current;
    view.angle = KnobTravel::angle (displayed.current);
    view.arcStart = style == Style::fromCentre ? 0.5f : 0.0f;
    view.hover = hover.current;
    view.dragLight = dragLight.current;
    view.label = label;
    view.textEntryOpen = textEntry != nullptr;
    if (! view.textEntryOpen)
        view.valueText = currentText();
    view.focused = hasKeyboardFocus (false);
    view.enabled = isEnabled();
    return view;
}

void Knob::paint (juce::Graphics& g)
{
    const auto view = describe();
    const auto& painter = painterFor (theme().skin);
    if (! view.enabled)
        g.beginTransparencyLayer (0.4f);
    painter.paintDial (g, view);
    if (! view.enabled)
        g.endTransparencyLayer();
    painter.paintText (g, view);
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
        // The drag is measured from where the threshold was passed, not from the press, so the
        // value does not jump by those first pixels.
        dragStart = position;
        dragAnchor = value;
        fine = e.mods.isShiftDown();
        dragLight.target = 1.0f;
        attachment.beginGesture();
        auto source = e.source;
        source.enableUnboundedMouseMovement (true);
    }

    const auto shift = e.mods.isShiftDown();
    // Moving up 220 pixels covers the whole range and sideways movement counts a quarter as much:
    // 22 pixels up add 0.1, or 0.01 with Shift.
    auto d = ((float) (position.x - dragStart.x) * 0.25f - (float) (position.y - dragStart.y)) / 220.0f;
    if (shift)
        d *= 0.1f;
    if (shift != fine)
    {
        fine = shift;
        // Moves the anchor so that pressing or releasing Shift leaves the value where it is. At
        // 0.6 with d now 0.05, the anchor becomes 0.55 and the sum is 0.6 again.
        dragAnchor = value - d;
    }
    // Counted from the anchor and not from the last value, so rounding to a parameter's steps does
    // not build up during slow drags.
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
    // Unbounded movement lets the pointer's position drift from the knob, so it is put back on the
    // dial once the drag ends.
    source.setScreenPosition (localPointToGlobal (dialArea.getCentre()));
}

// Closes the gesture begun in mouseDrag; call it only while dragging, so that begin and end stay
// paired.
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
    // Movement saved up in one direction is dropped on reversal, so it does not delay the first
    // step back.
    if ((delta > 0.0f) != (wheelRemainder > 0.0f) && wheelRemainder != 0.0f)
        wheelRemainder = 0.0f;

    // Small movements add up: with deltas of 0.1, n is about 0.43, then 0.85, then 1.28, which
    // makes one step and carries 0.28. The cast cuts towards zero, so it works alike in both
    // directions.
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
            // A step in real units may be too small to survive the parameter's rounding. It is
            // repeated from the unrounded x until the normalised value moves: with whole-number
            // steps and increments of 0.25, 4.25 rounds back to 4, but 4.5 gives 5. An unchanged
            // y, as at the end of the range, stops the search.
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
    // All steps of one event make a single gesture, and none is opened when the value is already
    // at its limit.
    if (f != value)
        setValue (f, false);
}

bool Knob::keyPressed (const juce::KeyPress& key)
{
    if (! isEnabled())
        return false;

    // Sums beyond the ends are left to setValue: Page Up at 0.95 asks for 1.05 and gets 1. Keys
    // not handled return false so that a parent can use them.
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
        // Disabling in the middle of a drag must end the gesture here, because mouseUp returns
        // early once dragging is false. There is no mouse event to take the source from, so the
        // main one is used.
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
