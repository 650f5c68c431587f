/*
 * Decides whether the WebView2 runtime is present by asking a probe, and builds the notice shown
 * when it is absent. The loader's reported version is tried first, then a version value under two
 * client keys in each of two registry roots. On Windows the system probe loads the loader library
 * and reads the registry directly. A helper builds the browser's profile folder under roaming
 * application data.
 */
#include "editor/WebView2Runtime.h"

#if JUCE_WINDOWS
 #include <objbase.h>
 #include <shlobj.h>
 #include <windows.h>
#endif

namespace velmor
{

namespace
{
    bool isUsableVersion (const std::optional<juce::String>& version)
    {
        return version.has_value() && version->isNotEmpty() && *version != "0.0.0.0";
    }
}

bool isWebView2RuntimeInstalled (WebView2Probe& probe)
{
    // Any non-empty loader version is accepted; the all-zero check applies only to the registry
    // values.
    const auto loader = probe.loaderVersion();
    if (loader.has_value() && loader->isNotEmpty())
        return true;

    static constexpr const char* clientKeys[] {
        "SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}",
        "SOFTWARE\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}",
    };

    // Both keys are tried under local machine first, then under current user, so at most four
    // reads happen. The first usable value ends the search.
    for (auto root : { WebView2Probe::RegistryRoot::localMachine, WebView2Probe::RegistryRoot::currentUser })
        for (auto* key : clientKeys)
            if (isUsableVersion (probe.registryVersion (root, key)))
                return true;

    return false;
}

RuntimeNotice webView2Notice()
{
    return { "WebView2 Runtime Required",
             juce::StringArray { "This plugin requires Microsoft WebView2 Runtime.",
                                 "",
                                 "Please download it from:",
                                 "https://developer.microsoft.com/en-us/microsoft-edge/webview2/",
                                 "",
                                 "After installation, restart your DAW." }
                 .joinIntoString ("\n") };
}

#if JUCE_WINDOWS
namespace
{
    struct SystemWebView2Probe final : WebView2Probe
    {
        std::optional<juce::String> loaderVersion() override
        {
            // The library is freed on every path after a successful load, whether or not its
            // export is found.
            auto* library = LoadLibraryW (L"WebView2Loader.dll");
            if (library == nullptr)
                return std::nullopt;

            using QueryVersion = HRESULT (STDAPICALLTYPE*) (PCWSTR, LPWSTR*);
            std::optional<juce::String> result;

            if (auto query = reinterpret_cast<QueryVersion> (GetProcAddress (library, "GetAvailableCoreWebView2BrowserVersionString")))
            {
                LPWSTR version = nullptr;
                // A null first argument asks about the installed runtime rather than one in a
                // given folder. The returned string is allocated by the callee.
                const auto status = query (nullptr, &version);

                if (SUCCEEDED (status) && version != nullptr)
                    result = juce::String (version);

                // This string is freed whenever it was set, including when the status reports
                // failure.
                if (version != nullptr)
                    CoTaskMemFree (version);
            }

            FreeLibrary (library);
            return result;
        }

        std::optional<juce::String> registryVersion (RegistryRoot root, const juce::String& subkey) override
        {
            HKEY key = nullptr;
            if (RegOpenKeyExW (root == RegistryRoot::localMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                               subkey.toWideCharPointer(), 0, KEY_READ, &key)
                != ERROR_SUCCESS)
                return std::nullopt;

            WCHAR buffer[256] {};
            // The size is given in bytes (512 for this buffer), which is what RegQueryValueExW
            // expects.
            DWORD size = sizeof (buffer);
            const auto status = RegQueryValueExW (key, L"pv", nullptr, nullptr, reinterpret_cast<LPBYTE> (buffer), &size);
            RegCloseKey (key);

            if (status != ERROR_SUCCESS)
                return std::nullopt;

            // Registry strings need not end in a null, so the last element is forced to zero to
            // bound the conversion.
            buffer[255] = 0;
            return juce::String (buffer);
        }
    };
}

std::unique_ptr<WebView2Probe> makeSystemWebView2Probe()
{
    return std::make_unique<SystemWebView2Probe>();
}

juce::File webView2UserDataFolder()
{
    WCHAR path[MAX_PATH] {};
    // When the folder lookup fails the base is empty, and the returned path is only the fixed
    // suffix.
    const juce::String base = SHGetSpecialFolderPathW (nullptr, path, CSIDL_APPDATA, FALSE) ? juce::String (path) : juce::String();
    return juce::File (base + "\\Velmor\\Velmor Devuru VO\\WebView2Data");
}
#endif

} // namespace velmor
