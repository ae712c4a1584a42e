/*
 * Lays out the window's top strip and turns its clicks into calls on the processor's preset
 * manager, undo manager and A/B compare. State flows back through their change messages and a slow
 * timer, which re-read the processor, so the controls keep no state of their own that could drift
 * from it. The preset browser and the text prompt are owned here but added to the parent
 * component, which lets them extend below the strip. Both can ask for their own removal from
 * inside their callbacks, so that removal is posted to the message loop. Callbacks that may run
 * later hold a SafePointer to the header and test it first.
 */
#include "HeaderBar.h"

#include "PresetBrowser.h"

#include "framework/editor/base/HelpText.h"
#include "framework/presets/PresetFile.h"

namespace velor
{
namespace
{
// Joins the points in order as one open line; an empty list gives an empty path.
juce::Path polyline (std::initializer_list<juce::Point<float>> points)
{
    juce::Path path;
    auto first = true;
    for (const auto point : points)
    {
        if (first)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
        first = false;
    }
    return path;
}

juce::Path previousIcon() { return polyline ({ { 15.0f, 5.0f }, { 8.0f, 12.0f }, { 15.0f, 19.0f } }); }

juce::Path nextIcon() { return polyline ({ { 9.0f, 5.0f }, { 16.0f, 12.0f }, { 9.0f, 19.0f } }); }

juce::Path saveIcon()
{
    auto icon = polyline ({ { 12.0f, 4.0f }, { 12.0f, 15.0f } });
    icon.addPath (polyline ({ { 7.5f, 10.5f }, { 12.0f, 15.0f }, { 16.5f, 10.5f } }));
    icon.addPath (polyline ({ { 4.5f, 15.5f }, { 4.5f, 19.5f }, { 19.5f, 19.5f }, { 19.5f, 15.5f } }));
    return icon;
}

juce::Path undoIcon()
{
    auto icon = polyline ({ { 9.0f, 5.0f }, { 4.0f, 10.0f }, { 9.0f, 15.0f } });
    // The shaft starts again at the arrow's tip, (4, 10), so head and shaft meet, then bends back
    // through two curves that join at (20.5, 15).
    icon.startNewSubPath (4.0f, 10.0f);
    icon.lineTo (14.0f, 10.0f);
    icon.cubicTo (18.0f, 10.0f, 20.5f, 12.5f, 20.5f, 15.0f);
    icon.cubicTo (20.5f, 17.5f, 18.0f, 20.0f, 14.0f, 20.0f);
    icon.lineTo (11.0f, 20.0f);
    return icon;
}

juce::Path redoIcon()
{
    auto icon = undoIcon();
    // Mirrors the undo arrow within a width of 24: x becomes 24 - x, so the tip moves from 4 to 20
    // while y stays the same.
    icon.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (24.0f, 0.0f));
    return icon;
}

juce::Path copyIcon()
{
    auto icon = polyline ({ { 4.0f, 12.0f }, { 19.0f, 12.0f } });
    icon.addPath (polyline ({ { 14.0f, 7.0f }, { 19.0f, 12.0f }, { 14.0f, 17.0f } }));
    return icon;
}

juce::Path settingsIcon()
{
    juce::Path icon;
    for (const auto y : { 7.0f, 12.0f, 17.0f })
        icon.addPath (polyline ({ { 4.0f, y }, { 20.0f, y } }));
    // Each pair is the top-left corner of a knob 4 units wide, set 2 above its line: (13, 5)
    // centres the knob on (15, 7), on the first line.
    for (const auto corner : { juce::Point<float> (13.0f, 5.0f), { 6.0f, 10.0f }, { 11.0f, 15.0f } })
        icon.addEllipse (corner.x, corner.y, 4.0f, 4.0f);
    return icon;
}

// Neighbouring sizes must stay well over 0.04 apart, because the settings menu ticks every size
// within 0.02 of the current scale.
constexpr float interfaceScales[] = { 0.75f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f };

/** The first text editor among a component's descendants: the browser's search box. */
juce::TextEditor* findTextEditor (juce::Component& root)
{
    // Depth first: a child is tested before its own descendants, and they are searched before its
    // next sibling. The root itself is not tested.
    for (auto* child : root.getChildren())
    {
        if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
            return editor;
        if (auto* editor = findTextEditor (*child))
            return editor;
    }
    return nullptr;
}
} // namespace

// The chips get no parameter, so refresh sets them from the A/B compare's active slot. The last
// steps matter: listeners and timer are registered once the controls are wired, then refresh fills
// in the first state.
HeaderBar::HeaderBar (VelorProcessor& processorToUse, const juce::String& titleText)
    : processor (processorToUse)
    , title (titleText)
    , previousButton (previousIcon(), "Previous preset")
    , nextButton (nextIcon(), "Next preset")
    , saveButton (saveIcon(), "Save: store the current settings as a user preset")
    , undoButton (undoIcon(), "Undo")
    , redoButton (redoIcon(), "Redo")
    , aChip ("A", nullptr, nullptr)
    , bChip ("B", nullptr, nullptr)
    , copyButton (copyIcon(), "Copy A to B (or B to A)")
    , settingsButton (settingsIcon(), "Settings: interface size, skin and default preset")
    , painter (titleText)
{
    setHelp (aChip, "A/B: switch between two settings to compare them");
    setHelp (bChip, "A/B: switch between two settings to compare them");

    // Tab walks the controls left to right; the chips sit lower than the buttons, so position
    // alone would put them last.
    auto order = 1;
    for (auto* child : std::initializer_list<juce::Component*> { &previousButton, &presetField, &nextButton, &saveButton, &undoButton, &redoButton, &aChip, &bChip, &copyButton, &settingsButton })
        child->setExplicitFocusOrder (order++);
    for (auto* child : std::initializer_list<juce::Component*> { &presetField, &previousButton, &nextButton, &saveButton, &undoButton, &redoButton, &aChip, &bChip, &copyButton, &settingsButton })
        addAndMakeVisible (child);

    // The default factory, which an owner may replace. The browser keeps the three requests as its
    // callbacks, so it can reach the header's dialogs without owning them.
    createBrowser = [this] (BrowserRequests requests) -> std::unique_ptr<juce::Component>
    {
        auto browser = std::make_unique<PresetBrowser> (processor, *this);
        browser->onClose = std::move (requests.close);
        browser->onSave = std::move (requests.save);
        browser->onRename = std::move (requests.rename);
        return browser;
    };
    presetField.onClick = [this]
    { showPresetBrowser ({}); };
    previousButton.onClick = [this]
    { processor.presetManager.stepPreset (-1); };
    nextButton.onClick = [this]
    { processor.presetManager.stepPreset (1); };
    saveButton.onClick = [this]
    { showSaveDialog(); };
    undoButton.onClick = [this]
    { processor.undoManager.undo(); };
    redoButton.onClick = [this]
    { processor.undoManager.redo(); };
    // The click has already flipped the chip, so refresh puts both chips back in line with the
    // active slot. Clicking A while A is live would otherwise leave it unlit.
    aChip.onToggle = [this] (bool)
    {
        processor.abCompare.switchTo (0);
        refresh();
    };
    bChip.onToggle = [this] (bool)
    {
        processor.abCompare.switchTo (1);
        refresh();
    };
    copyButton.onClick = [this]
    { processor.abCompare.copyLiveToOther(); };
    settingsButton.onClick = [this]
    { showSettingsMenu(); };

    processor.presetManager.addChangeListener (this);
    processor.undoManager.addChangeListener (this);
    processor.abCompare.addChangeListener (this);
    startTimerHz (4);
    refresh();
}

// The browser goes first, while the header it was built with is still whole. The listeners must be
// removed here because the processor's broadcasters would otherwise keep pointers to a destroyed
// header.
HeaderBar::~HeaderBar()
{
    presetBrowser.reset();
    processor.abCompare.removeChangeListener (this);
    processor.undoManager.removeChangeListener (this);
    processor.presetManager.removeChangeListener (this);
    promptWindow.reset();
}

void HeaderBar::refresh()
{
    presetField.show (processor.presetManager.getCurrentPresetName(), processor.presetManager.isEdited());
    undoButton.setActive (processor.undoManager.canUndo());
    redoButton.setActive (processor.undoManager.canRedo());
    // Both chips derive from one slot number, so they can't be lit together. They snap because
    // this runs on every change message, not just on a click.
    const auto live = processor.abCompare.getActiveSlot();
    aChip.snapOn (live == 0);
    bChip.snapOn (live == 1);
}

void HeaderBar::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refresh();
}

void HeaderBar::timerCallback()
{
    // Parameter edits, host automation and a host's state restore send the header no message.
    presetField.show (processor.presetManager.getCurrentPresetName(), processor.presetManager.isEdited());
    // The cast gives null when the browser is closed, and also when a replaced createBrowser built
    // some other component.
    if (auto* browser = dynamic_cast<PresetBrowser*> (presetBrowser.get()))
        browser->refreshEditedState();
}

void HeaderBar::resized()
{
    const auto bounds = getLocalBounds();
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    const auto controlHeight = juce::jmax (0, h - 18);
    const auto top = y + 8;
    const auto skin = theme().skin;

    const auto brandWidth = skin == Skin::instrument ? 330 : skin == Skin::studio ? 200
                                                                                  : 300;
    brandArea = { x + 12, top, juce::jmin (juce::jmax (0, w - 24), brandWidth), controlHeight };

    // The right group fills inward from the right margin; whatever does not fit before the brand
    // gets no width, so the controls nearest the brand vanish first.
    auto right = x + w - 12;
    // Takes width from the free space between the brand and the running right edge, and moves that
    // edge left. With the brand ending at 212 and the edge at 230, a request for 28 gets 18 and
    // every later one gets 0. Gaps are taken the same way, so they shrink too.
    const auto take = [&] (int width)
    {
        const auto used = juce::jmin (width, juce::jmax (0, right - brandArea.getRight()));
        right -= used;
        return used;
    };
    const auto place = [&] (juce::Component& control, int width)
    {
        const auto used = take (width);
        control.setBounds (right, top, used, controlHeight);
    };
    const auto chipWidth = skin == Skin::instrument ? 40 : 30;
    const auto chipHeight = juce::jmin (controlHeight, 28);
    const auto placeChip = [&] (juce::Component& chip)
    {
        const auto used = take (chipWidth);
        // Centres the shorter chip in the row: with a control height of 46 and a chip height of 28
        // it sits 9 below the top.
        chip.setBounds (right, top + (controlHeight - chipHeight) / 2, used, chipHeight);
    };

    // The calls run from right to left, so their order is the layout. At width 1000 the settings
    // button spans 958 to 988 and the copy button 918 to 946.
    place (settingsButton, 30);
    take (12);
    place (copyButton, 28);
    take (4);
    placeChip (bChip);
    take (4);
    placeChip (aChip);
    take (16);
    place (redoButton, 28);
    take (2);
    place (undoButton, 28);

    // The preset group is 330 wide and centred on the whole header, whatever the side groups take.
    // At width 1000 it starts at 335; the offsets below must still end at 330 (302 + 28) if one of
    // the widths changes.
    const auto ox = x + (w - 330) / 2;
    previousButton.setBounds (ox, top, 28, controlHeight);
    presetField.setBounds (ox + 32, top, 238, controlHeight);
    nextButton.setBounds (ox + 274, top, 28, controlHeight);
    saveButton.setBounds (ox + 302, top, 28, controlHeight);
}

void HeaderBar::lookAndFeelChanged()
{
    // A skin change arrives as a look-and-feel change; the widths of the brand and the chips
    // depend on the skin.
    resized();
    repaint();
}

juce::Rectangle<int> HeaderBar::getPresetBox() const
{
    // The next button lies between the field and the save button, so the union covers it as well.
    // The result is in the header's own coordinates.
    return presetField.getBounds().getUnion (previousButton.getBounds()).getUnion (saveButton.getBounds());
}

void HeaderBar::paint (juce::Graphics& g)
{
    painter.paint (g, { getLocalBounds(), brandArea, getPresetBox(), previousButton.getBounds(), saveButton.getBounds(), undoButton.getBounds() });
}

void HeaderBar::showPresetBrowser (const juce::String& initialSearch)
{
    // A second call acts as the close half of a toggle, and its search text is then ignored.
    if (presetBrowser != nullptr)
    {
        presetBrowser.reset();
        return;
    }
    openBrowser (initialSearch);
}

void HeaderBar::openBrowser (const juce::String& initialSearch)
{
    auto* parent = getParentComponent();
    if (parent == nullptr || createBrowser == nullptr)
        return;

    // The browser may call these after the header has gone, so they hold a SafePointer instead of
    // this.
    juce::Component::SafePointer<HeaderBar> header (this);
    BrowserRequests requests;
    requests.close = [header]
    {
        if (header != nullptr)
            header->closeBrowserLater();
    };
    requests.save = [header]
    {
        if (header != nullptr)
            header->showSaveDialog();
    };
    requests.rename = [header] (int presetIndex)
    {
        if (header != nullptr)
            header->showRenameDialog (presetIndex);
    };
    presetBrowser = createBrowser (std::move (requests));
    if (presetBrowser == nullptr)
        return;

    parent->addAndMakeVisible (*presetBrowser);
    const auto parentWidth = parent->getWidth(), parentHeight = parent->getHeight();
    const auto width = juce::jmin (parentWidth - 16, 400);
    // The box is in header coordinates while the browser is placed in the parent's, hence the
    // added getX().
    const auto boxCentre = getPresetBox().getCentreX() + getX();
    // Centres the browser under the preset box but keeps 8 pixels free at the sides: in a parent
    // 1000 wide, a box centred on 500 gives left 300, within 8 to 592. The inner jmax keeps the
    // upper limit from falling below the lower one.
    const auto left = juce::jlimit (8, juce::jmax (8, parentWidth - width - 8), boxCentre - width / 2);
    const auto browserTop = getBottom() - 4;
    // Leaves 48 pixels below the browser where the limits allow. With its top at 60, a parent 400
    // high gives 292, one 600 high is capped at 430, and one 300 high gives 192, raised to 220.
    presetBrowser->setBounds (left, browserTop, width, juce::jlimit (220, 430, parentHeight - browserTop - 48));
    presetBrowser->toFront (false);

    if (auto* search = findTextEditor (*presetBrowser))
    {
        // Passing true sends the editor's change notification, so whatever listens to the search
        // box learns of text that was not typed.
        if (initialSearch.isNotEmpty())
            search->setText (initialSearch, true);
        search->grabKeyboardFocus();
    }
}

// The request comes from the browser's own callback, and destroying it there would delete the
// object whose code is still running. The posted call removes it after that code has returned.
void HeaderBar::closeBrowserLater()
{
    juce::Component::SafePointer<HeaderBar> header (this);
    juce::Component::SafePointer<juce::Component> browser (presetBrowser.get());
    juce::MessageManager::callAsync ([header, browser]
                                     {
        // A browser opened again in the meantime is a new one and stays.
        if (header != nullptr && browser != nullptr && header->presetBrowser.get() == browser.getComponent())
            header->presetBrowser.reset(); });
}

void HeaderBar::showSaveDialog()
{
    auto& presets = processor.presetManager;
    // The save is tried first and the name is examined only after a failure, to choose the
    // message. An empty answer tells the prompt to close.
    showTextPrompt ("Save preset", presets.getCurrentPresetName(), "Save", [&presets] (const juce::String& name) -> juce::String
                    {
        if (presets.savePreset (name, {}))
            return {};
        if (PresetFile::legalName (name).isEmpty())
            return "Choose a name with letters or digits.";
        return "The preset could not be saved under this name. Try another name."; });
}

void HeaderBar::showRenameDialog (int presetIndex)
{
    auto& presets = processor.presetManager;
    showTextPrompt ("Rename preset", presets.getCurrentPresetName(), "Rename", [&presets, presetIndex] (const juce::String& name) -> juce::String
                    {
        // The entry is read before the rename, since the index might not name the same preset
        // afterwards. Its folder is needed below to tell a name that is already taken from other
        // failures.
        const auto entry = presets.getPresetEntry (presetIndex);
        if (presets.renamePreset (presetIndex, name))
            return {};
        const auto legal = PresetFile::legalName (name);
        if (legal.isEmpty())
            return "Choose a name with letters or digits.";
        if (PresetFile::inFolder (entry.file.getParentDirectory(), legal).exists())
            return "A preset named \"" + legal + "\" exists already. Try another name.";
        return "The preset could not be renamed to this name. Try another name."; });
}

void HeaderBar::showTextPrompt (const juce::String& promptTitle,
                                const juce::String& initialText,
                                const juce::String& okButtonText,
                                std::function<juce::String (const juce::String&)> onOk)
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;

    // Replacing the pointer destroys a prompt that is still open, so there is one at most. Its
    // pending callback then finds its window gone and does nothing.
    promptWindow = std::make_unique<juce::AlertWindow> (promptTitle, juce::String(), juce::MessageBoxIconType::NoIcon);
    promptWindow->addTextEditor ("text", initialText);
    // The colour scheme draws selected text in the background colour, which would hide the
    // preselected name.
    if (auto* editor = promptWindow->getTextEditor ("text"))
        editor->setColour (juce::TextEditor::highlightedTextColourId, theme().text);
    // The button numbers are the modal results that runPrompt receives: 1 accepts the text, 0
    // cancels.
    promptWindow->addButton (okButtonText, 1, juce::KeyPress (juce::KeyPress::returnKey));
    promptWindow->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    parent->addAndMakeVisible (*promptWindow);
    promptWindow->setCentrePosition (parent->getLocalBounds().getCentre());
    runPrompt (std::move (onOk));
}

void HeaderBar::runPrompt (std::function<juce::String (const juce::String&)> onOk)
{
    juce::Component::SafePointer<HeaderBar> header (this);
    juce::Component::SafePointer<juce::AlertWindow> window (promptWindow.get());
    // A modal callback serves one dismissal, so a refused name has to enter the modal state again
    // through another runPrompt. The final false leaves deletion to promptWindow; letting JUCE
    // delete the window as well would free it twice.
    promptWindow->enterModalState (true, juce::ModalCallbackFunction::create ([header, window, onOk] (int result)
                                                                              {
        if (header == nullptr || window == nullptr)
            return;

        const auto text = window->getTextEditorContents ("text").trim();
        // Accepting blank text skips onOk and closes the prompt, just as Cancel does.
        if (result == 1 && text.isNotEmpty())
        {
            // A name that cannot be stored keeps the prompt open with the reason, so nothing the
            // user typed is lost.
            if (const auto problem = onOk (text); problem.isNotEmpty())
            {
                window->setMessage (problem);
                // The new message can change the window's size, so it is centred again.
                if (auto* parent = window->getParentComponent())
                    window->setCentrePosition (parent->getLocalBounds().getCentre());
                header->runPrompt (onOk);
                return;
            }
        }
        // The window is still being dismissed while this callback runs, so its destruction waits
        // for the message loop. The pointer comparison spares a prompt that has replaced it by
        // then.
        juce::MessageManager::callAsync ([header, window]
                                         {
            if (header != nullptr && window != nullptr && header->promptWindow.get() == window.getComponent())
                header->promptWindow.reset(); }); }),
                                   false);

    if (auto* editor = promptWindow->getTextEditor ("text"))
    {
        // Typing replaces the suggested name at once; after a refusal the rejected text is
        // selected in the same way.
        editor->selectAll();
        editor->grabKeyboardFocus();
    }
}

juce::PopupMenu HeaderBar::createSettingsMenu()
{
    juce::Component::SafePointer<HeaderBar> header (this);
    juce::PopupMenu menu;
    menu.addSectionHeader (painter.getBrand().category + "  v" + JucePlugin_VersionString);

    juce::PopupMenu sizes;
    const auto scale = processor.getUiScale();
    for (const auto s : interfaceScales)
    {
        // Without a scaleFits callback every size counts as fitting. A size that does not fit is
        // only labelled and can still be chosen.
        const auto fits = ! scaleFits || scaleFits (s);
        const auto text = juce::String (juce::roundToInt (s * 100.0f)) + "%" + (fits ? "" : " (larger than the screen)");
        // The tolerance absorbs float rounding. A scale between the listed sizes, such as 1.1,
        // leaves them all unticked.
        sizes.addItem (text, true, std::abs (scale - s) < 0.02f, [header, s]
                       {
            if (header != nullptr && header->onScaleChosen)
                header->onScaleChosen (s); });
    }
    menu.addSubMenu ("Interface size", sizes);

    if (! forcedSkin.set)
    {
        juce::PopupMenu skins;
        // Builds a separate callback for each skin item. onSkinChosen is looked up when the item
        // is picked, so it may be set after the menu was created.
        const auto chooseSkin = [header] (Skin skin)
        {
            return [header, skin]
            {
                if (header != nullptr && header->onSkinChosen)
                    header->onSkinChosen (skin);
            };
        };
        const auto instrument = theme().skin == Skin::instrument;
        skins.addItem ("Instrument (light)", true, instrument, chooseSkin (Skin::instrument));
        skins.addItem ("Studio (dark)", true, ! instrument, chooseSkin (Skin::studio));
        menu.addSubMenu ("Skin", skins);
    }

    if (extendSettingsMenu)
        extendSettingsMenu (menu);

    menu.addItem ("Load Default preset", [header]
                  {
        if (header != nullptr)
            header->processor.presetManager.loadDefault(); });
    return menu;
}

void HeaderBar::showSettingsMenu()
{
    // The call returns before anything is picked, so the header may be gone by then; this is why
    // the items above test their SafePointer.
    createSettingsMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&settingsButton));
}
} // namespace velor
