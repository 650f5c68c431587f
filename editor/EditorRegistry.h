#pragma once

class VelmorZUV1Editor;

namespace velmor
{

/** The editors that are open in this process, newest last (message thread only). It lets the
    test host reach the page of the editor it opened, through one exported function:

        int velmorEvaluateOnPage (const char* script, void (*done) (void* context, const char* result), void* context)

    runs the script on the newest editor's page and calls done once with the result as JSON
    text, or with "error: ..." (returns 0 when no editor with a web view is open). Call it on
    the message thread. */
namespace EditorRegistry
{
    void add (VelmorZUV1Editor* editor);
    void remove (VelmorZUV1Editor* editor);
    VelmorZUV1Editor* newest();
}

} // namespace velmor
