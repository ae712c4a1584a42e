/*
 * Checks how a finish is read from a state tree, offered in a popup menu and turned into a
 * palette. The menu test goes through MenuItems, which copies the entries of the "Colour" submenu,
 * so their ticks can be read and their actions called without showing a menu.
 */
#include "framework/quarn/base/Finish.h"

#include <gtest/gtest.h>

namespace quarn
{
namespace
{
struct MenuItems
{
    explicit MenuItems (juce::PopupMenu& menu)
    {
        for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
        {
            if (item.getItem().text == "Colour" && item.getItem().subMenu != nullptr)
            {
                submenuEnabled = item.getItem().isEnabled;
                for (juce::PopupMenu::MenuItemIterator choice (*item.getItem().subMenu); choice.next();)
                    choices.push_back (choice.getItem());
            }
        }
    }

    // Stays false, with choices empty, when the menu has no "Colour" submenu; assert on both
    // before indexing choices.
    bool submenuEnabled = false;
    std::vector<juce::PopupMenu::Item> choices;
};

TEST (Finish, MissingPropertyMeansPurple)
{
    juce::ValueTree state ("STATE");
    EXPECT_EQ (readFinish (state), Finish::Purple);
    // A stored 0 is Black while a missing property is Purple, so the default is not the zero
    // value.
    state.setProperty ("quarnFinish", 0, nullptr);
    EXPECT_EQ (readFinish (state), Finish::Black);
    state.setProperty ("quarnFinish", 7, nullptr);
    EXPECT_EQ (readFinish (state), Finish::Black);
}

TEST (Finish, ColourMenuTicksTheCurrentFinishAndHandsOnTheChoice)
{
    std::vector<Finish> chosen;
    juce::PopupMenu menu;
    addFinishMenu (menu, Finish::Purple, [&] (Finish finish)
                   { chosen.push_back (finish); });
    MenuItems items (menu);
    ASSERT_TRUE (items.submenuEnabled);
    ASSERT_EQ (items.choices.size(), 2u);
    EXPECT_EQ (items.choices[0].text, "Purple");
    EXPECT_TRUE (items.choices[0].isTicked);
    EXPECT_EQ (items.choices[1].text, "Black");
    EXPECT_FALSE (items.choices[1].isTicked);

    // Called in reverse order, so the recorded list shows that each entry hands on its own finish.
    items.choices[1].action();
    items.choices[0].action();
    EXPECT_EQ (chosen, (std::vector<Finish> { Finish::Black, Finish::Purple }));

    juce::PopupMenu again;
    addFinishMenu (again, Finish::Black, {});
    MenuItems after (again);
    EXPECT_TRUE (after.choices[1].isTicked);
    // The callback is empty here, and running the action must still return normally.
    after.choices[0].action();
}

TEST (Finish, PalettesDifferWhereTheFinishShows)
{
    EXPECT_EQ (finishPalette (Finish::Black)[5].getARGB(), 0xFFCBCBD0u);
    EXPECT_EQ (finishPalette (Finish::Purple)[5].getARGB(), 0xFFC4B8F2u);
    EXPECT_EQ (finishPalette (Finish::Purple)[0], juce::Colour (32, 25, 64));
    EXPECT_EQ (finishPalette (Finish::Black)[13].getARGB(), 0xFF141416u);
}
} // namespace
} // namespace quarn
