// Publishes the factory bank as LV2 presets: run after the framework has written the bundle's
// metadata, it writes presets.ttl and lists every preset in manifest.ttl.
//
// Each preset is the state the plug-in itself saves right after loading that factory preset from
// its browser, less "quality" and "bypass": restoring a state keeps the current value of every
// parameter it does not name, so a host loading the preset changes exactly what the browser does.

#include "processor/VelmorZUV1Processor.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <set>

namespace
{

/** The framework's LV2 wrapper stores and reads the whole state under this key. */
juce::String stateKey (const juce::String& pluginUri) { return pluginUri + ":StateString"; }

juce::String turtleString (const juce::String& text)
{
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"").replace ("\n", "\\n").replace ("\r", "\\r") + "\"";
}

/** A stable address for a preset, from its name: hosts keep it in their sessions. */
juce::String presetSlug (const juce::String& name)
{
    juce::String slug;
    for (auto c : name.toLowerCase())
    {
        if (juce::CharacterFunctions::isLetterOrDigit (c) && c < 128)
            slug << juce::String::charToString (c);
        else if (slug.isNotEmpty() && ! slug.endsWithChar ('-'))
            slug << "-";
    }
    return slug.trimCharactersAtEnd ("-");
}

/** The state a host restores for this preset, as the wrapper's state string. */
juce::String presetState (velmor::VelmorZUV1Processor& processor, const velmor::PresetRecord& record)
{
    auto& presets = processor.getPresetManager();
    if (! presets.loadFactoryPreset (record.name))
        return {};

    juce::MemoryBlock blob;
    processor.getStateInformation (blob);

    auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    if (xml == nullptr)
        return {};

    for (auto* child = xml->getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();
        if (! velmor::PresetManager::presetSetsParameter (child->getStringAttribute ("id")))
            xml->removeChildElement (child, true);
        child = next;
    }

    juce::MemoryBlock trimmed;
    juce::AudioProcessor::copyXmlToBinary (*xml, trimmed);
    return trimmed.toBase64Encoding();
}

/** The manifest as the framework wrote it, without the entries an earlier run of this tool added. */
juce::String manifestWithoutPresets (const juce::File& manifest, const juce::String& marker)
{
    const auto text = manifest.loadFileAsString();
    const auto at = text.indexOf (marker);
    return (at < 0 ? text : text.substring (0, at)).trimEnd() + "\n";
}

bool replaceFile (const juce::File& file, const juce::String& text)
{
    juce::TemporaryFile temporary (file);
    return temporary.getFile().replaceWithText (text, false, false, "\n") && temporary.overwriteTargetFileWithTemporary();
}

} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: velmor-lv2-presets BUNDLE_FOLDER PLUGIN_URI\n";
        return 2;
    }

    const juce::File bundle (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1])));
    const auto pluginUri = juce::String::fromUTF8 (argv[2]);
    const auto manifest = bundle.getChildFile ("manifest.ttl");

    if (! manifest.existsAsFile())
    {
        std::cerr << "velmor-lv2-presets: no manifest.ttl in " << bundle.getFullPathName() << "\n";
        return 1;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    velmor::VelmorZUV1Processor processor;

    juce::String presetsTtl;
    presetsTtl << "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
                  "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                  "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                  "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                  "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                  "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                  "\n"
                  "<"
               << stateKey (pluginUri) << ">\n"
                                          "\ta rdf:Property ;\n"
                                          "\trdfs:label \"plug-in state\" ;\n"
                                          "\trdfs:comment \"The plug-in's saved state, as its own state string.\" ;\n"
                                          "\trdfs:range atom:String .\n";

    const juce::String marker ("# Factory presets");
    auto manifestText = manifestWithoutPresets (manifest, marker);
    manifestText << "\n"
                 << marker << " (presets.ttl holds their settings).\n";

    std::set<juce::String> uris;
    int count = 0;

    for (const auto& record : processor.getPresetManager().getFactoryPresets())
    {
        const auto uri = pluginUri + "/presets/" + presetSlug (record.name);
        const auto state = presetState (processor, record);

        if (state.isEmpty() || ! uris.insert (uri).second)
        {
            std::cerr << "velmor-lv2-presets: cannot publish \"" << record.name << "\"\n";
            return 1;
        }

        manifestText << "\n<" << uri << ">\n"
                                        "\ta pset:Preset ;\n"
                                        "\tlv2:appliesTo <"
                     << pluginUri << "> ;\n"
                                     "\trdfs:seeAlso <presets.ttl> .\n";

        presetsTtl << "\n<" << uri << ">\n"
                                      "\ta pset:Preset ;\n"
                                      "\tlv2:appliesTo <"
                   << pluginUri << "> ;\n"
                                   "\trdfs:label "
                   << turtleString (record.name) << " ;\n"
                                                    "\trdfs:comment "
                   << turtleString (record.description) << " ;\n"
                                                           "\tstate:state [\n"
                                                           "\t\t<"
                   << stateKey (pluginUri) << "> " << turtleString (state) << "\n"
                                                                              "\t] .\n";
        ++count;
    }

    if (! replaceFile (bundle.getChildFile ("presets.ttl"), presetsTtl) || ! replaceFile (manifest, manifestText))
    {
        std::cerr << "velmor-lv2-presets: cannot write into " << bundle.getFullPathName() << "\n";
        return 1;
    }

    std::cout << "velmor-lv2-presets: " << count << " factory presets\n";
    return 0;
}
