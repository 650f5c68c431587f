/*
 * Loads a VST3 or LV2 bundle through JUCE's plug-in hosting, maps the plug-in's own string
 * parameter IDs to the IDs a host of that format sees, and on Linux installs X error handlers.
 * loadPlugin picks one format from the bundle's extension, scans the bundle into a fresh list,
 * instantiates the first description found, then enables its buses and sets rate and block size;
 * prepareToPlay is left to the caller. findParameter turns the wanted ID into the host form with
 * hostParameterIdFor and compares it against hostParameterId of each parameter. The exiting X
 * handler reads a file-level report pointer that installExitingXErrorHandler sets first.
 */
#include "host/PluginHost.h"

#if JUCE_LINUX
 #include <X11/Xlib.h>
#endif

namespace velmor::host
{

juce::File defaultPluginBundle()
{
#ifdef VELMOR_PLUGIN_BUNDLE
    return juce::File (VELMOR_PLUGIN_BUNDLE);
#else
    return {};
#endif
}

juce::File defaultLv2Bundle()
{
#ifdef VELMOR_LV2_BUNDLE
    return juce::File (VELMOR_LV2_BUNDLE);
#else
    return {};
#endif
}

LoadedPlugin loadPlugin (const juce::File& bundle, double sampleRate, int blockSize)
{
    LoadedPlugin result;

    // A missing bundle returns with only the error set, so the result tests false.
    if (! bundle.exists())
    {
        result.error = "plug-in not found: " + bundle.getFullPathName();
        return result;
    }

    juce::AudioPluginFormatManager formats;
    // Only one format is registered, so getFormat (0) below is that format; any extension other
    // than .lv2 is treated as VST3.
    if (bundle.hasFileExtension ("lv2"))
        formats.addFormat (new juce::LV2PluginFormat());
    else
        formats.addFormat (new juce::VST3PluginFormat());

    juce::OwnedArray<juce::PluginDescription> found;
    juce::KnownPluginList list;
    // The list starts empty, so the file is always scanned here.
    list.scanAndAddFile (bundle.getFullPathName(), true, found, *formats.getFormat (0));

    if (found.isEmpty())
    {
        result.error = "no plug-in class in " + bundle.getFullPathName();
        return result;
    }

    juce::String error;
    // Only the first plug-in class in the bundle is instantiated.
    result.instance = formats.createPluginInstance (*found[0], sampleRate, blockSize, error);

    if (result.instance == nullptr)
    {
        // Falls back to a generic message when the format gives no error text.
        result.error = error.isNotEmpty() ? error : juce::String ("could not create the plug-in");
        return result;
    }

    result.instance->enableAllBuses();
    result.instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    return result;
}

juce::String vst3IdFor (const juce::String& pluginParameterId)
{
    return juce::String (juce::VST3ClientExtensions::convertJuceParameterId (pluginParameterId, true));
}

juce::String hostParameterId (juce::AudioProcessorParameter& parameter)
{
    // Parameters that are not hosted parameters yield an empty ID.
    if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (&parameter))
        return withId->getParameterID();
    return {};
}

juce::String hostParameterIdFor (const juce::AudioPluginInstance& plugin, const juce::String& pluginParameterId)
{
    // JUCE's LV2 wrapper publishes each parameter as the property <plug-in URI>:<ID>.
    const auto description = plugin.getPluginDescription();
    // Chosen by format name; every format other than LV2 gets the VST3 number.
    if (description.pluginFormatName == "LV2")
        return "des:" + description.fileOrIdentifier + ":" + pluginParameterId;
    return vst3IdFor (pluginParameterId);
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& id)
{
    const auto wanted = hostParameterIdFor (plugin, id);
    // Linear scan on every call; the first parameter whose ID matches wins, and nullptr means none
    // did.
    for (auto* p : plugin.getParameters())
        if (hostParameterId (*p) == wanted)
            return p;
    return nullptr;
}

#if JUCE_LINUX
namespace
{
    // Returning 0 lets Xlib carry on after every error.
    int ignoreXError (Display*, XErrorEvent*) { return 0; }

    // Stays null until installExitingXErrorHandler sets it; when null, the error is not reported
    // before exiting.
    void (*reportFatalXError) (const juce::String&) = nullptr;

    int exitOnXError (Display* display, XErrorEvent* error)
    {
        // An X server without a window manager lacks the atoms that windows ask it to set
        // (the desktop has them, and so does every session a host runs in).
        if (error->error_code == BadAtom)
            return 0;

        // Zero-filled, so the text stays terminated even if XGetErrorText writes nothing.
        char text[128] = {};
        XGetErrorText (display, error->error_code, text, (int) sizeof (text));
        const auto line = juce::String ("x-error: ") + juce::String (text) + ", request code " + juce::String ((int) error->request_code)
                          + ", resource " + juce::String::toHexString ((juce::int64) error->resourceid);
        if (reportFatalXError != nullptr)
            reportFatalXError (line);
        // std::_Exit ends the process at once, without destructors or atexit handlers.
        std::_Exit (exitCodeOnXError);
    }
}
void installQuietXErrorHandler() { XSetErrorHandler (ignoreXError); }

void installExitingXErrorHandler (void (*report) (const juce::String&))
{
    // Set before the handler goes in, so the first error it sees already has its reporter.
    reportFatalXError = report;
    XSetErrorHandler (exitOnXError);
}
#else
// Off Linux both installers do nothing.
void installQuietXErrorHandler()
{
}
void installExitingXErrorHandler (void (*) (const juce::String&)) {}
#endif

} // namespace velmor::host
