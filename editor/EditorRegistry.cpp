/*
 * Keeps a process-wide list of open editors and exports a C entry point that runs a script on the
 * page of the most recently added one. The list is a function-local static, so it exists before
 * any editor registers; add ignores duplicates and remove drops one entry.
 */
#include "editor/EditorRegistry.h"

#include "editor/VelmorZUV1Editor.h"

namespace velmor::EditorRegistry
{

namespace
{
    juce::Array<VelmorZUV1Editor*>& editors()
    {
        static juce::Array<VelmorZUV1Editor*> open;
        return open;
    }
}

void add (VelmorZUV1Editor* editor) { editors().addIfNotAlreadyThere (editor); }
void remove (VelmorZUV1Editor* editor) { editors().removeFirstMatchingValue (editor); }
// On an empty list getLast gives nullptr, which velmorEvaluateOnPage checks for.
VelmorZUV1Editor* newest() { return editors().getLast(); }

} // namespace velmor::EditorRegistry

#if JUCE_WINDOWS
 #define VELMOR_EXPORT __declspec (dllexport)
#else
 #define VELMOR_EXPORT __attribute__ ((visibility ("default")))
#endif

extern "C" VELMOR_EXPORT int velmorEvaluateOnPage (const char* script,
                                                          void (*done) (void* context, const char* result),
                                                          void* context)
{
    auto* editor = velmor::EditorRegistry::newest();
    if (editor == nullptr || editor->getBrowser() == nullptr || script == nullptr || done == nullptr)
        return 0;

    // done gets JSON text, or "error: " followed by the engine's message (empty when there is
    // none); the pointer it receives is valid only during that call.
    editor->evaluateOnPage (juce::String::fromUTF8 (script), [done, context] (juce::WebBrowserComponent::EvaluationResult result)
    {
        const auto text = result.getResult() != nullptr
                              ? juce::JSON::toString (*result.getResult(), true)
                              : "error: " + (result.getError() != nullptr ? result.getError()->message : juce::String());
        done (context, text.toRawUTF8());
    });
    return 1;
}
