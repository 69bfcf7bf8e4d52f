#include "QuorAutomationTimers.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

QuorAutomationTimers::QuorAutomationTimers (juce::AudioProcessor& processor)
    : owner (processor)
{
}

QuorAutomationTimers::~QuorAutomationTimers()
{
    for (int i = 0; i < numGestures; ++i)
    {
        inGesture[(size_t) i] = false;
        stopTimer (i);
    }
}

void QuorAutomationTimers::startAutomation (int index)
{
    if (! juce::isPositiveAndBelow (index, numGestures))
        return;

    lastChange[(size_t) index] = juce::Time::getMillisecondCounter();

    // A change inside an open gesture only moves its end: the running timer finds that out when
    // it fires, so a stream of changes restarts no timer. Each parameter's gesture ends by its own
    // timer: another parameter starting never ends it.
    if (inGesture[(size_t) index])
        return;

    owner.beginParameterChangeGesture (index);
    inGesture[(size_t) index] = true;
    lastParam = index;
    startTimer (index, gestureMilliseconds);
}

void QuorAutomationTimers::timerCallback (int timerId)
{
    if (! juce::isPositiveAndBelow (timerId, numGestures))
        return;

    auto quiet = (int) (juce::Time::getMillisecondCounter() - lastChange[(size_t) timerId]);

    if (inGesture[(size_t) timerId] && quiet < gestureMilliseconds)
        return startTimer (timerId, gestureMilliseconds - quiet);

    if (inGesture[(size_t) timerId])
        owner.endParameterChangeGesture (timerId);

    lastParam = -1;
    inGesture[(size_t) timerId] = false;
    stopTimer (timerId);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
