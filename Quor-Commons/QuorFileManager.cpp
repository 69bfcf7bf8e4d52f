#include "QuorFileManager.h"

#if JUCE_LINUX || JUCE_BSD
 #include <fcntl.h>
 #include <sys/resource.h>
 #include <sys/syscall.h>
 #include <sys/wait.h>
 #include <unistd.h>
 #include <cerrno>
 #include <string>
 #include <vector>
#endif

namespace
{
    class DesktopFileManager : public QuorFileManager
    {
    public:
        bool reveal (const juce::File& fileOrFolder) override
        {
            const auto folder = fileOrFolder.isDirectory() ? fileOrFolder : fileOrFolder.getParentDirectory();
            return startDetached ({ "xdg-open", folder.getFullPathName() });
        }

        bool moveToTrash (const juce::File& fileOrFolder) override
        {
            return fileOrFolder.moveToTrash();
        }
    };

   #if JUCE_LINUX || JUCE_BSD
    /** The executable that a program name stands for: itself when it is a path, else the first
        match on PATH; empty when there is none. */
    std::string findExecutable (const juce::String& program)
    {
        if (program.containsChar ('/'))
            return ::access (program.toRawUTF8(), X_OK) == 0 ? program.toStdString() : std::string();

        for (auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
        {
            if (! juce::File::isAbsolutePath (folder))
                continue;

            const auto candidate = juce::File (folder).getChildFile (program);

            if (candidate.existsAsFile() && ::access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
                return candidate.getFullPathName().toStdString();
        }

        return {};
    }

    /** Runs in the forked program only: async-signal-safe calls alone. */
    [[noreturn]] void becomeProgram (const char* path, char* const* argv, int highestFd)
    {
        const int nothing = ::open ("/dev/null", O_RDWR);

        for (int stream = 0; stream <= 2; ++stream)
            ::dup2 (nothing, stream);

        // Nothing of ours (MIDI sockets, pipes, files) stays open in the file manager.
       #ifdef SYS_close_range
        if (::syscall (SYS_close_range, 3u, ~0u, 0u) != 0)
       #endif
            for (int fd = 3; fd <= highestFd; ++fd)
                ::close (fd);

        ::execv (path, argv);
        ::_exit (127);
    }
   #endif
}

bool QuorFileManager::startDetached (const juce::StringArray& arguments)
{
    if (arguments.isEmpty())
        return false;

   #if JUCE_LINUX || JUCE_BSD
    const auto path = findExecutable (arguments[0]);

    if (path.empty())
        return false;

    // Everything the children need is made before forking: after it they may not allocate.
    std::vector<std::string> texts;

    for (auto& argument : arguments)
        texts.push_back (argument.toStdString());

    std::vector<char*> argv;

    for (auto& text : texts)
        argv.push_back (text.data());

    argv.push_back (nullptr);

    rlimit limit {};
    const int highestFd = ::getrlimit (RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                            ? (int) juce::jmin ((rlim_t) 65535, limit.rlim_cur) : 65535;

    // A go-between starts the program and ends at once: the program is handed to init, which
    // reaps it, and the go-between is reaped here, so no zombie stays behind.
    const auto goBetween = ::fork();

    if (goBetween < 0)
        return false;

    if (goBetween == 0)
    {
        ::setsid();
        const auto program = ::fork();

        if (program == 0)
            becomeProgram (path.c_str(), argv.data(), highestFd);

        ::_exit (program > 0 ? 0 : 1);
    }

    int status = 0;

    while (::waitpid (goBetween, &status, 0) < 0)
        if (errno != EINTR)
            return errno == ECHILD;   // a host that ignores its children has it reaped already

    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
   #else
    juce::ChildProcess process;
    return process.start (arguments, 0);
   #endif
}

std::shared_ptr<QuorFileManager> QuorFileManager::createForThisMachine()
{
    return std::make_shared<DesktopFileManager>();
}
