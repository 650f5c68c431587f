/*
 * Turns the render tool's command line into a RenderOptions value and supplies the matching usage
 * text. parseRenderOptions walks the arguments once. Options that take a value consume the next
 * argument. Parsing stops at the first problem with an error message, and an empty result means
 * success. Fields no argument touches keep whatever the caller's RenderOptions already held, and
 * every path is resolved against the current working directory.
 */
#include "render/RenderOptions.h"

namespace velmor::render
{

juce::String renderUsage()
{
    return "usage: velmor-render [options] [input.wav|aiff|flac]\n"
           "  -o, --out FILE         where to write the result (WAV, 24-bit)\n"
           "  -s, --set ID=VALUE     set a parameter in its own units (repeatable),\n"
           "                         e.g. --set range=1200 --set mode=1 --set filterType=4\n"
           "  -p, --preset NAME      load a factory or user preset by name before the --set values\n"
           "      --plugin PATH      the .vst3 bundle to load (default: the one this build made)\n"
           "      --block N          host block size (default 512)\n"
           "      --rate HZ          sample rate of the demo signal (default 48000)\n"
           "      --seconds S        length of the demo signal (default 8)\n"
           "      --list             list the plug-in's parameters and exit\n"
           "Without an input file a short demo signal is synthesised.\n";
}

std::optional<juce::String> parseRenderOptions (const juce::StringArray& args, RenderOptions& options)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        // next advances the shared index i, so the loop skips the value it consumed. At the end of
        // args it returns false and leaves i unchanged.
        auto next = [&] (juce::String& value) -> bool
        {
            if (i + 1 >= args.size())
                return false;
            value = args[++i];
            return true;
        };

        juce::String value;

        if (arg == "-h" || arg == "--help")
        {
            // Help does not end parsing, so a later bad argument still returns its error.
            options.showHelp = true;
        }
        else if (arg == "--list")
        {
            options.listParameters = true;
        }
        else if (arg == "-o" || arg == "--out")
        {
            if (! next (value))
                return "missing file after " + arg;
            options.output = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        }
        else if (arg == "--plugin")
        {
            if (! next (value))
                return "missing path after --plugin";
            options.plugin = juce::File::getCurrentWorkingDirectory().getChildFile (value);
            // An LV2 host learns the latency only from a processed block, too late to compensate it.
            if (! options.plugin.hasFileExtension ("vst3"))
                return "--plugin takes a .vst3 bundle: " + value;
        }
        else if (arg == "-p" || arg == "--preset")
        {
            if (! next (value))
                return "missing name after " + arg;
            options.presetName = value;
        }
        else if (arg == "-s" || arg == "--set")
        {
            if (! next (value))
                return "missing ID=VALUE after " + arg;
            const auto id = value.upToFirstOccurrenceOf ("=", false, false).trim();
            const auto number = value.fromFirstOccurrenceOf ("=", false, false).trim();

            // The character check rejects words such as "mode=on" but accepts signs and exponents,
            // so "range=1.2e3" stores 1200.
            if (id.isEmpty() || ! value.contains ("=") || number.isEmpty()
                || ! number.containsOnly ("0123456789.-+eE"))
                return "expected ID=NUMBER, got \"" + value + "\"";

            // Settings keep their command-line order, and repeated IDs are all kept.
            options.settings.push_back ({ id, number.getDoubleValue() });
        }
        else if (arg == "--block" || arg == "--rate" || arg == "--seconds")
        {
            // Only digits and dots pass here, so a sign or exponent is rejected, and so is zero.
            // Accepted values are clamped: "--block 20000" becomes 8192, and "--block 0.5" passes
            // the check but truncates to 0 and is raised to 1.
            if (! next (value) || ! value.containsOnly ("0123456789.") || value.getDoubleValue() <= 0.0)
                return "expected a positive number after " + arg;

            if (arg == "--block")
                options.blockSize = juce::jlimit (1, 8192, value.getIntValue());
            else if (arg == "--rate")
                options.demoSampleRate = juce::jlimit (8000.0, 384000.0, value.getDoubleValue());
            else
                options.demoSeconds = juce::jlimit (0.1, 600.0, value.getDoubleValue());
        }
        else if (arg.startsWith ("-") && arg.length() > 1)
        {
            return "unknown option " + arg;
        }
        else
        {
            // A default-constructed File means no input has been given yet.
            if (options.input != juce::File())
                return "only one input file can be given";
            options.input = juce::File::getCurrentWorkingDirectory().getChildFile (arg);
        }
    }

    return std::nullopt;
}

} // namespace velmor::render
