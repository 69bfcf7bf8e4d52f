/*
 * Turns termination signals into an orderly quit on the message thread. The signal handler writes
 * a byte to a pipe, the event loop sees it and calls drain, and the open dialogs are then
 * dismissed. A timer checks until they are gone or the time limit has passed, and then the quit
 * callback runs.
 */
#include "QuitSignals.h"

#if JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <csignal>
 #include <fcntl.h>
 #include <unistd.h>

namespace
{
    constexpr int handledSignals[] = { SIGTERM, SIGINT };
    volatile sig_atomic_t wakeUpWriteEnd = -1;
    struct sigaction previousActions[std::size (handledSignals)];

    // May interrupt any code, so it calls only write, which is async-signal-safe, and puts errno
    // back for the code it interrupted.
    void wakeMessageThread (int)
    {
        const auto savedErrno = errno;
        const char byte = 1;
        [[maybe_unused]] auto written = ::write (wakeUpWriteEnd, &byte, 1);
        errno = savedErrno;
    }
}

QuitSignals::QuitSignals (std::function<void()> callback) : onQuitRequest (std::move (callback))
{
    // Non-blocking at both ends: a full pipe cannot stall the handler, and drain's loop ends when
    // the pipe is empty. On failure the descriptors stay -1 and the destructor has nothing to
    // undo.
    if (::pipe2 (wakeUp, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    wakeUpWriteEnd = wakeUp[1];
    juce::LinuxEventLoop::registerFdCallback (wakeUp[0], [this] (int) { drain(); });

    struct sigaction action {};
    action.sa_handler = wakeMessageThread;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;

    for (size_t i = 0; i < std::size (handledSignals); ++i)
        ::sigaction (handledSignals[i], &action, &previousActions[i]);
}

QuitSignals::~QuitSignals()
{
    stopTimer();

    if (wakeUp[0] < 0)
        return;

    // Handlers go back before the pipe closes, so no late signal writes to a closed descriptor.
    for (size_t i = 0; i < std::size (handledSignals); ++i)
        ::sigaction (handledSignals[i], &previousActions[i], nullptr);

    juce::LinuxEventLoop::unregisterFdCallback (wakeUp[0]);
    wakeUpWriteEnd = -1;
    ::close (wakeUp[0]);
    ::close (wakeUp[1]);
}

void QuitSignals::drain()
{
    char bytes[16];
    while (::read (wakeUp[0], bytes, sizeof (bytes)) > 0) {}

    quitAfterDismissingDialogs();
}

#else

// Other systems end the application through their own session messages.
QuitSignals::QuitSignals (std::function<void()> callback) : onQuitRequest (std::move (callback)) {}
QuitSignals::~QuitSignals() = default;

#endif

// Quitting under an open dialog leaves the framework to free it during its own shut-down, which
// aborts; a dismissed one has run its callback and gone first.
void QuitSignals::quitAfterDismissingDialogs()
{
    juce::PopupMenu::dismissAllActiveMenus();

    if (auto* modal = juce::ModalComponentManager::getInstanceWithoutCreating())
        modal->cancelAllModalComponents();

    dismissalStarted = juce::Time::getMillisecondCounter();
    // Checked at once, so with nothing open the quit does not wait for a timer tick.
    timerCallback();
}

void QuitSignals::timerCallback()
{
    auto* modal = juce::ModalComponentManager::getInstanceWithoutCreating();
    auto dialogsGone = modal == nullptr || modal->getNumModalComponents() == 0;

    // Unsigned subtraction keeps the elapsed time right when the millisecond counter wraps.
    if (! dialogsGone && juce::Time::getMillisecondCounter() - dismissalStarted < (juce::uint32) longestDismissalMs)
    {
        startTimer (20);
        return;
    }

    stopTimer();
    onQuitRequest();
}
