#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velmor
{

/** Whether the editor's native window can be seen. Many hosts hide a plug-in's window when the
    user closes it (the window and its editor live on) and tell the plug-in nothing; an editor
    that only asked its own component would keep feeding a page that nobody sees. */
class WindowPresence
{
public:
    WindowPresence();
    ~WindowPresence();

    /** False when the component is hidden or its window (or a window around it) is unmapped. */
    bool isOnScreen (juce::Component& component);

private:
#if JUCE_LINUX || JUCE_BSD
    void* display = nullptr; // a connection of our own, opened on first use
    bool displayTried = false;
#endif

    JUCE_DECLARE_NON_COPYABLE (WindowPresence)
};

} // namespace velmor
