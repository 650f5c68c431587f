// Opens the built plug-in's editor in a window, as a DAW does, and either saves a screenshot of
// it or plays through one of the situations a host must survive. The editor tests run it in a
// process of its own, so a host that crashes or hangs there fails a test instead of the suite.
//
//   velmor-editor-host [--plugin PATH] --screenshot editor.png [--script "document.querySelector('#typeChip').click()"]
//   velmor-editor-host [--plugin PATH] --scenario NAME [--report lines.txt]
//       NAME: helper-death, helper-death-unload, unload, host-crash, host-killed, descriptors,
//             web-process-death, hidden, override-after-gesture
//   velmor-editor-host [--plugin PATH] --scenario cost [--seconds 20] [--script JS] [--hidden]
//       the CPU the open editor costs (--hidden: with the host's window hidden)
//
// Without --plugin it loads the test build of the bundle this build made, whose extra entry point
// runs scripts on the page. A bundle without it (an installed one) can be shown, not driven: a
// screenshot without --script then waits a fixed time for the page instead of asking it.

#include "host/EditorSession.h"
#include "host/PluginHost.h"

#include <glib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <unistd.h>

using namespace velmor::host;

namespace
{
juce::File reportFile;
juce::File pluginBundle;

/** One line of the report: on standard output, and appended to the report file when given
        (a file, not a pipe, so a process the host leaves behind cannot hold the reader up). */
void say (const juce::String& line)
{
    std::cout << line << std::endl;
    if (reportFile != juce::File())
        reportFile.appendText (line + "\n");
}

juce::String pidList (const std::vector<int>& pids)
{
    juce::StringArray text;
    for (auto pid : pids)
        text.add (juce::String (pid));
    return text.joinIntoString (" ");
}

/** Opens the editor and waits until its page has built its model and said it is ready. */
bool openPage (EditorSession& session)
{
    return session.getEditor() != nullptr && session.waitForPageOnShow();
}

int screenshot (const juce::File& png, const juce::String& pageScript)
{
    auto loaded = loadPlugin (pluginBundle, 48000.0, 512);
    if (! loaded)
    {
        say ("error: " + loaded.error);
        return 1;
    }

    EditorSession session (*loaded.instance);
    if (! session.canRunScripts() && pageScript.isEmpty() && session.getEditor() != nullptr)
    {
        pumpMessages (6000); // the page loads, is given its values and goes on show
    }
    else if (! openPage (session))
    {
        say (session.canRunScripts() ? "error: the page did not load"
                                     : "error: this bundle runs no scripts on its page (the test build does)");
        return 1;
    }

    pumpMessages (1500); // fonts, first feed, first animation frames
    if (pageScript.isNotEmpty())
    {
        say ("script: " + session.evaluate (pageScript).value_or ("no answer"));
        pumpMessages (800);
    }
    if (! saveScreenArea (session.getScreenBounds(), png))
    {
        say ("error: could not save " + png.getFullPathName());
        return 1;
    }

    say ("saved " + png.getFullPathName());
    return 0;
}

/** The targets of a process's open descriptors from 3 up ("socket:[123]", "pipe:[45]", paths). */
juce::StringArray descriptorTargets (int pid)
{
    juce::StringArray targets;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator ("/proc/" + std::to_string (pid) + "/fd", error))
        if (std::atoi (entry.path().filename().c_str()) > 2)
            if (const auto target = std::filesystem::read_symlink (entry.path(), error); ! error)
                targets.add (juce::String (target.string()));
    return targets;
}

/** Opens what a DAW typically holds when it loads a plug-in (a UDP control port, pipes, a
        session file), none of it close-on-exec, and returns their descriptor targets. */
juce::StringArray openHostResources (const juce::File& scratch)
{
    const auto before = descriptorTargets (getpid());

    const int udp = socket (AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    bind (udp, reinterpret_cast<sockaddr*> (&address), sizeof (address));
    int pipeEnds[2];
    [[maybe_unused]] const auto piped = pipe (pipeEnds);
    scratch.replaceWithText ("session");
    [[maybe_unused]] const auto file = open (scratch.getFullPathName().toRawUTF8(), O_RDONLY);

    juce::StringArray opened;
    for (const auto& target : descriptorTargets (getpid()))
        if (! before.contains (target))
            opened.add (target);
    return opened;
}

/** The real pointer clicks into the middle of the editor, where the page was. */
bool clickIntoEditor (EditorSession& session)
{
    const auto centre = session.getScreenBounds().getCentre();
    return dragPointer (centre, centre);
}

/** The CPU the open editor costs while quiet noise plays: the host's UI thread, its other
        threads apart from the audio thread, and every browser process, over a period. */
int cost (int seconds, const juce::String& pageScript, bool hidden)
{
    auto loaded = loadPlugin (pluginBundle, 48000.0, 512);
    if (! loaded)
    {
        say ("error: " + loaded.error);
        return 1;
    }

    AudioThread audio (*loaded.instance);
    EditorSession session (*loaded.instance);
    if (! openPage (session))
    {
        say ("error: the page did not load");
        return 1;
    }

    pumpMessages (3000); // start-up work, fonts, the first feed
    if (hidden)
    {
        // The host hides its plug-in window (and keeps the editor).
        setWindowMapped (*session.getEditor(), false);
        pumpMessages (1000);
    }
    if (pageScript.isNotEmpty())
    {
        say ("script: " + session.evaluate (pageScript).value_or ("no answer"));
        pumpMessages (1000);
    }

    std::vector<std::pair<juce::String, juce::File>> entries;
    const auto self = juce::File ("/proc/self/task");
    for (const auto& task : juce::RangedDirectoryIterator (self, false, "*", juce::File::findDirectories))
    {
        const auto use = cpuUseOf (task.getFile());
        if (use.name == "host audio")
            continue;
        const auto isUi = task.getFile().getFileName().getIntValue() == getpid();
        entries.emplace_back (isUi ? "host-ui" : "host-thread", task.getFile());
    }
    for (auto pid : browserProcesses (getpid()))
        entries.emplace_back ("browser", juce::File ("/proc/" + juce::String (pid)));

    const auto frames = [&]
    { return session.evaluate ("window.SweepScope ? SweepScope.frames : -1").value_or ("-1").getIntValue(); };
    std::vector<double> before;
    for (const auto& e : entries)
        before.push_back (cpuUseOf (e.second).seconds);
    const auto framesBefore = frames();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    pumpMessages (seconds * 1000);
    const auto elapsed = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    const auto framesAfter = frames();

    double total = 0.0, otherHostThreads = 0.0;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto use = cpuUseOf (entries[i].second);
        const auto percent = 100.0 * (use.seconds - before[i]) / elapsed;
        total += percent;
        if (entries[i].first == "host-thread")
            otherHostThreads += percent;
        else
            say ("cpu " + entries[i].first + " " + use.name + ": " + juce::String (percent, 2) + " %");
    }
    say ("cpu host-other-threads: " + juce::String (otherHostThreads, 2) + " %");
    say ("cpu total: " + juce::String (total, 2) + " %");
    say ("scope-fps: " + juce::String ((framesAfter - framesBefore) / elapsed, 1));
    say ("done");
    return 0;
}

int scenario (const juce::String& name)
{
    const juce::TemporaryFile scratch (".session");
    const auto hostResources = name == "descriptors" ? openHostResources (scratch.getFile()) : juce::StringArray();

    auto loaded = loadPlugin (pluginBundle, 48000.0, 512);
    if (! loaded)
    {
        say ("error: " + loaded.error);
        return 1;
    }

    say ("plugin: " + pluginBundle.getFullPathName());
    auto audio = std::make_unique<AudioThread> (*loaded.instance);
    auto session = std::make_unique<EditorSession> (*loaded.instance);
    if (! openPage (*session))
    {
        say ("error: the page did not load");
        return 1;
    }

    const auto helpers = browserProcesses (getpid());
    say ("helpers: " + pidList (helpers));

    const auto killHelper = [&]
    {
        // The web view's own helper: the direct child that runs it.
        for (auto pid : helpers)
            if (commandLineOf (pid).contains ("--juce-gtkwebkitfork-child"))
                kill (pid, SIGKILL);
    };

    const auto pageValue = [&] (const juce::String& id)
    {
        return session->evaluate ("VelmorParams.values[" + juce::JSON::toString (id) + "]").value_or ("none");
    };

    // Through the plug-in's own text conversions: a host knows parameters only as 0..1.
    const auto hostValue = [&] (const juce::String& id)
    {
        auto* parameter = findParameter (*loaded.instance, id);
        return parameter != nullptr ? juce::String (parameter->getText (parameter->getValue(), 64).getDoubleValue(), 2) : juce::String ("none");
    };

    const auto setHostValue = [&] (const juce::String& id, float plain)
    {
        if (auto* parameter = findParameter (*loaded.instance, id))
            parameter->setValueNotifyingHost (parameter->getValueForText (juce::String (plain)));
    };

    if (name == "helper-death" || name == "helper-death-unload")
    {
        killHelper();
        pumpMessages (1000); // the feed keeps writing to the dead helper
        const auto before = audio->getBlocksProcessed();
        say ("load: " + juce::String (busiestThreadLoad (2000), 3));
        say ("blocks: " + juce::String (audio->getBlocksProcessed() - before));

        // A musician clicks into the blank editor: focus moves to where the page was.
        say (juce::String ("clicked: ") + (clickIntoEditor (*session) ? "yes" : "no"));
        pumpMessages (500);

        if (name == "helper-death")
        {
            session->close();
            say ("closed");
            pumpMessages (500);
            say ("load-after-close: " + juce::String (busiestThreadLoad (1000), 3));
        }
        else
        {
            // The plug-in is removed from the track with its editor open.
            session.reset();
            audio.reset();
            loaded.instance.reset();
            say ("deleted");
            pumpMessages (500);
        }
    }
    else if (name == "unload")
    {
        // A real pointer drag on a knob, then the instance goes as when a project closes.
        const auto knob = session->screenCentreOf ("[data-param=range]");
        say (juce::String ("drag: ") + (knob.has_value() && dragPointer (*knob, knob->translated (0, -120)) ? "yes" : "no"));
        pumpMessages (300);
        session.reset();
        audio.reset();
        loaded.instance.reset();
        say ("deleted");
        say (juce::String ("webkit-mapped: ") + (juce::File ("/proc/self/maps").loadFileAsString().contains ("libwebkit2gtk") ? "yes" : "no"));
        // Many Linux hosts run a GLib main loop beside their own; anything the browser's
        // libraries left in it runs now.
        for (int i = 0; i < 250; ++i)
        {
            while (g_main_context_iteration (nullptr, FALSE))
            {
            }
            pumpMessages (20);
        }
        say ("still-alive");
    }
    else if (name == "host-crash")
    {
        // A host that dies without any clean-up.
        say ("crashing");
        std::_Exit (3);
    }
    else if (name == "host-killed")
    {
        say ("killing");
        kill (getpid(), SIGKILL);
    }
    else if (name == "descriptors")
    {
        say ("host-resources: " + hostResources.joinIntoString (" "));
        juce::StringArray inherited;
        for (auto pid : helpers)
            for (const auto& target : descriptorTargets (pid))
                if (hostResources.contains (target))
                    inherited.add (juce::String (pid) + ":" + target);
        say ("inherited: " + inherited.joinIntoString (" "));
    }
    else if (name == "web-process-death")
    {
        // The page's content process dies (a crash, the out-of-memory killer).
        for (auto pid : helpers)
            if (juce::File ("/proc/" + juce::String (pid) + "/comm").loadFileAsString().trim() == "WebKitWebProcess")
                kill (pid, SIGKILL);
        pumpMessages (500);
        setHostValue ("resonance", 7.0f);
        say (juce::String ("page-back: ") + (session->waitFor ("typeof VelmorParams !== 'undefined' && document.readyState === 'complete' && VelmorParams.values.resonance === 7", 20000) ? "yes" : "no"));
    }
    else if (name == "hidden")
    {
        // The host hides its plug-in window instead of closing it.
        setWindowMapped (*session->getEditor(), false);
        pumpMessages (600);
        say ("shown-while-hidden: " + session->evaluate ("VelmorParams.editorShown").value_or ("none"));
        say ("animations-while-hidden: " + session->evaluate ("document.getAnimations().filter(a => a instanceof CSSAnimation && a.playState === 'running').length").value_or ("none"));
        setHostValue ("depth", 3.5f);
        pumpMessages (600);
        say ("depth-while-hidden: " + pageValue ("depth"));
        setWindowMapped (*session->getEditor(), true);
        pumpMessages (600);
        say ("shown-again: " + session->evaluate ("VelmorParams.editorShown").value_or ("none"));
        say ("depth-after-show: " + pageValue ("depth"));
    }
    else if (name == "override-after-gesture")
    {
        // The user drags Range while automation in Play mode puts the host's value back.
        setHostValue ("range", 370.0f);
        pumpMessages (200);
        session->evaluate ("VelmorParams.beginGesture('range'); VelmorParams.setParameter('range', 1100); 0");
        pumpMessages (200);
        setHostValue ("range", 370.0f);
        pumpMessages (200);
        session->evaluate ("VelmorParams.endGesture('range'); 0");
        pumpMessages (200);
        say ("page-range: " + pageValue ("range"));
        say ("host-range: " + hostValue ("range"));
    }
    else
    {
        say ("error: unknown scenario " + name);
        return 2;
    }

    say ("done");
    return 0;
}
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // Like a GTK2 host (and many others): an X error from anything in the process ends it.
    installExitingXErrorHandler ([] (const juce::String& line)
                                 { say (line); });

    const juce::StringArray args (argv + 1, argc - 1);
    const auto option = [&] (const char* flag)
    { const auto i = args.indexOf (flag); return i >= 0 ? args[i + 1] : juce::String(); };
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    pluginBundle = juce::File (VELMOR_TEST_PLUGIN_BUNDLE);
    if (const auto i = args.indexOf ("--plugin"); i >= 0)
    {
        if (args[i + 1].isEmpty())
        {
            std::cerr << "missing path after --plugin" << std::endl;
            return 2;
        }
        pluginBundle = cwd.getChildFile (args[i + 1]);
    }

    if (const auto report = option ("--report"); report.isNotEmpty())
        reportFile = cwd.getChildFile (report);

    if (const auto png = option ("--screenshot"); png.isNotEmpty())
        return screenshot (cwd.getChildFile (png), option ("--script"));

    if (const auto name = option ("--scenario"); name == "cost")
    {
        const auto seconds = option ("--seconds").getIntValue();
        return cost (seconds > 0 ? seconds : 20, option ("--script"), args.contains ("--hidden"));
    }
    else if (name.isNotEmpty())
    {
        return scenario (name);
    }

    std::cerr << "usage: velmor-editor-host [--plugin PATH] --screenshot FILE.png [--script JS] | --scenario NAME | --scenario cost [--seconds N] [--script JS]" << std::endl;
    return 2;
}
