/*
 * Renders GlassDropdown controls on a plain sheet and compares the result with stored reference
 * pictures, once closed in several states and once with the menu open. Focus and the menu window
 * depend on the message loop, so the tests put the sheet on the desktop and pump messages until
 * each has arrived before taking a picture.
 */
#include "support/EditorTestSupport.h"
#include "support/MenuWindows.h"
#include "support/MessagePump.h"
#include "support/ReferencePictures.h"

#include "framework/editor/base/LookAndFeel.h"
#include "framework/editor/base/Theme.h"
#include "framework/quarn/controls/ChoiceAttachment.h"
#include "framework/quarn/controls/GlassDropdown.h"

#include <gtest/gtest.h>

#include <array>

namespace quarn
{
namespace
{
/** The dropdowns of one sheet on the black skin's background, in a row. */
struct Sheet : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (velor::theme().bg); }
};

/** Normal, hovered, disabled, focused, and a number with its unit, in each finish and scale. */
TEST (GlassDropdownPictures, ClosedInBothFinishes)
{
    velor::test::ScopedSkin skin (velor::Skin::black);
    for (const auto& [finish, name] : { std::pair { Finish::Black, "black" }, std::pair { Finish::Purple, "purple" } })
    {
        Sheet sheet;
        // Five dropdowns of 100 pixels, 112 apart from x = 12, end at 560, and the same margin of
        // 12 gives the width of 572.
        sheet.setBounds (40, 40, 572, 48);
        std::array<GlassDropdown, 5> dropdowns;
        const char* texts[] = { "4x", "Tube", "Tape", "Clip", "2.5 ms" };
        for (size_t i = 0; i < dropdowns.size(); ++i)
        {
            auto& dropdown = dropdowns[i];
            const juce::String text (texts[i]);
            dropdown.getText = [text]
            { return text; };
            // The finish is captured through a new name because C++17 does not let a lambda
            // capture a structured binding directly.
            dropdown.finishSource = [finish = finish]
            { return finish; };
            sheet.addAndMakeVisible (dropdown);
            dropdown.setBounds (12 + 112 * (int) i, 12, 100, 24);
        }
        // The handler is called directly, so the hover does not depend on where the real pointer
        // is.
        dropdowns[1].mouseEnter (velor::test::mouseAt (dropdowns[1], { 50.0f, 12.0f }));
        dropdowns[2].setEnabled (false);

        // Keyboard focus needs a window.
        velor::test::showOnDesktop (sheet);
        dropdowns[3].grabKeyboardFocus();
        EXPECT_TRUE (velor::test::pumpMessagesUntil ([&]
                                                     { return dropdowns[3].hasKeyboardFocus (false); }));

        for (const auto scale : { 1.0f, 2.0f })
        {
            const auto file = "dropdown-" + juce::String (name) + "-" + juce::String (juce::roundToInt (scale * 100.0f)) + ".png";
            EXPECT_TRUE (velor::test::matchesReferencePicture (velor::render::renderComponent (sheet, scale), file));
        }
    }
}

/** The open menu of a choice parameter, with the selected choice ticked. */
TEST (GlassDropdownPictures, OpenMenu)
{
    velor::test::ScopedSkin skin (velor::Skin::black);
    // Declared outside the inner block so that it outlives the components that use it.
    velor::LookAndFeel lookAndFeel;
    velor::applyThemeToLookAndFeel (lookAndFeel);
    {
        // The default index 2 selects "4x", which is the choice ticked in the picture. The
        // parameter is declared before the attachment and so outlives it.
        juce::AudioParameterChoice quality (juce::ParameterID { "oversampling", 1 }, "Quality", { "Off", "2x", "4x", "8x", "16x" }, 2);
        Sheet sheet;
        sheet.setLookAndFeel (&lookAndFeel);
        sheet.setBounds (40, 40, 80, 48);
        GlassDropdown dropdown;
        sheet.addAndMakeVisible (dropdown);
        dropdown.setBounds (12, 12, 56, 24);
        ChoiceAttachment attachment (dropdown, quality, nullptr, {});
        velor::test::showOnDesktop (sheet);

        dropdown.showMenu();
        ASSERT_TRUE (velor::test::pumpMessagesUntil ([]
                                                     { return velor::test::findOpenMenuWindow() != nullptr; }));
        auto* window = velor::test::findOpenMenuWindow();
        // The snapshot is taken while the menu is open and remains valid after its window has
        // gone.
        const auto picture = window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f);
        juce::PopupMenu::dismissAllActiveMenus();
        // Dismissing is finished by the message loop, so the window has to be gone before the
        // dropdown and its sheet are destroyed.
        velor::test::pumpMessagesUntil ([]
                                        { return velor::test::findOpenMenuWindow() == nullptr; });
        sheet.setLookAndFeel (nullptr);
        EXPECT_TRUE (velor::test::matchesReferencePicture (picture, "dropdown-open-100.png"));
    }
}
} // namespace
} // namespace quarn
