#include "host/Lv2TestHost.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <optional>

namespace juce
{
void PrintTo (const Rectangle<int>& bounds, std::ostream* out) { *out << bounds.toString(); }
void PrintTo (const Point<int>& point, std::ostream* out) { *out << point.toString(); }
} // namespace juce

namespace velor::hosting
{
namespace
{
using Size = juce::Point<int>;

/** Opens the bundle's UI in an X window of the test's own, as an LV2 host embeds it, and keeps every
    size the UI asks of the host through the resize feature.

    With the feature the host does what suil's GTK 2 wrapper does for Ardour: a requested size becomes
    the least size of the host's window, which grows to it but never shrinks by itself, and after each
    request the host reads the UI window's size hints once, sizes the UI's window to the window's area
    within them (the hints stay in force until read again) and centres it there. Without the feature
    the host's window is large and never changes. */
class Lv2UiHost
{
public:
    Lv2UiHost (const juce::File& bundle, bool offersResize)
        : plugin (bundle)
    {
        display = XOpenDisplay (nullptr);
        if (display == nullptr || ! plugin.isLoaded())
            return;

        area = offersResize ? Size (1, 1) : Size (2000, 1400);
        parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, (unsigned int) area.x, (unsigned int) area.y, 0, 0, 0);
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
        const LV2_Feature* withResize[] { &plugin.mapFeature, &instanceAccess, &parentFeature, &resizeFeature, &idleFeature, nullptr };
        const LV2_Feature* withoutResize[] { &plugin.mapFeature, &instanceAccess, &parentFeature, &idleFeature, nullptr };
        handle = descriptor->instantiate (descriptor, "", plugin.bundlePath.toRawUTF8(), nullptr, nullptr, &widget, offersResize ? withResize : withoutResize);
        if (handle == nullptr || descriptor->extension_data == nullptr)
            return;

        idle = static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface));
        uiResize = static_cast<const LV2UI_Resize*> (descriptor->extension_data (LV2_UI__resize));
        if (offersResize)
        {
            // Before the window is first shown its size is whatever the UI asked for, or the size it opened at.
            readHints();
            if (! baseSize)
                baseSize = windowSize();
            area = {};
            requeue = true;
        }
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

    bool isOpen() const { return handle != nullptr && idle != nullptr && uiResize != nullptr && widget != nullptr; }

    /** Gives the UI its idle calls, in which it handles its window's events, and lays out the host's
        window after each, for a while. */
    void idleFor (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (juce::Time::getMillisecondCounter() < end)
        {
            idle->idle (handle);
            XSync (display, False);
            if (std::exchange (requeue, false))
            {
                const auto wanted = customSize ? *customSize : *baseSize;
                area = { std::max (area.x, wanted.x), std::max (area.y, wanted.y) };
                allocate();
            }
            juce::Thread::sleep (2);
        }
    }

    /** The host's user makes the host's window larger or smaller; it cannot become smaller than the
        size the UI last asked for. */
    void resizeArea (Size size)
    {
        const auto least = customSize ? *customSize : *baseSize;
        area = { std::max (size.x, least.x), std::max (size.y, least.y) };
        allocate();
    }

    /** The host resizes the UI through the UI's own resize interface. */
    void callUiResize (Size size) { uiResize->ui_resize (handle, size.x, size.y); }

    juce::Rectangle<int> windowBounds()
    {
        ::Window root, child;
        int x, y;
        unsigned int width, height, border, depth;
        XGetGeometry (display, uiWindow(), &root, &x, &y, &width, &height, &border, &depth);
        XTranslateCoordinates (display, uiWindow(), parent, 0, 0, &x, &y, &child);
        return { x, y, (int) width, (int) height };
    }

    Size windowSize()
    {
        const auto bounds = windowBounds();
        return { bounds.getWidth(), bounds.getHeight() };
    }

    /** The pointer arriving at `from` in the host's window, a press there, a move to `to` with the
        button held and a release, as the window system delivers them to the UI's window wherever
        the host moves it meanwhile. */
    void drag (Size from, Size to)
    {
        send (MotionNotify, from - Size (2, 2), 0);
        idleFor (20);
        send (MotionNotify, from, 0);
        idleFor (30);
        // The press, the moves and the release arrive together, as from a quick hand. Spread out,
        // the editor's resize-end check, which asks the X server whether a button is held, would
        // hear of no button (the real pointer never pressed one) and end the drag.
        send (ButtonPress, from, 0);
        for (int step = 1; step <= 4; ++step)
            send (MotionNotify, from + (to - from) * step / 4, Button1Mask);
        send (ButtonRelease, to, Button1Mask);
        settle (300);
    }

    /** Idles until the UI has asked for no new size for `quietMilliseconds`: an instrumented
        build takes its time over the events. */
    void settle (juce::uint32 quietMilliseconds)
    {
        auto count = requests.size();
        auto quietSince = juce::Time::getMillisecondCounter();
        const auto end = quietSince + 5000;
        while (juce::Time::getMillisecondCounter() < end && juce::Time::getMillisecondCounter() - quietSince < quietMilliseconds)
        {
            idleFor (20);
            if (requests.size() != count)
            {
                count = requests.size();
                quietSince = juce::Time::getMillisecondCounter();
            }
        }
    }

    /** Drags the UI's corner by `offset`, after a pause as long as a user's between two drags. */
    void dragCorner (Size offset)
    {
        idleFor (400);
        const auto corner = windowBounds().getBottomRight() - Size (4, 4);
        drag (corner, corner + offset);
    }

    std::vector<Size> requests;
    Size area;

private:
    ::Window uiWindow() const { return (::Window) reinterpret_cast<uintptr_t> (widget); }

    void readHints()
    {
        XSizeHints hints {};
        long supplied = 0;
        XGetWMNormalHints (display, uiWindow(), &hints, &supplied);
        if ((hints.flags & PMaxSize) != 0)
            maxSize = Size (hints.max_width, hints.max_height);
        if ((hints.flags & PMinSize) != 0)
            minSize = Size (hints.min_width, hints.min_height);
        if ((hints.flags & PBaseSize) != 0)
            baseSize = Size (hints.base_width, hints.base_height);
        hintsStale = false;
    }

    void allocate()
    {
        XResizeWindow (display, parent, (unsigned int) area.x, (unsigned int) area.y);
        if (hintsStale)
            readHints();
        auto size = area;
        if (maxSize)
            size = { std::min (size.x, maxSize->x), std::min (size.y, maxSize->y) };
        if (minSize)
            size = { std::max (size.x, minSize->x), std::max (size.y, minSize->y) };
        XResizeWindow (display, uiWindow(), (unsigned int) size.x, (unsigned int) size.y);
        const auto actual = windowSize();
        XMoveWindow (display, uiWindow(), (area.x - actual.x) / 2, (area.y - actual.y) / 2);
        XSync (display, False);
    }

    void send (int type, Size position, unsigned int state)
    {
        const auto local = position - windowBounds().getPosition();
        XEvent event {};
        event.xbutton.type = type;
        event.xbutton.display = display;
        event.xbutton.window = uiWindow();
        event.xbutton.root = DefaultRootWindow (display);
        event.xbutton.x = local.x;
        event.xbutton.y = local.y;
        event.xbutton.x_root = position.x;
        event.xbutton.y_root = position.y;
        event.xbutton.state = state;
        event.xbutton.time = (Time) juce::Time::getMillisecondCounter();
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
        auto& host = *static_cast<Lv2UiHost*> (handle);
        host.requests.push_back ({ width, height });
        if (width > 0 && height > 0)
            host.customSize = Size (width, height);
        host.hintsStale = host.requeue = true;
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
    const LV2UI_Resize* uiResize = nullptr;
    std::optional<Size> customSize, baseSize, maxSize, minSize;
    bool hintsStale = true, requeue = false;

    JUCE_DECLARE_NON_COPYABLE (Lv2UiHost)
};

bool hasEditorAspect (juce::Rectangle<int> bounds)
{
    return bounds.getHeight() > 0 && std::abs ((double) bounds.getWidth() / bounds.getHeight() / 1.5 - 1.0) < 0.004;
}
} // namespace

TEST (Lv2Ui, TheCornerAsksTheHostForLargerAndSmallerSizesAndTheWindowKeepsThem)
{
    Lv2UiHost host (juce::File { VELOR_LV2_BUNDLE }, true);
    ASSERT_TRUE (host.isOpen());
    host.idleFor (300);
    EXPECT_EQ (host.windowBounds(), juce::Rectangle<int> (960, 640));
    ASSERT_FALSE (host.requests.empty());
    EXPECT_EQ (host.requests.back(), Size (960, 640));

    host.requests.clear();
    host.dragCorner ({ 240, 160 });
    ASSERT_FALSE (host.requests.empty()) << "the host never heard of the new size";
    EXPECT_EQ (host.requests.back(), Size (1200, 800));
    EXPECT_EQ (host.windowBounds(), juce::Rectangle<int> (1200, 800));

    // The host's window stays as large as it was; the smaller UI sits in its middle.
    host.requests.clear();
    host.dragCorner ({ -180, -120 });
    ASSERT_FALSE (host.requests.empty());
    EXPECT_EQ (host.requests.back(), Size (1020, 680));
    EXPECT_EQ (host.area, Size (1200, 800));
    EXPECT_EQ (host.windowBounds(), juce::Rectangle<int> (90, 60, 1020, 680));
}

TEST (Lv2Ui, TheEditorFollowsWhateverSizeTheHostGivesItKeepingItsAspectRatio)
{
    struct Case
    {
        const char* what;
        bool throughTheUi;
        Size size;
    };
    const Case cases[] = {
        { "the host's window at the editor's aspect", false, { 1080, 720 } },
        { "the host's window made wider", false, { 1100, 640 } },
        { "the host's window made taller", false, { 960, 760 } },
        { "the UI's resize interface", true, { 1080, 720 } },
        { "the UI's resize interface, wider", true, { 1100, 640 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Lv2UiHost host (juce::File { VELOR_LV2_BUNDLE }, true);
        ASSERT_TRUE (host.isOpen());
        host.idleFor (300);
        // The UI's size hints then ask for less than the host's window, as after a smaller size from the menu.
        host.dragCorner ({ -60, -40 });
        ASSERT_EQ (host.windowSize(), Size (900, 600));

        if (c.throughTheUi)
            host.callUiResize (c.size);
        else
            host.resizeArea (c.size);
        host.idleFor (800);

        const auto bounds = host.windowBounds();
        EXPECT_TRUE (hasEditorAspect (bounds)) << bounds.toString();
        EXPECT_TRUE (bounds.getWidth() == c.size.x || bounds.getHeight() == c.size.y) << bounds.toString();
        if (! c.throughTheUi)
        {
            EXPECT_TRUE (juce::Rectangle<int> (host.area.x, host.area.y).contains (bounds)) << bounds.toString();
        }
    }
}

TEST (Lv2Ui, WithoutTheResizeFeatureTheWindowStillKeepsTheEditorsSize)
{
    Lv2UiHost host (juce::File { VELOR_LV2_BUNDLE }, false);
    ASSERT_TRUE (host.isOpen());
    host.idleFor (300);
    ASSERT_EQ (host.windowSize(), Size (960, 640));

    host.dragCorner ({ 240, 160 });
    EXPECT_EQ (host.windowBounds(), juce::Rectangle<int> (1200, 800));
    host.dragCorner ({ -180, -120 });
    EXPECT_EQ (host.windowBounds(), juce::Rectangle<int> (1020, 680));
}
} // namespace velor::hosting
