#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

/** Files that are not what their names promise, put where the system reads files: each must be
    skipped, none may block or exhaust the reader. */
namespace hostilefiles
{
    enum class Kind { fifo, deviceLink, directory, oversized };

    struct Case
    {
        const char* name;
        Kind kind;
    };

    inline const Case allKinds[] = {
        { "FIFO", Kind::fifo },
        { "link to /dev/zero", Kind::deviceLink },
        { "directory", Kind::directory },
        { "oversized", Kind::oversized },
    };

    /** Makes `file` of the kind; an oversized file is sparse, so 3 GB cost no disk. */
    inline void make (const juce::File& file, Kind kind)
    {
        file.getParentDirectory().createDirectory();
        file.deleteRecursively();
        const auto path = file.getFullPathName().toStdString();

        switch (kind)
        {
            case Kind::fifo:        ASSERT_EQ (::mkfifo (path.c_str(), 0600), 0); break;
            case Kind::deviceLink:  ASSERT_EQ (::symlink ("/dev/zero", path.c_str()), 0); break;
            case Kind::directory:   ASSERT_TRUE (file.createDirectory()); break;
            case Kind::oversized:
            {
                auto fd = ::open (path.c_str(), O_WRONLY | O_CREAT, 0600);
                ASSERT_GE (fd, 0);
                EXPECT_EQ (::ftruncate (fd, (off_t) 3 << 30), 0);
                ::close (fd);
                break;
            }
        }
    }

    /** Ends the test program when a start that should take a moment has taken far longer: a
        reader blocked on a FIFO would otherwise hang the run for good. */
    class HangGuard
    {
    public:
        explicit HangGuard (const char* what, int seconds = 60)
            : watcher ([this, what, seconds]
              {
                  std::unique_lock<std::mutex> guard (lock);

                  if (! ended.wait_for (guard, std::chrono::seconds (seconds), [this] { return done; }))
                  {
                      std::fprintf (stderr, "Hung for %d s: %s\n", seconds, what);
                      std::_Exit (1);
                  }
              })
        {
        }

        ~HangGuard()
        {
            {
                std::lock_guard<std::mutex> guard (lock);
                done = true;
            }
            ended.notify_all();
            watcher.join();
        }

    private:
        std::mutex lock;
        std::condition_variable ended;
        bool done = false;
        std::thread watcher;
    };
}
