// Compiled into the test build of the plug-in only (never into the bundle a user installs): the
// one extra entry point through which the test host reaches the page of the editor it opened.
//
//     int velmorEvaluateOnPage (const char* script, void (*done) (void* context, const char* result), void* context)
//
// runs the script on the page of the editor on top and calls done once with the result as JSON
// text, or with "error: ..."; returns 0 when no editor with a web view is open. Call it on the
// message thread.

#include "editor/VelmorZUV1Editor.h"

using velmor::VelmorZUV1Editor;

namespace
{
VelmorZUV1Editor* editorIn (juce::Component& component)
{
    if (auto* editor = dynamic_cast<VelmorZUV1Editor*> (&component))
        return editor;

    for (auto* child : component.getChildren())
        if (auto* editor = editorIn (*child))
            return editor;

    return nullptr;
}

/** The host shows each editor in a window of this module's own desktop, the newest (or the
        one brought to front last) at the end. */
VelmorZUV1Editor* editorOnTop()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* editor = editorIn (*desktop.getComponent (i)))
            return editor;

    return nullptr;
}
}

extern "C" __attribute__ ((visibility ("default"))) int velmorEvaluateOnPage (const char* script,
                                                                              void (*done) (void* context, const char* result),
                                                                              void* context)
{
    auto* editor = editorOnTop();
    if (editor == nullptr || editor->getBrowser() == nullptr || script == nullptr || done == nullptr)
        return 0;

    editor->evaluateOnPage (juce::String::fromUTF8 (script), [done, context] (juce::WebBrowserComponent::EvaluationResult result)
                            {
        const auto text = result.getResult() != nullptr
                              ? juce::JSON::toString (*result.getResult(), true)
                              : "error: " + (result.getError() != nullptr ? result.getError()->message : juce::String());
        done (context, text.toRawUTF8()); });
    return 1;
}
