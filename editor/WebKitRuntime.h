#pragma once

#include "editor/BrowserRuntime.h"

#include <functional>

namespace velmor
{

/** The Linux browser engine as the framework loads it: by unversioned library names, which
    only the development packages install. A missing one leaves the editor silently blank, so
    we look for exactly the same names first.

    Each library found is loaded for good (never unloaded): the engine starts threads and
    callbacks inside these libraries that can outlive our editor, and unloading the code under
    them crashes the host after the plug-in is gone. */
struct WebKitLibrary
{
    const char* fileName;
    const char* package; // the Debian package that installs the unversioned name
};

/** The engine, its JavaScript core and its network library, in the generation the framework
    tries first, then the older one it falls back to. */
const std::vector<std::vector<WebKitLibrary>>& webKitGenerations();

/** The toolkit libraries the framework loads beside the engine. */
const std::vector<WebKitLibrary>& webKitToolkit();

/** Loads a library for the life of the process; false when it cannot be loaded. */
using LibraryLoader = std::function<bool (const char* fileName)>;

/** The libraries that are missing, as the framework would find them: a generation counts only
    when all of its libraries load; when none does, the first generation's missing ones are
    reported. Empty when everything is there. */
std::vector<WebKitLibrary> findMissingWebKitLibraries (const LibraryLoader& load);

/** The notice naming the packages to install. */
RuntimeNotice webKitNotice (const std::vector<WebKitLibrary>& missing);

#if JUCE_LINUX || JUCE_BSD
/** dlopen with RTLD_NODELETE, handle kept. */
bool loadLibraryForGood (const char* fileName);
#endif

} // namespace velmor
