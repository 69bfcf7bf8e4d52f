// GUI tests draw on a private X server of their own (XvfbServer.cpp), started before the first
// test and ended with the test program (JUCE still talks to it after the last test).
#include <gtest/gtest.h>

#include "XvfbServer.h"

namespace
{
    class XvfbEnvironment final : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            ASSERT_TRUE (startPrivateXServer()) << "Xvfb did not start (is the xvfb package installed?)";
        }
    };

    [[maybe_unused]] auto* const xvfb = ::testing::AddGlobalTestEnvironment (new XvfbEnvironment);
}
