#include "editor/VelmorZUV1Editor.h"

#include "editor/BrowserRuntime.h"
#include "processor/VelmorZUV1Processor.h"

namespace velmor
{

// Declared by the processor, defined here: the processor's folder knows nothing of the editor.
juce::AudioProcessorEditor* VelmorZUV1Processor::createEditor()
{
    return new VelmorZUV1Editor (*this);
}

VelmorZUV1Editor::VelmorZUV1Editor (VelmorZUV1Processor& owner)
    : juce::AudioProcessorEditor (owner),
      processor (owner),
      feed (owner, owner.getPresetManager(), *this, activeGestures,
            [&owner]
            { return EngineReadings { owner.getEffectiveLfoHz(), owner.getEnvelopeLevel() }; }),
      bridge (owner.getValueTreeState(), owner.getPresetManager(), *this, feed, activeGestures)
{
    setSize (width, height);
    setResizable (false, false);
    startTimer (feedIntervalMs);
}

VelmorZUV1Editor::~VelmorZUV1Editor()
{
    stopTimer();
    browser.reset();
    // The page can no longer end what it began.
    bridge.endOpenGestures();
}

void VelmorZUV1Editor::visibilityChanged() { createBrowserIfNeeded(); }
void VelmorZUV1Editor::parentHierarchyChanged() { createBrowserIfNeeded(); }

void VelmorZUV1Editor::createBrowserIfNeeded()
{
    if (browserCreationAttempted)
        return;

    // The web view is costly: only an editor that is really on screen gets one.
    if (getPeer() == nullptr)
        return;

    browserCreationAttempted = true;
    createBrowser();
}

void VelmorZUV1Editor::createBrowser()
{
    if (const auto notice = checkBrowserRuntime())
    {
        showRuntimeNotice (*notice);
        return;
    }

    try
    {
        browser = std::make_unique<VelmorWebBrowser> (VelmorWebBrowser::makeOptions (bridge));
    }
    catch (...)
    {
        browser.reset();
        showRuntimeNotice (checkBrowserRuntime().value_or (missingRuntimeNotice()));
        return;
    }

    // Kept out of sight (off the window's area) until its page has drawn the panel: the engine
    // shows a blank white view and the markup's placeholder values first. One pixel short, so
    // that coming into place is a resize too: the embedded native view follows changes of its
    // own size, not moves of the components around it.
    addAndMakeVisible (*browser);
    browser->setBounds (getLocalBounds().translated (0, -2 * getHeight()).withTrimmedBottom (1));
    revealDueMs = juce::Time::getMillisecondCounter() + 4000; // even when the page never says it is ready

    // Navigate from a posted message, after this call has returned; either side may be gone by then.
    juce::MessageManager::callAsync ([url = juce::WebBrowserComponent::getResourceProviderRoot(),
                                      view = juce::Component::SafePointer<juce::Component> (browser.get()),
                                      editor = juce::Component::SafePointer<VelmorZUV1Editor> (this)]
                                     {
        if (auto* web = dynamic_cast<VelmorWebBrowser*> (view.getComponent()))
            web->goToURL (url);

        if (auto* live = editor.getComponent())
        {
            live->navigationStarted = true;
            live->feed.sendChanges();
        } });
}

void VelmorZUV1Editor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF0A0A0A)); // the panel's chassis, until the page covers it
}

void VelmorZUV1Editor::resized()
{
    if (browser != nullptr && browserRevealed)
        browser->setBounds (getLocalBounds());
}

void VelmorZUV1Editor::pageIsReady()
{
    if (browser == nullptr || browserRevealed)
        return;

    // The page was just sent every value; its answer to a script sent after them means they have
    // been applied. A few frames later they are drawn.
    browser->evaluateJavascript ("0", [editor = juce::Component::SafePointer<VelmorZUV1Editor> (this)] (auto)
                                 {
        if (auto* live = editor.getComponent())
            live->revealDueMs = juce::jmin (live->revealDueMs, juce::Time::getMillisecondCounter() + 60); });
}

void VelmorZUV1Editor::revealBrowser()
{
    browserRevealed = true;
    browser->setBounds (getLocalBounds());
}

void VelmorZUV1Editor::followScreenPresence()
{
    const auto shown = presence.isOnScreen (*this);
    if (shown == feed.isPageShown())
        return;

    feed.setPageShown (shown);
    // Hidden, the timer only watches for the window to come back.
    startTimer (shown ? feedIntervalMs : hiddenCheckIntervalMs);
}

void VelmorZUV1Editor::timerCallback()
{
    if (browser == nullptr || ! navigationStarted)
        return;

    if (! browserRevealed && juce::Time::getMillisecondCounter() >= revealDueMs)
        revealBrowser();

    const auto checkEvery = feed.isPageShown() ? hiddenCheckIntervalMs / feedIntervalMs : 1;
    if (++ticksSincePresenceCheck >= checkEvery)
    {
        ticksSincePresenceCheck = 0;
        followScreenPresence();
    }

    feed.tick();
}

void VelmorZUV1Editor::evaluateOnPage (const juce::String& script)
{
    evaluateOnPage (script, [] (juce::WebBrowserComponent::EvaluationResult) {});
}

void VelmorZUV1Editor::evaluateOnPage (const juce::String& script, juce::WebBrowserComponent::EvaluationCallback callback)
{
    if (browser != nullptr)
        browser->evaluateJavascript (script, std::move (callback));
}

} // namespace velmor
