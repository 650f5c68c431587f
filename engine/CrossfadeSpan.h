#pragma once

namespace velmor
{

/** Tells a chain to crossfade across one block from the shadow core (old) to the main core (new). */
struct CrossfadeSpan
{
    bool active = false;
    float start = 0.0f;
    float increment = 0.0f;
};

} // namespace velmor
