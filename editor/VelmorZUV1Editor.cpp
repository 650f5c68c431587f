#include "editor/VelmorZUV1Editor.h"

#include "editor/BrowserRuntime.h"
#include "editor/EditorRegistry.h"
#include "processor/VelmorZUV1Processor.h"

VelmorZUV1Editor::VelmorZUV1Editor (velmor::VelmorZUV1Processor& owner)
    : juce::AudioProcessorEditor (owner),
      processor (owner),
      feed (owner, owner.getPresetManager(), *this, activeGestures,
            [&owner] { return velmor::EngineReadings { owner.getEffectiveLfoHz(), owner.getEnvelopeLevel() }; }),
      bridge (owner.getValueTreeState(), owner.getPresetManager(), *this, feed, activeGestures)
{
    setSize (width, height);
    setResizable (false, false);
    startTimer (33);
    velmor::EditorRegistry::add (this);
}

VelmorZUV1Editor::~VelmorZUV1Editor()
{
    velmor::EditorRegistry::remove (this);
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
    if (const auto notice = velmor::checkBrowserRuntime())
    {
        velmor::showRuntimeNotice (*notice);
        return;
    }

    try
    {
        browser = std::make_unique<velmor::VelmorWebBrowser> (velmor::VelmorWebBrowser::makeOptions (bridge));
    }
    catch (...)
    {
        browser.reset();
        velmor::showRuntimeNotice (velmor::checkBrowserRuntime().value_or (velmor::missingRuntimeNotice()));
        return;
    }

    addAndMakeVisible (*browser);
    browser->setBounds (getLocalBounds());

    // Navigate from a posted message, after this call has returned; either side may be gone by then.
    juce::MessageManager::callAsync ([url = juce::WebBrowserComponent::getResourceProviderRoot(),
                                      view = juce::Component::SafePointer<juce::Component> (browser.get()),
                                      editor = juce::Component::SafePointer<VelmorZUV1Editor> (this)]
    {
        if (auto* web = dynamic_cast<velmor::VelmorWebBrowser*> (view.getComponent()))
            web->goToURL (url);

        if (auto* live = editor.getComponent())
        {
            live->navigationStarted = true;
            live->feed.sendChanges();
        }
    });
}

void VelmorZUV1Editor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF111111));
}

void VelmorZUV1Editor::resized()
{
    if (browser != nullptr)
        browser->setBounds (getLocalBounds());
}

void VelmorZUV1Editor::timerCallback()
{
    if (browser == nullptr || ! navigationStarted)
        return;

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
