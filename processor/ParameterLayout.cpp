/*
 * Builds the host layout by walking the parameter table once and adding one framework parameter
 * per row. The row's kind picks a float, a choice or a bool, so host order is table order.
 */
#include "processor/ParameterLayout.h"

#include "params/Parameters.h"

namespace velmor
{

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& row : params::table)
    {
        const juce::ParameterID id { row.id, params::versionHint };

        switch (row.kind)
        {
            case params::Kind::real:
                // The final false turns off symmetric skew, so the skew factor bends the whole
                // span from minimum to maximum.
                layout.add (std::make_unique<juce::AudioParameterFloat> (
                    id, row.name, juce::NormalisableRange<float> (row.minimum, row.maximum, row.step, row.skew, false),
                    row.defaultValue));
                break;

            case params::Kind::choice:
            {
                juce::StringArray names;
                for (int i = 0; i < params::numChoices (row); ++i)
                    names.add (row.choices[(size_t) i]);
                // The float default is truncated to an index: 2.0 selects the third name.
                layout.add (std::make_unique<juce::AudioParameterChoice> (id, row.name, names, (int) row.defaultValue));
                break;
            }

            case params::Kind::toggle:
                // Only a default above 0.5 starts the toggle on.
                layout.add (std::make_unique<juce::AudioParameterBool> (id, row.name, row.defaultValue > 0.5f));
                break;
        }
    }
    return layout;
}

} // namespace velmor
