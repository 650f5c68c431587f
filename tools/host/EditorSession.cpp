/*
 * Gives the editor host what it needs to act as a DAW: a desktop window holding the plug-in's
 * editor, scripts run on its page through an entry point looked up in the plug-in's library, the
 * browser processes found below a pid by walking /proc, an audio thread feeding noise, CPU read
 * from /proc stat ticks, and X11 pointer input and screen grabs. Every wait runs the JUCE dispatch
 * loop through pumpMessages, so these calls belong on the message thread. An EditorSession must
 * exist before its page can be asked anything, and evaluate answers only while both the entry
 * point and the editor are there.
 */
#include "host/EditorSession.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <map>

namespace velmor::host
{

// Waiting by running the dispatch loop, not by sleeping, keeps the editor's and page's callbacks
// coming during every pause.
void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

namespace
{
    /** The path the plug-in's shared library was loaded from: the loaded object whose file sits
        in the bundle's binary folder. */
    juce::String loadedPluginLibrary (juce::AudioPluginInstance& plugin)
    {
        // Carries the expected file name into the C callback and the match back out; a bundle
        // "Foo.vst3" makes the name "Foo.so".
        struct Search
        {
            juce::String bundleName, found;
        } search { juce::File (plugin.getPluginDescription().fileOrIdentifier).getFileNameWithoutExtension() + ".so", {} };
        // Returning 0 keeps the walk going over every loaded object, so with several matches the
        // last one wins, and with none the result is empty.
        dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void* data)
                         {
            auto& s = *static_cast<Search*> (data);
            // The leading "/" keeps a library such as "BarFoo.so" from matching "Foo.so".
            if (info->dlpi_name != nullptr && juce::String (info->dlpi_name).endsWith ("/" + s.bundleName))
                s.found = info->dlpi_name;
            return 0; },
                         &search);
        return search.found;
    }
}

EditorSession::EditorSession (juce::AudioPluginInstance& pluginToShow)
    : plugin (pluginToShow)
{
    // The library is loaded already; look the entry point up without holding it loaded.
    if (auto* handle = dlopen (loadedPluginLibrary (plugin).toRawUTF8(), RTLD_NOW | RTLD_NOLOAD))
    {
        // A null result leaves the session unable to run scripts; evaluate then returns nothing.
        // dlclose only undoes the reference that RTLD_NOLOAD took, because RTLD_NOLOAD never loads
        // a new copy.
        evaluateOnPage = reinterpret_cast<Evaluate> (dlsym (handle, "velmorEvaluateOnPage"));
        dlclose (handle);
    }

    // A plug-in may give no editor; the session then has no window, empty screen bounds and no
    // script answers.
    editor.reset (plugin.createEditor());
    if (editor == nullptr)
        return;

    editor->setOpaque (true);
    // A desktop window at the screen's origin, so the page's pixels, pointer events and screen
    // grabs share one set of coordinates.
    editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    editor->setTopLeftPosition (0, 0);
    editor->setVisible (true);
    // A short pump lets the window be mapped before the caller looks at it.
    pumpMessages (50);
}

EditorSession::~EditorSession()
{
    // Going through close gives the same teardown order whether or not the caller closed first;
    // close does nothing the second time.
    close();
}

void EditorSession::close()
{
    if (editor == nullptr)
        return;

    // As a VST3 host must: the view is told it is removed (the window's destructor does that)
    // while its parent window still exists, and only then does the window go.
    editor->setVisible (false);
    editor.reset();
    // Lets the messages queued by the teardown run before the caller goes on.
    pumpMessages (20);
}

juce::Rectangle<int> EditorSession::getScreenBounds() const
{
    return editor != nullptr ? editor->getScreenBounds() : juce::Rectangle<int>();
}

// Returns nothing when there is no entry point or editor, when the entry point refuses the script,
// or when no answer comes within the timeout.
std::optional<juce::String> EditorSession::evaluate (const juce::String& script, int timeoutMs)
{
    if (evaluateOnPage == nullptr || editor == nullptr)
        return std::nullopt;

    // Shared with the callback, which may arrive after we stopped waiting.
    auto answer = std::make_shared<std::optional<juce::String>>();
    // A heap copy of the shared pointer travels as the C context; the callback owns and frees it,
    // so the answer outlives whichever side finishes last.
    auto* context = new std::shared_ptr<std::optional<juce::String>> (answer);

    const auto done = [] (void* ctx, const char* result)
    {
        // Taking ownership here frees the heap copy once the answer is written.
        std::unique_ptr<std::shared_ptr<std::optional<juce::String>>> owned (static_cast<std::shared_ptr<std::optional<juce::String>>*> (ctx));
        **owned = juce::String::fromUTF8 (result);
    };

    // A 0 return is taken to mean the callback will never run, so the context is freed here
    // instead.
    if (evaluateOnPage (script.toRawUTF8(), done, context) == 0)
    {
        delete context;
        return std::nullopt;
    }

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    // On timeout the empty answer is returned; a later callback still writes into the shared
    // answer, which nobody reads any more.
    while (! answer->has_value() && juce::Time::getMillisecondCounter() < deadline)
        pumpMessages (5);

    return *answer;
}

std::optional<juce::Point<int>> EditorSession::screenCentreOf (const juce::String& selector)
{
    // JSON quoting keeps quotes inside the selector from breaking the script; the page answers [x,
    // y] of the element's centre, or null when nothing matches.
    const auto answer = evaluate ("(() => { const e = document.querySelector(" + juce::JSON::toString (selector) + ");"
                                                                                                                   " if (!e) return null; const r = e.getBoundingClientRect();"
                                                                                                                   " return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)]; })()");
    // A null, missing or unparseable answer is no two-element array and gives nothing.
    const auto point = answer.has_value() ? juce::JSON::fromString (*answer) : juce::var();
    if (! point.isArray() || point.size() != 2)
        return std::nullopt;

    // The page is laid out in the editor's own pixels.
    return getScreenBounds().getPosition() + juce::Point<int> ((int) point[0], (int) point[1]);
}

// Each evaluation gets only the time still left; with 20000 ms and a first answer after 12000 ms
// the next may take up to 8000 ms. The "!!(...)" turns any value into a boolean, so the answer
// text is exactly "true" or "false".
bool EditorSession::waitFor (const juce::String& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (juce::Time::getMillisecondCounter() < deadline)
    {
        const auto remaining = (int) (deadline - juce::Time::getMillisecondCounter());
        if (evaluate ("!!(" + condition + ")", juce::jmax (1, remaining)) == juce::String ("true"))
            return true;
        pumpMessages (20);
    }
    return false;
}

bool EditorSession::waitForPageOnShow (int timeoutMs)
{
    if (! waitFor ("typeof VelmorParams !== 'undefined' && document.readyState === 'complete'", timeoutMs))
        return false;
    // Extra time after ready before callers act on the page.
    pumpMessages (300);
    return true;
}

//==============================================================================
juce::String commandLineOf (int pid);

namespace
{
    struct ProcessInfo
    {
        int parent = 0;
        char state = '?';
        juce::String commandLine;
    };

    // A snapshot of /proc; entries whose names are not numbers ("self") give 0 and are skipped,
    // and a process gone before its stat is read leaves an empty string and is skipped too.
    std::map<int, ProcessInfo> allProcesses()
    {
        std::map<int, ProcessInfo> processes;
        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
        {
            const auto pid = entry.getFile().getFileName().getIntValue();
            if (pid <= 0)
                continue;

            // /proc/<pid>/stat: "pid (name) state ppid ..."; the name may hold spaces and brackets.
            const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
            // Splitting at the last ")" handles names holding brackets: "42 (a) b) S 1 ..." leaves
            // "S 1 ...", giving state 'S' and parent 1.
            const auto afterName = stat.fromLastOccurrenceOf (")", false, false).trim();
            if (afterName.isEmpty())
                continue;

            ProcessInfo info;
            info.state = (char) afterName[0];
            info.parent = afterName.substring (1).trim().upToFirstOccurrenceOf (" ", false, false).getIntValue();
            info.commandLine = commandLineOf (pid);
            processes[pid] = info;
        }
        return processes;
    }
}

// Turns the NUL-separated arguments into one line, so "app\0--flag\0" reads "app --flag"; a
// process that is gone gives an empty string.
juce::String commandLineOf (int pid)
{
    juce::MemoryBlock cmd;
    juce::File ("/proc/" + juce::String (pid) + "/cmdline").loadFileAsData (cmd);
    // The arguments are separated by NULs.
    for (size_t i = 0; i < cmd.getSize(); ++i)
        if (cmd[i] == 0)
            cmd[i] = ' ';
    return cmd.toString().trim();
}

// The frontier is taken from the back, which does not change the set found; the root itself is
// never counted.
std::vector<int> browserProcesses (int rootPid)
{
    const auto processes = allProcesses();
    std::vector<int> found;

    // Breadth-first below the root; the helper and everything it started count.
    std::vector<std::pair<int, bool>> frontier { { rootPid, false } };
    while (! frontier.empty())
    {
        const auto [pid, insideBrowser] = frontier.back();
        frontier.pop_back();

        for (const auto& [child, info] : processes)
        {
            if (info.parent != pid)
                continue;

            // Once a process is a browser helper, everything below it counts as well, even without
            // the flag on its own command line.
            const auto isBrowser = insideBrowser || info.commandLine.contains ("--juce-gtkwebkitfork-child");
            if (isBrowser)
                found.push_back (child);
            frontier.emplace_back (child, isBrowser);
        }
    }
    return found;
}

// A process without a /proc entry, or in zombie (Z) or dead (X) state, counts as gone.
bool processIsAlive (int pid)
{
    const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
    if (stat.isEmpty())
        return false;
    const auto state = stat.fromLastOccurrenceOf (")", false, false).trim();
    return state.isNotEmpty() && state[0] != 'Z' && state[0] != 'X';
}

//==============================================================================
AudioThread::AudioThread (juce::AudioPluginInstance& pluginToRun, int samplesPerBlock)
    : juce::Thread ("host audio"), plugin (pluginToRun), blockSize (samplesPerBlock)
{
    // Audio starts as soon as the object exists; the destructor gives the thread up to 5 s to
    // stop.
    startThread (juce::Thread::Priority::high);
}

AudioThread::~AudioThread()
{
    stopThread (5000);
}

void AudioThread::run()
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (1);
    // 512 samples at 48000 Hz give 1000 * 512 / 48000 = 10.67, so 10 ms between blocks; the jmax
    // guards keep the division and the wait positive before a rate is set.
    const auto blockMs = juce::jmax (1, (int) (1000.0 * blockSize / juce::jmax (1.0, plugin.getSampleRate())));

    while (! threadShouldExit())
    {
        // Seed 1 gives the same noise every run, in [-0.1, 0.1) on both channels.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, random.nextFloat() * 0.2f - 0.1f);

        plugin.processBlock (buffer, midi);
        ++blocks;
        wait (blockMs);
    }
}

//==============================================================================
namespace
{
    /** CPU ticks used so far by each thread of this process. */
    std::map<int, long long> threadTicks()
    {
        // Ticks per thread id: utime plus stime, which are fields 14 and 15 of stat, counted from
        // after the name.
        std::map<int, long long> ticks;
        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*", juce::File::findDirectories))
        {
            const auto fields = juce::StringArray::fromTokens (entry.getFile().getChildFile ("stat").loadFileAsString().fromLastOccurrenceOf (")", false, false), true);
            // After the name: state(0) ppid(1) ... utime(11) stime(12).
            if (fields.size() > 13)
                ticks[entry.getFile().getFileName().getIntValue()] = fields[11].getLargeIntValue() + fields[12].getLargeIntValue();
        }
        return ticks;
    }
}

// The busiest thread's share of one core over the period: 150 ticks at 100 per second over 2 s
// give 1.5 / 2 = 0.75. A thread born during the period counts from zero; one that ended is left
// out.
double busiestThreadLoad (int milliseconds)
{
    const auto before = threadTicks();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    pumpMessages (milliseconds);
    const auto elapsedSeconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    const auto after = threadTicks();

    double busiest = 0.0;
    for (const auto& [tid, ticks] : after)
    {
        const auto it = before.find (tid);
        const auto used = (double) (ticks - (it != before.end() ? it->second : 0)) / (double) sysconf (_SC_CLK_TCK);
        busiest = std::max (busiest, used / elapsedSeconds);
    }
    return busiest;
}

//==============================================================================
bool setWindowMapped (juce::Component& window, bool mapped)
{
    // A component without a peer gives false. A display connection of its own sends the request
    // apart from JUCE's.
    auto* peer = window.getPeer();
    auto* display = peer != nullptr ? XOpenDisplay (nullptr) : nullptr;
    if (display == nullptr)
        return false;

    const auto id = (Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    if (mapped)
        XMapWindow (display, id);
    else
        XUnmapWindow (display, id);
    // XSync makes the server carry out the change before the connection closes.
    XSync (display, False);
    XCloseDisplay (display);
    pumpMessages (20);
    return true;
}

// Presses button 1 at from, moves in 20 equal integer steps and releases at to; from (100, 200) to
// (100, 80) puts step 10 at (100, 140). Equal points give a click. Without XTest it returns false
// and does nothing.
bool dragPointer (juce::Point<int> from, juce::Point<int> to)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    const auto ok = XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor);
    if (ok)
    {
        const auto step = [display] (juce::Point<int> p)
        {
            XTestFakeMotionEvent (display, -1, p.x, p.y, CurrentTime);
            XFlush (display);
            pumpMessages (15);
        };

        step (from);
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XFlush (display);
        pumpMessages (30);

        for (int i = 1; i <= 20; ++i)
            step (from + (to - from) * i / 20);

        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XFlush (display);
        pumpMessages (50);
    }

    XCloseDisplay (display);
    return ok;
}

// Button numbers are X's own, 1 being the left button.
bool clickPointer (juce::Point<int> at, int button)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    const auto ok = XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor);
    if (ok)
    {
        XTestFakeMotionEvent (display, -1, at.x, at.y, CurrentTime);
        XFlush (display);
        pumpMessages (30);
        XTestFakeButtonEvent (display, (unsigned) button, True, CurrentTime);
        XFlush (display);
        pumpMessages (30);
        XTestFakeButtonEvent (display, (unsigned) button, False, CurrentTime);
        XFlush (display);
        pumpMessages (50);
    }

    XCloseDisplay (display);
    return ok;
}

// Reads the root window, so whatever covers the editor is captured too; an area that is off the
// screen makes XGetImage fail and gives an invalid image. The shifts take each colour as 8 bits at
// bits 16, 8 and 0.
juce::Image grabScreenArea (juce::Rectangle<int> area)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return {};

    auto* shot = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                            (unsigned) area.getWidth(), (unsigned) area.getHeight(), AllPlanes, ZPixmap);
    juce::Image image;

    if (shot != nullptr)
    {
        image = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto pixel = XGetPixel (shot, x, y);
                image.setPixelAt (x, y, juce::Colour ((juce::uint8) ((pixel & shot->red_mask) >> 16), (juce::uint8) ((pixel & shot->green_mask) >> 8), (juce::uint8) (pixel & shot->blue_mask)));
            }
        XDestroyImage (shot);
    }

    XCloseDisplay (display);
    return image;
}

bool saveScreenArea (juce::Rectangle<int> area, const juce::File& png)
{
    const auto image = grabScreenArea (area);
    if (! image.isValid())
        return false;

    // FileOutputStream appends to an existing file, so an old image would otherwise stay in front
    // of the new one.
    png.deleteFile();
    juce::FileOutputStream out (png);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

// Works on /proc/<pid> or a task directory; seconds is the user plus system time since the start,
// so callers take the difference of two readings. A missing stat leaves the name empty and seconds
// at its default.
CpuUse cpuUseOf (const juce::File& procEntry)
{
    const auto stat = procEntry.getChildFile ("stat").loadFileAsString();
    // After the name: state(0) ppid(1) ... utime(11) stime(12).
    const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), true);
    CpuUse use;
    use.name = stat.fromFirstOccurrenceOf ("(", false, false).upToLastOccurrenceOf (")", false, false);
    if (fields.size() > 13)
        use.seconds = (double) (fields[11].getLargeIntValue() + fields[12].getLargeIntValue()) / (double) sysconf (_SC_CLK_TCK);
    return use;
}

} // namespace velmor::host
