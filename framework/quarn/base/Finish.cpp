/*
 * Reads the surface finish from a state tree, offers it in a menu and supplies its colour table.
 * The menu stores nothing itself: it hands the choice to a callback, and painters then look up
 * colours by position in the table.
 */
#include "Finish.h"

namespace quarn
{
namespace
{
int storedFinish (const juce::ValueTree& state)
{
    // The default 1 is Finish::Purple, so a tree that has never stored a finish reads as Purple.
    return (int) state.getProperty (finishProperty, 1);
}
} // namespace

Finish readFinish (const juce::ValueTree& state)
{
    // Any stored number other than 1 gives Black, so 0 and an unknown 7 are treated alike.
    return storedFinish (state) == 1 ? Finish::Purple : Finish::Black;
}

void addFinishMenu (juce::PopupMenu& menu, Finish current, std::function<void (Finish)> choose)
{
    juce::PopupMenu colours;
    for (const auto& [name, value] : { std::pair { "Purple", Finish::Purple }, std::pair { "Black", Finish::Black } })
    {
        // A copy: clang 14 cannot capture a structured binding.
        const auto finish = value;
        // The callback is captured by value because the menu item can be chosen after this
        // function has returned.
        colours.addItem (name, true, current == finish, [finish, choose]
                         {
                             // An empty callback is allowed; the item then does nothing.
                             if (choose)
                                 choose (finish); });
    }
    menu.addSubMenu ("Colour", colours, true);
}

const std::array<juce::Colour, 14>& finishPalette (Finish finish)
{
    // Built once on first use and kept until the program ends, so the returned reference stays
    // valid. Painters index the table by number, so both finishes must keep their colours in the
    // same order.
    static const std::array<juce::Colour, 14> black {
        juce::Colour (24, 24, 27),
        juce::Colour (10, 10, 12),
        juce::Colour (17, 17, 20),
        juce::Colour (232, 234, 240),
        juce::Colour (214, 216, 222),
        juce::Colour (0xFFCBCBD0),
        juce::Colour (0xFF4D4D52),
        juce::Colour (0xFF1B1B1E),
        juce::Colour (0xFF070709),
        juce::Colour (0xFF8C8C92),
        juce::Colour (0xFF36363C),
        juce::Colour (0xFF0C0C0E),
        juce::Colour (0xFF070709),
        juce::Colour (0xFF141416),
    };
    static const std::array<juce::Colour, 14> purple {
        juce::Colour (32, 25, 64),
        juce::Colour (18, 14, 38),
        juce::Colour (25, 19, 52),
        juce::Colour (222, 210, 255),
        juce::Colour (170, 195, 255),
        juce::Colour (0xFFC4B8F2),
        juce::Colour (0xFF4B3F86),
        juce::Colour (0xFF1A1533),
        juce::Colour (0xFF07060D),
        juce::Colour (0xFF8D84B3),
        juce::Colour (0xFF3A3360),
        juce::Colour (0xFF0D0B18),
        juce::Colour (0xFF07060F),
        juce::Colour (0xFF141127),
    };
    return finish == Finish::Black ? black : purple;
}
} // namespace quarn
