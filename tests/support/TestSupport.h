#pragma once

#include <juce_events/juce_events.h>
#include <functional>

namespace testsupport
{
    /** Runs the message loop until `done` holds or `timeoutMs` passes; true when it held. */
    inline bool runMessageLoopUntil (const std::function<bool()>& done, int timeoutMs = 5000)
    {
        auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! done())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }

        return true;
    }

    inline void runMessageLoopFor (int ms)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
    }
}
