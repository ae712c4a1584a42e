/*
 * Opens test editors on test products and checks what the window makes of the product's state: its
 * size and scale, its chips, its skin, its limits on the screen and its keys. The tests act on the
 * editor and read the product, or change the product and read the editor. Where the size of the
 * screen matters, a ScopedDisplay sets it for as long as that object lives. One test also touches
 * a global and a settings file, which outlive a single editor.
 */
#include "support/EditorTestSupport.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace velor
{
namespace
{
TEST (VelorEditor, OpensAtTheSavedScaleClampedToThreeTimes)
{
    // What is no number counts as no saved scale.
    const std::pair<juce::var, juce::Point<int>> cases[] = {
        { juce::var(), { 960, 640 } },
        { 5.0f, { 2880, 1920 } },
        { 0.1f, { 576, 384 } },
        { 1.5f, { 1440, 960 } },
        { std::numeric_limits<double>::quiet_NaN(), { 960, 640 } },
        { "nan", { 960, 640 } },
        { std::numeric_limits<double>::infinity(), { 960, 640 } },
    };
    const test::ScopedDisplay display ({ 0, 0, 3840, 2160 });
    for (const auto& [saved, size] : cases)
    {
        test::TestProduct product;
        if (! saved.isVoid())
            product.parameters.state.setProperty ("uiScale", saved, nullptr);
        test::TestEditor editor (product);
        EXPECT_EQ (editor.getWidth(), size.x) << saved.toString();
        EXPECT_EQ (editor.getHeight(), size.y) << saved.toString();
    }
}

TEST (VelorEditor, ScalesTheCanvasAndLetterboxesIt)
{
    test::TestProduct product;
    test::TestEditor editor (product);
    // The scale is the smaller of 1200 / 960 and 640 / 640, which is 1. The 240 pixels of width
    // left over are split, 120 to each side.
    editor.setSize (1200, 640);
    EXPECT_EQ (editor.content.getTransform(), juce::AffineTransform::scale (1.0f).translated (120.0f, 0.0f));
    EXPECT_FLOAT_EQ (product.getUiScale(), 1.0f);
    editor.setScale (0.75f);
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 720, 480));
    EXPECT_FLOAT_EQ (product.getUiScale(), 0.75f);
    EXPECT_EQ (editor.content.getBounds(), juce::Rectangle<int> (0, 0, 960, 640));
}

TEST (VelorEditor, EditorsShareOneLookAndFeelThatDiesWithTheLast)
{
    test::TestProduct first, second;
    auto a = std::make_unique<test::TestEditor> (first);
    auto b = std::make_unique<test::TestEditor> (second);
    EXPECT_EQ (&a->getLookAndFeel(), &b->getLookAndFeel());
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &a->getLookAndFeel());

    // A weak reference turns null when its object is deleted, so it shows when the shared look
    // goes without keeping it alive.
    juce::WeakReference<juce::LookAndFeel> shared (&a->getLookAndFeel());
    a.reset();
    EXPECT_NE (shared.get(), nullptr);
    b.reset();
    EXPECT_EQ (shared.get(), nullptr);
    EXPECT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), nullptr);
}

TEST (VelorEditor, ClosingWithTheTextEntryOpenDiscardsIt)
{
    test::TestProduct product;
    auto editor = std::make_unique<test::TestEditor> (product);
    test::showOnDesktop (*editor);
    editor->knob.showTextEntry();
    ASSERT_TRUE (editor->knob.isTextEntryOpen());
    editor.reset();
    // The condition is never met, so this runs messages for the whole time limit and lets anything
    // still queued by the closed entry arrive after the editor is gone.
    test::pumpMessagesUntil ([]
                             { return false; },
                             100);
    EXPECT_FLOAT_EQ (product.parameters.getParameter ("gain")->getValue(), 0.5f);
}

// While the match is on, the gain is rounded to the nearest half: 1.3 is 2.6 halves, hence 3
// halves or +1.5, and -2.76 is -5.52 halves, hence -6 halves or -3.0. A value that rounds to zero
// loses its sign. While the match is off, the gain is not shown.
TEST (VelorEditor, MatchChipText)
{
    const std::tuple<bool, float, const char*> cases[] = {
        { false, 3.0f, "Match" },
        { true, 0.0f, "Match 0.0" },
        { true, 0.2f, "Match 0.0" },
        { true, -0.2f, "Match 0.0" },
        { true, 1.6f, "Match +1.5" },
        { true, 1.3f, "Match +1.5" },
        { true, -2.74f, "Match -2.5" },
        { true, -2.76f, "Match -3.0" },
        { true, 12.0f, "Match +12.0" },
    };
    for (const auto& [on, gain, text] : cases)
        EXPECT_EQ (VelorEditor::matchChipText (on, gain), text) << gain;
}

TEST (VelorEditor, MatchChipFollowsTheProcessor)
{
    test::TestProduct product;
    test::TestEditor editor (product);
    auto* match = test::findChip (editor, "Match");
    ASSERT_NE (match, nullptr);
    EXPECT_FALSE (match->isOn());

    match->toggle();
    EXPECT_TRUE (product.isLevelMatchOn());
    EXPECT_EQ (match->getText(), "Match 0.0");

    product.setLevelMatch (false);
    editor.updateMatchChip();
    EXPECT_FALSE (match->isOn());
    EXPECT_EQ (match->getText(), "Match");
}

TEST (VelorEditor, AltClickOnBypassRunsTheMatchedCompare)
{
    test::TestProduct product;
    test::TestEditor editor (product);
    auto* bypass = test::findChip (editor, "Bypass");
    ASSERT_NE (bypass, nullptr);
    const juce::Point<float> inside (20.0f, 10.0f);

    bypass->mouseUp (test::mouseAt (*bypass, inside, juce::ModifierKeys (juce::ModifierKeys::altModifier), inside));
    EXPECT_TRUE (product.isLevelMatchOn());
    EXPECT_TRUE (bypass->isOn());
    // Chips are found by their current text, and switching the match on has turned Match into
    // Match 0.0.
    auto* match = test::findChip (editor, "Match 0.0");
    ASSERT_NE (match, nullptr);
    EXPECT_TRUE (match->isOn());

    bypass->mouseUp (test::mouseAt (*bypass, inside, juce::ModifierKeys (juce::ModifierKeys::altModifier), inside));
    EXPECT_FALSE (product.isLevelMatchOn());
    EXPECT_FALSE (bypass->isOn());
    EXPECT_EQ (product.getBypassParameter()->getValue(), 0.0f);
}

TEST (VelorEditor, DeltaChipDrivesDeltaListening)
{
    test::TestProduct product;
    // Set before the editor exists, so the chip has to take its state from the product when it is
    // built.
    product.setDeltaListening (true);
    test::TestEditor editor (product);
    auto* delta = test::findChip (editor, "Delta");
    ASSERT_NE (delta, nullptr);
    EXPECT_TRUE (delta->isOn());
    delta->toggle();
    EXPECT_FALSE (product.isDeltaListening());
}

TEST (VelorEditor, SkinComesFromTheSettingsUnlessForced)
{
    // The forced skin is a global and the settings file is shared, so the old value is kept here
    // and put back at the end. The checks in between are EXPECTs, which do not leave the test
    // early and skip that step.
    const auto saved = forcedSkin;
    auto& settings = settingsFile (test::TestProduct::vendor);
    forcedSkin = {};
    settings.removeValue ("skin");
    EXPECT_EQ (VelorEditor::resolveSkin (test::TestProduct::vendor), Skin::instrument);

    {
        test::TestProduct product;
        test::TestEditor editor (product);
        editor.setSkin (Skin::studio);
        // The stored word is not the enumerator's name: Skin::studio is saved as dark.
        EXPECT_EQ (settings.getValue ("skin"), "dark");
        EXPECT_EQ (theme().skin, Skin::studio);
        EXPECT_TRUE (settings.getFile().existsAsFile());
        EXPECT_TRUE (settings.getFile().isAChildOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory)));
        EXPECT_EQ (settings.getFile().getParentDirectory().getFileName(), "Kestlewood");
    }

    forcedSkin = { true, Skin::black };
    EXPECT_EQ (VelorEditor::resolveSkin (test::TestProduct::vendor), Skin::black);
    {
        test::TestProduct product;
        test::TestEditor editor (product);
        EXPECT_EQ (theme().skin, Skin::black);
        // A forced skin wins over the choice, yet the choice is still saved for the time when
        // nothing is forced.
        editor.setSkin (Skin::instrument);
        EXPECT_EQ (settings.getValue ("skin"), "instrument");
        EXPECT_EQ (theme().skin, Skin::black);
    }
    forcedSkin = saved;
    settings.removeValue ("skin");
}

TEST (VelorEditor, InstrumentSkinInsetsThePlate)
{
    test::ScopedSkin skin (Skin::instrument);
    test::TestProduct product;
    test::TestEditor editor (product);
    EXPECT_EQ (editor.content.plateBounds, juce::Rectangle<float> (12.0f, 10.0f, 936.0f, 614.0f));
    // The knob is centred in the area inside the plate: 26 + (908 - 92) / 2 = 434 and 66 + (522 -
    // 112) / 2 = 271, so its corner lies at 434, 271.
    EXPECT_EQ (editor.knob.getBounds(), juce::Rectangle<int> (26, 66, 908, 522).withSizeKeepingCentre (92, 112));
}

TEST (VelorEditor, ConstrainerKeepsTheAspectOnlyForTheCorner)
{
    const test::ScopedDisplay display ({ 0, 0, 3840, 2160 });
    test::TestProduct product;
    test::TestEditor editor (product);
    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 576);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1920);

    // The four flags are top, left, bottom and right. With only the right edge dragged the 3:2
    // shape may be left, and the canvas is letterboxed instead.
    juce::Rectangle<int> hostBounds (0, 0, 1200, 640);
    constrainer->checkBounds (hostBounds, editor.getBounds(), {}, false, false, false, true);
    EXPECT_EQ (hostBounds, juce::Rectangle<int> (0, 0, 1200, 640));

    juce::Rectangle<int> tooLarge (0, 0, 4000, 640);
    constrainer->checkBounds (tooLarge, editor.getBounds(), {}, false, false, false, true);
    EXPECT_EQ (tooLarge.getWidth(), 2880);
}

TEST (VelorEditor, EverySizeStaysWithinTheDisplayItOpensOn)
{
    // 1920 x 1080 with a 40-pixel panel: at 150 % a host's frame still fits around the window.
    const juce::Rectangle<int> screen (0, 40, 1920, 1040);
    // The next step, 175 %, is 1680 x 1120 and taller than the 1040 pixels of the screen.
    const juce::Rectangle<int> largest (0, 0, 1440, 960);
    const auto fits = [&] (const juce::Component& editor)
    { return editor.getWidth() <= largest.getWidth() && editor.getHeight() <= largest.getHeight(); };

    test::TestProduct product;
    product.setUiScale (2.0f);
    std::unique_ptr<test::TestEditor> editor;
    {
        const test::ScopedDisplay large ({ 0, 0, 3840, 2160 });
        editor = std::make_unique<test::TestEditor> (product);
        ASSERT_EQ (editor->getWidth(), 1920);
    }
    const test::ScopedDisplay display (screen);
    test::showBeyondTheScreen (*editor);
    EXPECT_EQ (editor->getBounds().withZeroOrigin(), largest) << "opened on the smaller display";

    // A host places the editor in its window before it shows it.
    product.setUiScale (2.0f);
    editor = std::make_unique<test::TestEditor> (product);
    juce::Component hostWindow;
    hostWindow.addAndMakeVisible (*editor);
    EXPECT_EQ (editor->getBounds().withZeroOrigin(), largest) << "a saved 200 %";
    hostWindow.removeChildComponent (editor.get());

    juce::StringArray marked;
    const auto menu = editor->getHeader().createSettingsMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();
        if (item.text.endsWith ("%") || item.text.contains ("screen"))
            marked.addIfNotAlreadyThere (item.text);
        if (item.text.startsWith ("200%"))
            item.action();
    }
    EXPECT_EQ (marked, (juce::StringArray { "75%", "100%", "125%", "150%", "175% (larger than the screen)", "200% (larger than the screen)" }));
    EXPECT_TRUE (fits (*editor)) << "200 % from the menu: " << editor->getBounds().toString();

    // The corner and a host's resize requests both pass the constrainer's limits.
    juce::Rectangle<int> requested (0, 0, 2400, 1600);
    editor->getConstrainer()->checkBounds (requested, editor->getBounds(), {}, false, false, true, true);
    EXPECT_LE (requested.getWidth(), largest.getWidth());
    EXPECT_LE (requested.getHeight(), largest.getHeight());

    // A host that doubles every pixel for a dense screen leaves room for half the size.
    editor->setScaleFactor (2.0f);
    // With two screen pixels for each of the editor's, 1920 x 1040 leaves 960 x 520. 100 % needs a
    // height of 640, so 75 % is the largest step that fits.
    EXPECT_EQ (editor->getBounds().withZeroOrigin(), juce::Rectangle<int> (0, 0, 720, 480));
}

TEST (VelorEditor, UndoAndRedoKeysReachTheHistoryAndOtherKeysTheHost)
{
    test::TestProduct product;
    test::TestEditor editor (product);
    test::showBeyondTheScreen (editor);
    auto* peer = editor.getPeer();
    ASSERT_NE (peer, nullptr);

    // A click on the window's background gives it the keys.
    const auto background = editor.getLocalPoint (&editor.content, juce::Point<int> (20, 300)).toFloat();
    // The first event holds the left button and the second holds none, which the peer reads as a
    // press and a release at one point.
    for (const auto buttons : { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys() })
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, background, buttons, juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    ASSERT_TRUE (editor.hasKeyboardFocus (true));

    product.edit ("gain", 6.0f);
    product.edit ("gain", 12.0f);
    const auto command = juce::ModifierKeys::commandModifier, shift = juce::ModifierKeys::shiftModifier;
    // The steps run on from one another. The two edits make the history 0, 6, 12, so two undos
    // lead to 6 and 0, two redos back to 6 and 12, and the last undo leaves 6 for the check with
    // the knob below.
    const struct
    {
        juce::KeyPress key;
        float gainAfter;
    } steps[] {
        { juce::KeyPress ('z', command, 'z'), 6.0f },
        { juce::KeyPress ('z', command, 'z'), 0.0f },
        { juce::KeyPress ('z', command | shift, 'Z'), 6.0f },
        { juce::KeyPress ('y', command, 'y'), 12.0f },
        { juce::KeyPress ('z', command, 'z'), 6.0f },
    };
    for (const auto& step : steps)
    {
        EXPECT_TRUE (peer->handleKeyPress (step.key)) << step.key.getTextDescription();
        EXPECT_FLOAT_EQ (product.valueOf ("gain"), step.gainAfter) << step.key.getTextDescription();
    }

    // A focused control passes the keys it does not use on to the window.
    editor.knob.grabKeyboardFocus();
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress ('y', command, 'y')));
    EXPECT_FLOAT_EQ (product.valueOf ("gain"), 12.0f);

    // A false result tells the platform window that the key was not used, which lets the host have
    // it. Alt+Z is among them, so the letter without the command key is not enough.
    for (const auto& key : { juce::KeyPress (juce::KeyPress::spaceKey), juce::KeyPress ('s', command, 's'), juce::KeyPress ('z', juce::ModifierKeys::altModifier, 'z'), juce::KeyPress ('a', {}, 'a') })
        EXPECT_FALSE (peer->handleKeyPress (key)) << key.getTextDescription() << " is the host's";
    EXPECT_FLOAT_EQ (product.valueOf ("gain"), 12.0f);
}
} // namespace
} // namespace velor
