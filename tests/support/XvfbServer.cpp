// A private X server for programs that draw (tests and benchmarks): started once, ended with the
// program however it ends. No display of the machine is needed or touched, and parallel programs
// never share one.
#include "XvfbServer.h"

#include <X11/Xlib.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    // The server writes its display number once it accepts connections.
    std::string readDisplayNumber (int fd)
    {
        std::string number;
        pollfd waiting { fd, POLLIN, 0 };
        char c = 0;

        while (::poll (&waiting, 1, 10000) > 0 && ::read (fd, &c, 1) == 1 && c != '\n')
            number += c;

        return c == '\n' ? number : std::string();
    }
}

bool startPrivateXServer()
{
    int ends[2];
    if (::pipe (ends) != 0)
        return false;

    ::fcntl (ends[0], F_SETFD, FD_CLOEXEC);

    // Everything the child needs is made before the fork: it only closes, duplicates and execs.
    auto fd = std::to_string (ends[1]);
    const char* argv[] = { "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1280x1024x24", nullptr };
    auto quiet = ::open ("/dev/null", O_WRONLY | O_CLOEXEC);

    if (::fork() == 0)
    {
        ::prctl (PR_SET_PDEATHSIG, SIGTERM);   // ends (cleanly) with the program, however that ends
        ::dup2 (quiet, STDERR_FILENO);
        ::dup2 (quiet, STDOUT_FILENO);
        ::execvp (argv[0], const_cast<char* const*> (argv));
        ::_exit (127);
    }

    ::close (ends[1]);
    ::close (quiet);
    auto display = readDisplayNumber (ends[0]);
    ::close (ends[0]);

    if (display.empty())
        return false;

    ::setenv ("DISPLAY", (":" + display).c_str(), 1);

    // JUCE ignores X errors in applications only: a bare server lacks the atoms a window manager
    // would add, and requests that name them must not end the program either.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    return true;
}
