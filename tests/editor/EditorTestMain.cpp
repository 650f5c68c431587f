/*
 * Sets up GoogleTest, then JUCE's GUI runtime and an X error handler, and runs every test.
 */
#include "host/PluginHost.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    velmor::host::installQuietXErrorHandler();
    return RUN_ALL_TESTS();
}
