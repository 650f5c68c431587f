#include "editor/WindowPresence.h"

#if JUCE_LINUX || JUCE_BSD
 #include <X11/Xlib.h>
#elif JUCE_WINDOWS
 #include <windows.h>
#endif

namespace velmor
{

#if JUCE_LINUX || JUCE_BSD
namespace
{
    // Our window lives inside the host's, which the host may destroy before it tells us: a
    // request about it can then fail, and many hosts' X error handlers end the process. While
    // we ask, errors of our own connection are dropped; other connections' go where they went.
    Display* askingDisplay = nullptr;
    XErrorHandler hostHandler = nullptr;

    int dropOurErrors (Display* display, XErrorEvent* error)
    {
        if (display == askingDisplay || hostHandler == nullptr)
            return 0;
        return hostHandler (display, error);
    }

    /** The window's map state, or nothing when it could not be read. */
    std::optional<int> mapStateOf (Display* display, Window window)
    {
        askingDisplay = display;
        hostHandler = XSetErrorHandler (dropOurErrors);

        XWindowAttributes attributes {};
        const auto ok = XGetWindowAttributes (display, window, &attributes) != 0;
        XSync (display, False);

        XSetErrorHandler (hostHandler);
        hostHandler = nullptr;
        askingDisplay = nullptr;

        return ok ? std::optional<int> (attributes.map_state) : std::nullopt;
    }
}

WindowPresence::WindowPresence() = default;

WindowPresence::~WindowPresence()
{
    if (display != nullptr)
        XCloseDisplay (static_cast<Display*> (display));
}

bool WindowPresence::isOnScreen (juce::Component& component)
{
    auto* peer = component.getPeer();
    if (peer == nullptr || ! component.isShowing())
        return false;

    if (! std::exchange (displayTried, true))
        display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return true; // cannot tell: keep the page going

    const auto state = mapStateOf (static_cast<Display*> (display), (Window) (juce::pointer_sized_uint) peer->getNativeHandle());
    return ! state.has_value() || *state == IsViewable;
}

#else

WindowPresence::WindowPresence() = default;
WindowPresence::~WindowPresence() = default;

bool WindowPresence::isOnScreen (juce::Component& component)
{
    auto* peer = component.getPeer();
    if (peer == nullptr || ! component.isShowing())
        return false;

 #if JUCE_WINDOWS
    // False when the window or any window around it is hidden.
    return IsWindowVisible (static_cast<HWND> (peer->getNativeHandle())) != FALSE;
 #else
    return true;
 #endif
}

#endif

} // namespace velmor
