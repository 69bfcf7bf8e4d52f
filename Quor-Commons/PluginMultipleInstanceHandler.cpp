/*
 * Keeps one shared broadcaster for the process, created on the first request and dropped by an
 * explicit call, with the static pointer guarded by one lock.
 */
#include "PluginMultipleInstanceHandler.h"

PluginMultipleInstanceHandler* PluginMultipleInstanceHandler::_singletonInstance = nullptr;
juce::CriticalSection PluginMultipleInstanceHandler::_singletonLock;

PluginMultipleInstanceHandler::~PluginMultipleInstanceHandler()
{
    removeAllActionListeners();

    const juce::ScopedLock lock (_singletonLock);

    // After deleteInstance() the pointer is already null or belongs to a newer instance, which
    // must stay.
    if (_singletonInstance == this)
        _singletonInstance = nullptr;
}

PluginMultipleInstanceHandler* PluginMultipleInstanceHandler::getInstance()
{
    // Under the lock even when it is set: the last instance may be deleting it on another thread.
    const juce::ScopedLock lock (_singletonLock);
    // The lock is re-entrant, so a nested call during construction would get in; it receives null
    // instead.
    static bool creating = false;

    if (_singletonInstance == nullptr && ! creating)
    {
        creating = true;
        _singletonInstance = new PluginMultipleInstanceHandler();
        creating = false;
    }

    return _singletonInstance;
}

void PluginMultipleInstanceHandler::deleteInstance()
{
    PluginMultipleInstanceHandler* doomed = nullptr;
    {
        const juce::ScopedLock lock (_singletonLock);
        // Detached under the lock, deleted outside it.
        std::swap (doomed, _singletonInstance);
    }
    delete doomed;
}
