#pragma once

#include "HeaderPainter.h"
#include "PresetField.h"
#include "framework/editor/base/Theme.h"
#include "framework/editor/controls/IconButton.h"
#include "framework/editor/controls/ToggleChip.h"
#include "framework/processor/VelorProcessor.h"

#include <functional>
#include <memory>

namespace velor
{
/** The strip across the top of every product window: the brand on the left; the preset
    navigator (previous, the preset field, next, save) in the middle; undo, redo, the A and B
    chips, copy and settings on the right. It opens the preset browser below itself, the save and
    rename prompts and the settings menu, and follows the preset manager, the undo history and the
    A/B compare. Message thread only. */
class HeaderBar : public juce::Component, private juce::ChangeListener, private juce::Timer
{
public:
    using PresetField = velor::PresetField;

    HeaderBar (VelorProcessor& processor, const juce::String& title);
    ~HeaderBar() override;

    /** Called with the interface scale chosen in the settings menu. */
    std::function<void (float)> onScaleChosen;
    /** Whether the window fits the display at a scale; the menu marks the sizes that do not. */
    std::function<bool (float)> scaleFits;
    /** Lets a product add its own items to the settings menu, before "Load Default preset". */
    std::function<void (juce::PopupMenu&)> extendSettingsMenu;
    /** Called with the skin chosen in the settings menu. */
    std::function<void (Skin)> onSkinChosen;

    /** The requests an open preset browser makes of the header; each does nothing once the header
        is gone. */
    struct BrowserRequests
    {
        /** Destroys the browser, posted to the message thread. */
        std::function<void()> close;
        std::function<void()> save;
        std::function<void (int presetIndex)> rename;
    };
    /** Builds the preset browser for this header and hands it the header's requests. */
    std::function<std::unique_ptr<juce::Component> (BrowserRequests)> createBrowser;

    /** Opens the preset browser below the header, or closes it when it is open; a non-empty
        search goes into the browser's search box. */
    void showPresetBrowser (const juce::String& initialSearch);
    juce::Component* getPresetBrowser() const noexcept { return presetBrowser.get(); }

    /** The open save or rename prompt, if any. */
    juce::AlertWindow* getPrompt() const noexcept { return promptWindow.get(); }

    /** The settings button's menu: version, interface size, skin (unless a product forces one),
        the product's items and "Load Default preset". */
    juce::PopupMenu createSettingsMenu();

    /** Re-reads the preset name and edited marker, undo and redo, and which of A and B is live. */
    void refresh();

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    void openBrowser (const juce::String& initialSearch);
    void closeBrowserLater();
    void showSaveDialog();
    void showRenameDialog (int presetIndex);
    /** A prompt for one line of text. onOk gets the trimmed, non-empty text and answers a message
        to show in the prompt, which then stays open, or nothing to close it. */
    void showTextPrompt (const juce::String& title,
                         const juce::String& initialText,
                         const juce::String& okButtonText,
                         std::function<juce::String (const juce::String&)> onOk);
    void runPrompt (std::function<juce::String (const juce::String&)> onOk);
    void showSettingsMenu();
    juce::Rectangle<int> getPresetBox() const;

    VelorProcessor& processor;
    const juce::String title;
    PresetField presetField;
    IconButton previousButton, nextButton, saveButton, undoButton, redoButton;
    ToggleChip aChip, bChip;
    IconButton copyButton, settingsButton;
    std::unique_ptr<juce::Component> presetBrowser;
    std::unique_ptr<juce::AlertWindow> promptWindow;
    juce::Rectangle<int> brandArea;
    HeaderPainter painter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderBar)
};
} // namespace velor
