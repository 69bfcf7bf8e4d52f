// The window tests draw on a private X server of their own, started before the first test and
// ended with the test program (JUCE still talks to it after the last test): no display of the
// machine is needed or touched, and parallel test programs never share one.
#include <gtest/gtest.h>
#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    class XvfbEnvironment final : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            int ends[2];
            ASSERT_EQ (::pipe (ends), 0);
            ::fcntl (ends[0], F_SETFD, FD_CLOEXEC);

            // Everything the child needs is made before the fork: it only closes, duplicates and execs.
            auto fd = std::to_string (ends[1]);
            const char* argv[] = { "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1280x1024x24", nullptr };
            auto quiet = ::open ("/dev/null", O_WRONLY | O_CLOEXEC);

            pid = ::fork();

            if (pid == 0)
            {
                ::prctl (PR_SET_PDEATHSIG, SIGTERM);   // ends (cleanly) with the test program, however that ends
                ::dup2 (quiet, STDERR_FILENO);
                ::dup2 (quiet, STDOUT_FILENO);
                ::execvp (argv[0], const_cast<char* const*> (argv));
                ::_exit (127);
            }

            ::close (ends[1]);
            ::close (quiet);
            auto display = readDisplayNumber (ends[0]);
            ::close (ends[0]);

            ASSERT_FALSE (display.empty()) << "Xvfb did not start (is the xvfb package installed?)";
            ::setenv ("DISPLAY", (":" + display).c_str(), 1);

            // JUCE ignores X errors in applications only: a bare server lacks the atoms a window
            // manager would add, and requests that name them must not end a test program either.
            XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        }

    private:
        // The server writes its display number once it accepts connections.
        static std::string readDisplayNumber (int fd)
        {
            std::string number;
            pollfd waiting { fd, POLLIN, 0 };
            char c = 0;

            while (::poll (&waiting, 1, 10000) > 0 && ::read (fd, &c, 1) == 1 && c != '\n')
                number += c;

            return c == '\n' ? number : std::string();
        }

        pid_t pid = -1;
    };

    [[maybe_unused]] auto* const xvfb = ::testing::AddGlobalTestEnvironment (new XvfbEnvironment);
}
