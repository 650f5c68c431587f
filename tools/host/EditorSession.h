#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <optional>
#include <vector>

namespace velmor::host
{

/** Runs this process's message loop for a while (the plug-in's events, timers and page traffic
    all arrive through it). */
void pumpMessages (int milliseconds);

/** The plug-in's editor open on screen in a window of this process, as a DAW shows it, with its
    page reachable through the entry point of the plug-in's test build (the bundle a user installs
    has none). */
class EditorSession
{
public:
    explicit EditorSession (juce::AudioPluginInstance& plugin);
    ~EditorSession();

    /** Closes the window and deletes the editor, as a host does when the user closes it. */
    void close();

    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }

    /** Whether scripts can run on the page: the loaded bundle is a test build. */
    bool canRunScripts() const noexcept { return evaluateOnPage != nullptr; }
    juce::Rectangle<int> getScreenBounds() const;

    /** Runs a script on the page and waits for its result, as JSON text ("error: ..." when it
        threw); nothing when there is no page or no answer in time. */
    std::optional<juce::String> evaluate (const juce::String& script, int timeoutMs = 5000);

    /** Where on screen the centre of the page's first element matching a CSS selector is. */
    std::optional<juce::Point<int>> screenCentreOf (const juce::String& selector);

    /** Waits until a script expression is true on the page. */
    bool waitFor (const juce::String& condition, int timeoutMs = 15000);

    /** Waits until the page has loaded and built its model, and the editor has put the web view
        on show (a few frames after the page was given its values). */
    bool waitForPageOnShow (int timeoutMs = 20000);

private:
    using Evaluate = int (*) (const char*, void (*) (void*, const char*), void*);

    juce::AudioPluginInstance& plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    Evaluate evaluateOnPage = nullptr;
};

/** The processes the plug-in started for its browser: this process's descendants that run the
    web view helper, and the engine processes below them. */
std::vector<int> browserProcesses (int rootPid);

/** A process's command line, its arguments separated by spaces. */
juce::String commandLineOf (int pid);

/** Whether a process still exists (and is not a zombie). */
bool processIsAlive (int pid);

/** Calls processBlock over and over on its own thread, like a host's audio thread. */
class AudioThread : private juce::Thread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& plugin, int blockSize = 512);
    ~AudioThread() override;

    long long getBlocksProcessed() const noexcept { return blocks.load(); }

private:
    void run() override;

    juce::AudioPluginInstance& plugin;
    int blockSize;
    std::atomic<long long> blocks { 0 };
};

/** The largest share of one core that any single thread of this process used over the period,
    while the message loop keeps running. */
double busiestThreadLoad (int milliseconds);

/** Unmaps or maps a component's window at the X server, as a host's own toolkit hides and shows
    its plug-in window (without telling the plug-in). */
bool setWindowMapped (juce::Component& window, bool mapped);

/** Real pointer input through the X server: press at one point, move in steps, release. */
bool dragPointer (juce::Point<int> from, juce::Point<int> to);

/** A real click through the X server with one button (1 left, 3 right). */
bool clickPointer (juce::Point<int> at, int button);

/** What the X server shows in a screen area; a null image when it cannot be read. */
juce::Image grabScreenArea (juce::Rectangle<int> area);

/** Saves what the X server shows in a screen area as PNG. */
bool saveScreenArea (juce::Rectangle<int> area, const juce::File& png);

/** CPU time (user and system) used so far by a process, or by a thread when given /proc's
    path of it ("/proc/<pid>/task/<tid>"), in seconds; and that entry's command name. */
struct CpuUse
{
    juce::String name;
    double seconds = 0.0;
};
CpuUse cpuUseOf (const juce::File& procEntry);

} // namespace velmor::host
