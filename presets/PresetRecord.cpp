#include "presets/PresetRecord.h"

namespace velmor
{

juce::String PresetRecord::signature() const
{
    // Placeholder until the preset work lands: identifies the values, not the name.
    juce::String text;
    text << mode << "|" << speed << "|" << range << "|" << resonance << "|" << mix;
    return juce::String::toHexString (text.hashCode64());
}

} // namespace velmor
