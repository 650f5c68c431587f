// Opens the built plug-in's editor in a window, as a DAW does, and either saves a screenshot of
// it or plays through one of the situations a host must survive. The editor tests run it in a
// process of its own, so a host that crashes or hangs there fails a test instead of the suite.
//
//   velmor-editor-host --screenshot editor.png [--script "document.querySelector('#typeChip').click()"]
//   velmor-editor-host --scenario helper-death|unload|host-crash [--report lines.txt]
//   velmor-editor-host --scenario cost [--seconds 20] [--script JS]   (CPU the open editor costs)

#include "host/EditorSession.h"
#include "host/PluginHost.h"

#include <glib.h>

#include <csignal>
#include <iostream>
#include <unistd.h>

using namespace velmor::host;

namespace
{
    juce::File reportFile;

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
        return session.getEditor() != nullptr
            && session.waitFor ("typeof VelmorParams !== 'undefined' && document.readyState === 'complete'", 20000);
    }

    int screenshot (const juce::File& png, const juce::String& pageScript)
    {
        auto loaded = loadPlugin (defaultPluginBundle(), 48000.0, 512);
        if (! loaded)
        {
            say ("error: " + loaded.error);
            return 1;
        }

        EditorSession session (*loaded.instance);
        if (! openPage (session))
        {
            say ("error: the page did not load");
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

    /** The CPU the open editor costs while quiet noise plays: the host's UI thread, its other
        threads apart from the audio thread, and every browser process, over a period. */
    int cost (int seconds, const juce::String& pageScript)
    {
        auto loaded = loadPlugin (defaultPluginBundle(), 48000.0, 512);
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

        const auto frames = [&] { return session.evaluate ("window.SweepScope ? SweepScope.frames : -1").value_or ("-1").getIntValue(); };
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
        auto loaded = loadPlugin (defaultPluginBundle(), 48000.0, 512);
        if (! loaded)
        {
            say ("error: " + loaded.error);
            return 1;
        }

        auto audio = std::make_unique<AudioThread> (*loaded.instance);
        auto session = std::make_unique<EditorSession> (*loaded.instance);
        if (! openPage (*session))
        {
            say ("error: the page did not load");
            return 1;
        }

        const auto helpers = browserProcesses (getpid());
        say ("helpers: " + pidList (helpers));

        if (name == "helper-death")
        {
            // The web view's own helper: the direct child that runs it.
            for (auto pid : helpers)
                if (commandLineOf (pid).contains ("--juce-gtkwebkitfork-child"))
                    kill (pid, SIGKILL);

            pumpMessages (1000); // the feed keeps writing to the dead helper
            const auto before = audio->getBlocksProcessed();
            say ("load: " + juce::String (busiestThreadLoad (2000), 3));
            say ("blocks: " + juce::String (audio->getBlocksProcessed() - before));
            session->close();
            say ("closed");
            pumpMessages (500);
            say ("load-after-close: " + juce::String (busiestThreadLoad (1000), 3));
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
                while (g_main_context_iteration (nullptr, FALSE)) {}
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
    installQuietXErrorHandler();

    const juce::StringArray args (argv + 1, argc - 1);
    const auto option = [&] (const char* flag) { const auto i = args.indexOf (flag); return i >= 0 ? args[i + 1] : juce::String(); };

    if (const auto report = option ("--report"); report.isNotEmpty())
        reportFile = juce::File::getCurrentWorkingDirectory().getChildFile (report);

    if (const auto png = option ("--screenshot"); png.isNotEmpty())
        return screenshot (juce::File::getCurrentWorkingDirectory().getChildFile (png), option ("--script"));

    if (const auto name = option ("--scenario"); name == "cost")
    {
        const auto seconds = option ("--seconds").getIntValue();
        return cost (seconds > 0 ? seconds : 20, option ("--script"));
    }
    else if (name.isNotEmpty())
    {
        return scenario (name);
    }

    std::cerr << "usage: velmor-editor-host --screenshot FILE.png [--script JS] | --scenario helper-death|unload|host-crash|cost [--seconds N] [--script JS]" << std::endl;
    return 2;
}
