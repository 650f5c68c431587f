// What a musician's session must survive from the editor's browser: its helper process dying,
// the plug-in being unloaded after the page was used, and the host itself crashing. Each runs
// in a host process of its own (velmor-editor-host), so a crash or a hang fails one test.

#include "host/EditorSession.h"

#include <gtest/gtest.h>

#include <csignal>

namespace
{
    struct HostRun
    {
        juce::StringArray lines;
        int exitCode = -1;
        bool finished = false;

        juce::String valueOf (const juce::String& key) const
        {
            for (const auto& line : lines)
                if (line.startsWith (key + ": "))
                    return line.fromFirstOccurrenceOf (": ", false, false).trim();
            return {};
        }

        std::vector<int> helpers() const
        {
            std::vector<int> pids;
            for (const auto& token : juce::StringArray::fromTokens (valueOf ("helpers"), false))
                pids.push_back (token.getIntValue());
            return pids;
        }
    };

    HostRun runHost (const juce::String& scenario, int timeoutMs = 90000)
    {
        const juce::TemporaryFile report (".txt");
        juce::ChildProcess host;
        HostRun run;
        if (! host.start (juce::StringArray { VELMOR_EDITOR_HOST, "--scenario", scenario, "--report", report.getFile().getFullPathName() }, 0))
            return run;

        run.finished = host.waitForProcessToFinish (timeoutMs);
        if (! run.finished)
            host.kill();
        run.lines = juce::StringArray::fromLines (report.getFile().loadFileAsString().trimEnd());
        run.exitCode = run.finished ? (int) host.getExitCode() : -1;
        return run;
    }

    /** Waits for every browser process the host started to be gone. */
    juce::String survivors (const std::vector<int>& pids, int timeoutMs = 10000)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        for (;;)
        {
            juce::StringArray alive;
            for (auto pid : pids)
                if (velmor::host::processIsAlive (pid))
                    alive.add (juce::String (pid) + " " + juce::File ("/proc/" + juce::String (pid) + "/comm").loadFileAsString().trim());

            if (alive.isEmpty() || juce::Time::getMillisecondCounter() > deadline)
            {
                for (auto pid : pids) // never leave them to the next test
                    if (velmor::host::processIsAlive (pid))
                        kill (pid, SIGKILL);
                return alive.joinIntoString ("; ");
            }
            juce::Thread::sleep (100);
        }
    }
}

TEST (EditorHost, KeepsPlayingAndClosesTheEditorWhenTheBrowserHelperDies)
{
    const auto run = runHost ("helper-death");
    ASSERT_TRUE (run.finished) << "the host hung:\n" << run.lines.joinIntoString ("\n");
    EXPECT_EQ (run.exitCode, 0) << run.lines.joinIntoString ("\n");
    EXPECT_TRUE (run.lines.contains ("closed")) << run.lines.joinIntoString ("\n");
    EXPECT_TRUE (run.lines.contains ("done"));
    EXPECT_FALSE (run.helpers().empty());

    // No thread spins on the dead connection, before or after the editor closed, and audio kept flowing.
    // A thread at rest uses about 1 % here; a spinning one gets a large share even of a busy machine.
    EXPECT_LT (run.valueOf ("load").getDoubleValue(), 0.2) << run.lines.joinIntoString ("\n");
    EXPECT_LT (run.valueOf ("load-after-close").getDoubleValue(), 0.2);
    EXPECT_GT (run.valueOf ("blocks").getIntValue(), 50);
    EXPECT_EQ (survivors (run.helpers()), "");
}

TEST (EditorHost, SurvivesDeletingThePluginAfterThePageWasDragged)
{
    const auto run = runHost ("unload");
    ASSERT_TRUE (run.finished) << "the host hung:\n" << run.lines.joinIntoString ("\n");
    EXPECT_EQ (run.exitCode, 0) << run.lines.joinIntoString ("\n");
    EXPECT_EQ (run.valueOf ("drag"), "yes");
    // The browser libraries stay loaded once the plug-in is gone: code of theirs may still run.
    EXPECT_EQ (run.valueOf ("webkit-mapped"), "yes");
    EXPECT_TRUE (run.lines.contains ("still-alive")) << run.lines.joinIntoString ("\n");
    EXPECT_EQ (survivors (run.helpers()), "");
}

TEST (EditorHost, LeavesNoBrowserProcessBehindWhenTheHostCrashes)
{
    const auto run = runHost ("host-crash");
    ASSERT_TRUE (run.finished);
    EXPECT_EQ (run.exitCode, 3) << run.lines.joinIntoString ("\n");
    ASSERT_FALSE (run.helpers().empty()) << run.lines.joinIntoString ("\n");
    EXPECT_EQ (survivors (run.helpers()), "");
}
