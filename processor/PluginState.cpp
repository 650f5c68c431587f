/*
 * Saves and restores the parameter tree as the host's state blob. Writing stamps the current
 * preset's name and signature and a schema number onto the live tree, then wraps its XML with the
 * framework's binary helper. Restoring unwraps and parses that XML here and refuses a root tag of
 * the wrong name. It then renames the root to the live type, strips repeated attributes and fills
 * missing or NaN values with current ones. Finally it replaces the state and re-selects the preset
 * by name, falling back to the signature.
 */
#include "processor/PluginState.h"

#include "presets/PresetManager.h"
#include "presets/SafeXml.h"

#include <cmath>

namespace velmor
{

namespace
{
    const juce::Identifier currentPresetNameId { "currentPresetName" };
    const juce::Identifier currentPresetSignatureId { "currentPresetSignature" };
    const juce::Identifier stateSchemaVersionId { "stateSchemaVersion" };
    const juce::Identifier valueId { "value" };

    // The first four bytes of a wrapped blob, read little-endian; any other value is rejected
    // before any text is read.
    constexpr juce::uint32 blobMagic = 0x21324356;

    // The first match wins, so when names repeat the earliest preset is chosen; -1 means no match.
    int findByName (const std::vector<PresetRecord>& list, const juce::String& name)
    {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].name == name)
                return (int) i;
        return -1;
    }

    // Uses the same first-match rule, but computes signature() for each record until one matches.
    int findBySignature (const std::vector<PresetRecord>& list, const juce::String& signature)
    {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].signature() == signature)
                return (int) i;
        return -1;
    }

    /** The XML document inside the framework's binary wrapper, or nullptr for anything else. */
    std::unique_ptr<juce::XmlElement> unwrapBlob (const void* data, int sizeInBytes)
    {
        // After the eight header bytes (magic and declared length), at least one byte of text must
        // follow.
        if (data == nullptr || sizeInBytes <= 8)
            return nullptr;

        const auto* bytes = static_cast<const char*> (data);
        if (juce::ByteOrder::littleEndianInt (bytes) != blobMagic)
            return nullptr;

        // A declared length of zero, or one that turns negative as an int, is refused.
        const auto declared = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
        if (declared <= 0)
            return nullptr;

        // A declared length larger than the bytes present is clipped: 100 declared in a 60-byte
        // blob reads 52.
        const int length = juce::jmin (declared, sizeInBytes - 8);
        juce::String text;
        if (! decodeStoredText (bytes + 8, (size_t) length, text))
            return nullptr;

        return parseStoredXml (text);
    }

    /** A hand-edited state may repeat an attribute; the parameters read the first one, so only that
        one is kept, or the next save would carry both and restore differently. */
    void dropRepeatedProperties (juce::ValueTree tree)
    {
        // A tree with zero or one property cannot repeat one, so only its children are visited.
        if (tree.getNumProperties() > 1)
        {
            juce::Array<juce::Identifier> seen;
            bool repeated = false;
            // addIfNotAlreadyThere returns false for a name already seen, which flags a repeat;
            // seen keeps first-seen order.
            for (int i = 0; i < tree.getNumProperties(); ++i)
                repeated |= ! seen.addIfNotAlreadyThere (tree.getPropertyName (i));

            if (repeated)
            {
                // The value getProperty finds for each name is saved first, because
                // removeAllProperties empties the tree before it is rebuilt with one entry per
                // name.
                juce::NamedValueSet firsts;
                for (const auto& name : seen)
                    firsts.set (name, tree.getProperty (name));
                tree.removeAllProperties (nullptr);
                for (const auto& property : firsts)
                    tree.setProperty (property.name, property.value, nullptr);
            }
        }

        // Recurses so that every PARAM child and any nested tree is cleaned too.
        for (auto child : tree)
            dropRepeatedProperties (child);
    }

    /** Parameters the state says nothing usable about keep their current values: a missing child
        would otherwise reset its parameter to the default, and a value that is not a number would
        poison it. */
    void keepCurrentValuesWhereUnusable (juce::AudioProcessorValueTreeState& state, juce::ValueTree& restored)
    {
        for (auto* parameter : state.processor.getParameters())
        {
            const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            if (ranged == nullptr)
                continue;

            const auto& id = ranged->paramID;
            // The tree stores real values, so the normalised value is converted: a 0–100 range at
            // 0.7 gives 70.
            const auto current = ranged->convertFrom0to1 (ranged->getValue());
            bool mentioned = false;

            // Every child naming the parameter is checked: the framework takes the last one.
            for (auto child : restored)
            {
                if (child.getProperty ("id").toString() != id)
                    continue;

                mentioned = true;
                // Only a value that reads as NaN is replaced; a mentioned child that has no value
                // property is left as it is.
                if (child.hasProperty (valueId) && std::isnan ((double) child.getProperty (valueId)))
                    child.setProperty (valueId, current, nullptr);
            }

            if (! mentioned)
            {
                juce::ValueTree child ("PARAM");
                child.setProperty ("id", id, nullptr);
                child.setProperty (valueId, current, nullptr);
                restored.appendChild (child, nullptr);
            }
        }
    }
}

void writePluginState (juce::AudioProcessorValueTreeState& state, const PresetManager& presets,
                       juce::MemoryBlock& destination)
{
    const auto* current = presets.getCurrentPreset();
    // With no current preset, the name is stored as "Default" and the signature as empty, and
    // restore skips an empty signature.
    state.state.setProperty (currentPresetNameId, current != nullptr ? current->name : juce::String ("Default"), nullptr);
    state.state.setProperty (currentPresetSignatureId, current != nullptr ? current->signature() : juce::String(), nullptr);
    state.state.setProperty (stateSchemaVersionId, 1, nullptr);

    const auto copy = state.copyState();

    // If XML creation fails, destination is left untouched.
    if (auto xml = copy.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

void restorePluginState (juce::AudioProcessorValueTreeState& state, PresetManager& presets,
                         const void* data, int sizeInBytes)
{
    const auto xml = unwrapBlob (data, sizeInBytes);

    // The root tag is compared case-insensitively, so a root that differs only in case is accepted
    // and renamed below.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (state.state.getType().toString()))
        return;

    auto restored = juce::ValueTree::fromXml (*xml);
    if (! restored.isValid())
        return;

    // Keep the tree's own type, so a later save writes the canonical root name.
    if (restored.getType() != state.state.getType())
    {
        // For example, a root read back as "parameters" is rebuilt as the live type, with the same
        // properties and children.
        juce::ValueTree renamed (state.state.getType());
        renamed.copyPropertiesAndChildrenFrom (restored, nullptr);
        restored = renamed;
    }

    // Repeats go first so the NaN and missing checks see one value per attribute. Both steps must
    // finish before replaceState, which is what pushes values into the parameters.
    dropRepeatedProperties (restored);
    keepCurrentValuesWhereUnusable (state, restored);
    state.replaceState (restored);

    // A blob without these properties yields empty strings, and the current preset selection is
    // then left as it was.
    const auto name = restored.getProperty (currentPresetNameId).toString();
    const auto signature = restored.getProperty (currentPresetSignatureId).toString();
    const auto& list = presets.getPresets();

    // The signature is tried only when the name is empty or unmatched.
    int found = name.isNotEmpty() ? findByName (list, name) : -1;

    if (found < 0 && signature.isNotEmpty())
        found = findBySignature (list, signature);

    if (found >= 0)
        presets.setCurrentIndex (found);
}

} // namespace velmor
