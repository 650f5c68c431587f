#pragma once

#include "editor/PageBridge.h"
#include "editor/PageSink.h"
#include "editor/StateFeed.h"
#include "editor/VelmorWebBrowser.h"
#include "editor/WindowPresence.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace velmor
{
class VelmorZUV1Processor;

/** The plug-in window: a fixed-size native shell around the web page that is the panel.
    The web view is made only once the editor is on screen, and shown once its page has drawn
    the panel with the processor's values (until then the shell paints the panel's colour); a
    33 ms timer keeps the page in step with the processor while anyone can see it. */
class VelmorZUV1Editor : public juce::AudioProcessorEditor,
                         private juce::Timer,
                         private PageSink
{
public:
    static constexpr int width = 1100;
    static constexpr int height = 510;

    explicit VelmorZUV1Editor (VelmorZUV1Processor& processor);
    ~VelmorZUV1Editor() override;

    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The web view, or nullptr before it was made or when the browser engine is missing. */
    VelmorWebBrowser* getBrowser() const noexcept { return browser.get(); }
    bool hasStartedNavigation() const noexcept { return navigationStarted; }
    PageBridge& getBridge() noexcept { return bridge; }

    /** Runs a script on the page and hands its result back (the test build's entry point uses it). */
    void evaluateOnPage (const juce::String& script,
                         juce::WebBrowserComponent::EvaluationCallback callback);

    static constexpr int feedIntervalMs = 33;
    static constexpr int hiddenCheckIntervalMs = 250;

private:
    void timerCallback() override;
    void evaluateOnPage (const juce::String& script) override;
    void pageIsReady() override;

    void createBrowserIfNeeded();
    void createBrowser();
    void revealBrowser();
    void followScreenPresence();

    VelmorZUV1Processor& processor;
    bool navigationStarted = false;
    bool browserCreationAttempted = false;
    bool browserRevealed = false;
    juce::uint32 revealDueMs = 0; // when the web view goes on show at the latest
    int ticksSincePresenceCheck = 0;
    WindowPresence presence;
    std::set<juce::String> activeGestures;
    StateFeed feed;
    PageBridge bridge;
    std::unique_ptr<VelmorWebBrowser> browser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmorZUV1Editor)
};

} // namespace velmor
