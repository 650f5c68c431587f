/*
 * Works out which browser-engine libraries are missing by trying to load each one through a
 * caller-supplied loader, then turns that list into a notice naming the packages to install.
 * Generations are tried in order, and the first one whose libraries all load clears the result.
 * The toolkit libraries are checked afterwards in every case. On Linux and BSD the real loader
 * keeps each library it opens in the process.
 */
#include "editor/WebKitRuntime.h"

#if JUCE_LINUX || JUCE_BSD
 #include <dlfcn.h>
#endif

namespace velmor
{

const std::vector<std::vector<WebKitLibrary>>& webKitGenerations()
{
    static const std::vector<std::vector<WebKitLibrary>> generations {
        { { "libwebkit2gtk-4.1.so", "libwebkit2gtk-4.1-dev" },
          { "libjavascriptcoregtk-4.1.so", "libjavascriptcoregtk-4.1-dev" },
          { "libsoup-3.0.so", "libsoup-3.0-dev" } },
        { { "libwebkit2gtk-4.0.so", "libwebkit2gtk-4.0-dev" },
          { "libjavascriptcoregtk-4.0.so", "libjavascriptcoregtk-4.0-dev" },
          { "libsoup-2.4.so", "libsoup2.4-dev" } },
    };
    return generations;
}

const std::vector<WebKitLibrary>& webKitToolkit()
{
    static const std::vector<WebKitLibrary> toolkit {
        { "libgtk-3.so", "libgtk-3-dev" },
        { "libglib-2.0.so", "libglib2.0-dev" },
    };
    return toolkit;
}

// The loader is called for every library of each generation tried, so the libraries that do load
// stay loaded even when their generation fails.
std::vector<WebKitLibrary> findMissingWebKitLibraries (const LibraryLoader& load)
{
    const auto missingFrom = [&] (const std::vector<WebKitLibrary>& libraries)
    {
        std::vector<WebKitLibrary> missing;
        for (const auto& library : libraries)
            if (! load (library.fileName))
                missing.push_back (library);
        return missing;
    };

    std::vector<WebKitLibrary> missing;
    const auto& generations = webKitGenerations();

    // Example: if the 4.1 set lacks only its network library and the whole 4.0 set loads, the
    // result is cleared and the loop stops. If both sets lack something, only the 4.1 gaps are
    // kept.
    for (size_t i = 0; i < generations.size(); ++i)
    {
        auto missingHere = missingFrom (generations[i]);
        if (missingHere.empty())
        {
            missing.clear();
            break;
        }

        if (i == 0)
            missing = std::move (missingHere);
    }

    // The toolkit libraries are appended even after a generation loaded fully, so the result can
    // be non-empty while the engine itself is present.
    for (const auto& library : missingFrom (webKitToolkit()))
        missing.push_back (library);

    return missing;
}

RuntimeNotice webKitNotice (const std::vector<WebKitLibrary>& missing)
{
    juce::StringArray packages, files;
    for (const auto& library : missing)
    {
        // Packages are listed without duplicates, while file names are listed exactly as they
        // come.
        packages.addIfNotAlreadyThere (library.package);
        files.add (library.fileName);
    }

    return { "WebKitGTK Runtime Required",
             juce::StringArray { "This plugin requires the WebKitGTK browser engine.",
                                 "",
                                 "Please install these packages with your package manager:",
                                 packages.joinIntoString (" "),
                                 "(missing: " + files.joinIntoString (", ") + ")",
                                 "",
                                 "After installation, restart your DAW." }
                 .joinIntoString ("\n") };
}

#if JUCE_LINUX || JUCE_BSD
// RTLD_LOCAL keeps the library's symbols out of the global namespace for later loads, and
// RTLD_NODELETE keeps its code mapped even if the handle were closed.
bool loadLibraryForGood (const char* fileName)
{
    // The handle is deliberately never closed.
    return dlopen (fileName, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE) != nullptr;
}
#endif

} // namespace velmor
