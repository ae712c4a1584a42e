#include "host/Lv2TestHost.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

namespace velor::hosting
{
namespace
{
/** Opens the bundle's UI in an X window of the test's own, as an LV2 host embeds it, and keeps
    every size the UI asks of the host through the resize feature. */
class Lv2UiHost
{
public:
    explicit Lv2UiHost (const juce::File& bundle)
        : plugin (bundle)
    {
        display = XOpenDisplay (nullptr);
        if (display == nullptr || ! plugin.isLoaded())
            return;

        parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 2000, 1400, 0, 0, 0);
        XMapWindow (display, parent);
        XSync (display, False);

        const auto entry = reinterpret_cast<LV2UI_DescriptorFunction> (plugin.symbol ("lv2ui_descriptor"));
        descriptor = entry != nullptr ? entry (0) : nullptr;
        if (descriptor == nullptr)
            return;

        LV2_Feature instanceAccess { LV2_INSTANCE_ACCESS_URI, plugin.instance };
        LV2_Feature parentFeature { LV2_UI__parent, reinterpret_cast<void*> (parent) };
        LV2_Feature resizeFeature { LV2_UI__resize, &resize };
        LV2_Feature idleFeature { LV2_UI__idleInterface, nullptr };
        const LV2_Feature* features[] { &plugin.mapFeature, &instanceAccess, &parentFeature, &resizeFeature, &idleFeature, nullptr };
        handle = descriptor->instantiate (descriptor, "", plugin.bundlePath.toRawUTF8(), nullptr, nullptr, &widget, features);
        if (handle != nullptr && descriptor->extension_data != nullptr)
            idle = static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface));
    }

    ~Lv2UiHost()
    {
        if (handle != nullptr)
            descriptor->cleanup (handle);
        if (display != nullptr)
        {
            if (parent != 0)
                XDestroyWindow (display, parent);
            XCloseDisplay (display);
        }
    }

    bool isOpen() const { return handle != nullptr && idle != nullptr && widget != nullptr; }

    /** Gives the UI its idle calls, in which it handles its window's events, until `done` says so
        or the time is up; returns what `done` said last. */
    template <typename Condition>
    bool idleUntil (Condition done, int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (! done())
        {
            if (juce::Time::getMillisecondCounter() >= end)
                return false;
            idle->idle (handle);
            XSync (display, False);
            juce::Thread::sleep (2);
        }
        return true;
    }

    void idleFor (int milliseconds)
    {
        idleUntil ([]
                   { return false; },
                   milliseconds);
    }

    juce::Rectangle<int> windowSize()
    {
        ::Window root;
        int x, y;
        unsigned int width, height, border, depth;
        XGetGeometry (display, uiWindow(), &root, &x, &y, &width, &height, &border, &depth);
        return { (int) width, (int) height };
    }

    /** A press at `from` in the UI's window, a move to `to` with the button held and a release, as
        the window system delivers them. */
    void drag (juce::Point<int> from, juce::Point<int> to)
    {
        send (ButtonPress, from, 0);
        idleFor (50);
        for (int step = 1; step <= 4; ++step)
        {
            send (MotionNotify, from + (to - from) * step / 4, Button1Mask);
            idleFor (30);
        }
        send (ButtonRelease, to, Button1Mask);
        idleFor (100);
    }

    std::vector<juce::Point<int>> requests;

private:
    ::Window uiWindow() const { return (::Window) reinterpret_cast<uintptr_t> (widget); }

    void send (int type, juce::Point<int> position, unsigned int state)
    {
        XEvent event {};
        event.xbutton.type = type;
        event.xbutton.display = display;
        event.xbutton.window = uiWindow();
        event.xbutton.root = DefaultRootWindow (display);
        event.xbutton.x = event.xbutton.x_root = position.x;
        event.xbutton.y = event.xbutton.y_root = position.y;
        event.xbutton.state = state;
        event.xbutton.button = Button1;
        event.xbutton.same_screen = True;
        if (type == MotionNotify)
            event.xmotion.is_hint = NotifyNormal;
        const auto mask = type == MotionNotify ? PointerMotionMask | ButtonMotionMask : type == ButtonPress ? ButtonPressMask
                                                                                                            : ButtonReleaseMask;
        XSendEvent (display, uiWindow(), True, mask, &event);
        XFlush (display);
    }

    static int record (LV2UI_Feature_Handle handle, int width, int height)
    {
        static_cast<Lv2UiHost*> (handle)->requests.push_back ({ width, height });
        return 0;
    }

    test::Lv2TestHost plugin;
    Display* display = nullptr;
    ::Window parent = 0;
    LV2UI_Resize resize { this, record };
    const LV2UI_Descriptor* descriptor = nullptr;
    LV2UI_Handle handle = nullptr;
    LV2UI_Widget widget = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;

    JUCE_DECLARE_NON_COPYABLE (Lv2UiHost)
};
} // namespace

TEST (Lv2Ui, DraggingTheCornerAsksTheHostForTheNewSize)
{
    Lv2UiHost host (juce::File { VELOR_LV2_BUNDLE });
    ASSERT_TRUE (host.isOpen());
    host.idleFor (300);
    const auto opened = host.windowSize();
    EXPECT_EQ (opened, juce::Rectangle<int> (960, 640));
    ASSERT_FALSE (host.requests.empty());
    EXPECT_EQ (host.requests.back(), juce::Point<int> (960, 640));

    const auto corner = juce::Point<int> (opened.getWidth() - 4, opened.getHeight() - 4);
    host.requests.clear();
    host.drag (corner, corner + juce::Point<int> (240, 160));
    // An instrumented build may take a while over the events.
    EXPECT_TRUE (host.idleUntil ([&]
                                 { return ! host.requests.empty() && host.requests.back() == juce::Point<int> (1200, 800); },
                                 5000))
        << "the host heard of " << (host.requests.empty() ? juce::String ("no size") : host.requests.back().toString());
    EXPECT_EQ (host.windowSize(), juce::Rectangle<int> (1200, 800));
}
} // namespace velor::hosting
