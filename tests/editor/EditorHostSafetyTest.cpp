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

/** Runs the editor host on a scenario, with its temporary files in tempFolder when given. */
HostRun runHost (const juce::String& scenario, juce::StringArray extraArgs = {}, const juce::File& tempFolder = {}, int timeoutMs = 90000)
{
    const juce::TemporaryFile report (".txt");
    juce::ChildProcess host;
    HostRun run;
    extraArgs.insert (0, VELMOR_EDITOR_HOST);
    if (tempFolder != juce::File())
    {
        extraArgs.insert (0, "TMPDIR=" + tempFolder.getFullPathName());
        extraArgs.insert (0, "/usr/bin/env");
    }
    extraArgs.addArray ({ "--scenario", scenario, "--report", report.getFile().getFullPathName() });
    if (! host.start (extraArgs, 0))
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
    ASSERT_TRUE (run.finished) << "the host hung:\n"
                               << run.lines.joinIntoString ("\n");
    EXPECT_EQ (run.exitCode, 0) << run.lines.joinIntoString ("\n");
    EXPECT_EQ (run.valueOf ("clicked"), "yes");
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
    ASSERT_TRUE (run.finished) << "the host hung:\n"
                               << run.lines.joinIntoString ("\n");
    EXPECT_EQ (run.exitCode, 0) << run.lines.joinIntoString ("\n");
    EXPECT_EQ (run.valueOf ("drag"), "yes");
    // The browser libraries stay loaded once the plug-in is gone: code of theirs may still run.
    EXPECT_EQ (run.valueOf ("webkit-mapped"), "yes");
    EXPECT_TRUE (run.lines.contains ("still-alive")) << run.lines.joinIntoString ("\n");
    EXPECT_EQ (survivors (run.helpers()), "");
}

TEST (EditorHost, SurvivesRemovingThePluginAfterTheBrowserHelperDied)
{
    // The host's X error handler ends it on any error, as a GTK2 host's does: after the helper
    // died, no request may name its windows, on a click into the editor or on the way out.
    const auto run = runHost ("helper-death-unload");
    ASSERT_TRUE (run.finished) << "the host hung:\n"
                               << run.lines.joinIntoString ("\n");
    EXPECT_EQ (run.exitCode, 0) << run.lines.joinIntoString ("\n");
    EXPECT_EQ (run.valueOf ("clicked"), "yes");
    EXPECT_TRUE (run.lines.contains ("deleted"));
    EXPECT_TRUE (run.lines.contains ("done"));
    EXPECT_EQ (survivors (run.helpers()), "");
}

TEST (EditorHost, LeavesNoBrowserProcessOrFileBehindWhenTheHostDies)
{
    struct Case
    {
        const char* scenario;
        int exitCode;
    };
    for (const auto c : { Case { "host-crash", 3 }, Case { "host-killed", -1 } })
    {
        const juce::TemporaryFile folder;
        ASSERT_TRUE (folder.getFile().createDirectory());

        const auto run = runHost (c.scenario, {}, folder.getFile());
        ASSERT_TRUE (run.finished) << c.scenario;
        if (c.exitCode >= 0)
            EXPECT_EQ (run.exitCode, c.exitCode) << run.lines.joinIntoString ("\n");
        ASSERT_FALSE (run.helpers().empty()) << c.scenario << "\n"
                                             << run.lines.joinIntoString ("\n");
        EXPECT_EQ (survivors (run.helpers()), "") << c.scenario;

        // The helper's program file went as soon as the helper had started.
        juce::StringArray left;
        for (const auto& file : folder.getFile().findChildFiles (juce::File::findFilesAndDirectories, true))
            left.add (file.getFileName());
        EXPECT_EQ (left.joinIntoString (" "), "") << c.scenario;
        folder.getFile().deleteRecursively();
    }
}

TEST (EditorHost, TheBrowserProcessesHoldNoneOfTheHostsFiles)
{
    const auto run = runHost ("descriptors");
    ASSERT_TRUE (run.finished);
    EXPECT_EQ (run.exitCode, 0) << run.lines.joinIntoString ("\n");
    // The host held a UDP socket, a pipe (both ends) and a file when it opened the editor.
    EXPECT_EQ (juce::StringArray::fromTokens (run.valueOf ("host-resources"), false).size(), 4) << run.lines.joinIntoString ("\n");
    EXPECT_GE (run.helpers().size(), 2u) << "the helper and the engine processes below it";
    EXPECT_EQ (run.valueOf ("inherited"), "");
    EXPECT_EQ (survivors (run.helpers()), "");
}

TEST (EditorHost, ThePageComesBackWhenItsContentProcessDies)
{
    const auto run = runHost ("web-process-death");
    ASSERT_TRUE (run.finished);
    EXPECT_EQ (run.exitCode, 0) << run.lines.joinIntoString ("\n");
    EXPECT_EQ (run.valueOf ("page-back"), "yes") << "reloaded, and given the host's values";
    EXPECT_EQ (survivors (run.helpers()), "");
}

TEST (EditorHost, AHiddenEditorRestsAndCatchesUpWhenShown)
{
    const auto run = runHost ("hidden");
    ASSERT_TRUE (run.finished);
    EXPECT_EQ (run.exitCode, 0) << run.lines.joinIntoString ("\n");
    EXPECT_EQ (run.valueOf ("shown-while-hidden"), "false");
    EXPECT_EQ (run.valueOf ("animations-while-hidden"), "0");
    EXPECT_NE (run.valueOf ("depth-while-hidden").getDoubleValue(), 3.5) << "nothing is sent to a hidden page";
    EXPECT_EQ (run.valueOf ("shown-again"), "true");
    EXPECT_DOUBLE_EQ (run.valueOf ("depth-after-show").getDoubleValue(), 3.5) << "a full update when shown";
    EXPECT_EQ (survivors (run.helpers()), "");
}

TEST (EditorHost, ThePageShowsTheHostsValueAfterAGestureTheHostOverrode)
{
    const auto run = runHost ("override-after-gesture");
    ASSERT_TRUE (run.finished);
    EXPECT_EQ (run.exitCode, 0) << run.lines.joinIntoString ("\n");
    EXPECT_EQ (run.valueOf ("host-range"), "370.00");
    EXPECT_NEAR (run.valueOf ("page-range").getDoubleValue(), 370.0, 0.01) << run.lines.joinIntoString ("\n");
    EXPECT_EQ (survivors (run.helpers()), "");
}

TEST (EditorHost, LoadsTheBundleNamedOnItsCommandLine)
{
    // A copy of the (test) bundle somewhere else, as an installed plug-in is.
    const juce::TemporaryFile folder;
    const auto copy = folder.getFile().getChildFile (juce::File (VELMOR_TEST_PLUGIN_BUNDLE).getFileName());
    ASSERT_TRUE (juce::File (VELMOR_TEST_PLUGIN_BUNDLE).copyDirectoryTo (copy));

    const auto run = runHost ("host-crash", { "--plugin", copy.getFullPathName() });
    ASSERT_TRUE (run.finished);
    EXPECT_EQ (run.exitCode, 3) << run.lines.joinIntoString ("\n");
    EXPECT_EQ (run.valueOf ("plugin"), copy.getFullPathName());
    EXPECT_EQ (survivors (run.helpers()), "");
    folder.getFile().deleteRecursively();

    const auto missing = runHost ("host-crash", { "--plugin", copy.getFullPathName() });
    ASSERT_TRUE (missing.finished);
    EXPECT_EQ (missing.exitCode, 1);
    EXPECT_TRUE (missing.valueOf ("error").startsWith ("plug-in not found")) << missing.lines.joinIntoString ("\n");
}
