#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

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

    /** Markup nested `levels` deep, "<a><a>...", as a settings value holds it once read. The
        framework's reader spends about 290 bytes of stack a level, so 40,000 overflow an 8 MB
        stack; more would only slow the test. */
    inline juce::String deeplyNestedMarkup (int levels = 40000)
    {
        return juce::String::repeatedString ("<a>", levels);
    }

    /** A settings file, in the framework's XML form, with deeply nested markup as the values of
        "modifiedRows" and "shareBody" (escaped in their attributes, so the file itself is shallow),
        besides "KnobBehavior" = "Rotary". */
    inline void writeSettingsWithDeepValues (const juce::File& file)
    {
        juce::XmlElement properties ("PROPERTIES");
        auto add = [&] (const juce::String& key, const juce::String& value)
        {
            auto* entry = properties.createNewChildElement ("VALUE");
            entry->setAttribute ("name", key);
            entry->setAttribute ("val", value);
        };

        add ("KnobBehavior", "Rotary");
        add ("modifiedRows", deeplyNestedMarkup());
        add ("shareBody", deeplyNestedMarkup());

        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (properties.writeTo (file));
    }

    /** That file as an editor with its librarian saved it at the end: the deep values dropped,
        the librarian's own changed-slot flags stored, the rest kept, nothing set aside. */
    inline void expectSavedWithoutDeepValues (const juce::File& file)
    {
        const auto saved = juce::parseXML (file);
        ASSERT_NE (saved, nullptr);

        const auto* knob = saved->getChildByAttribute ("name", "KnobBehavior");
        ASSERT_NE (knob, nullptr);
        EXPECT_EQ (knob->getStringAttribute ("val"), "Rotary");
        EXPECT_EQ (saved->getChildByAttribute ("name", "shareBody"), nullptr);

        const auto* rows = saved->getChildByAttribute ("name", "modifiedRows");
        ASSERT_NE (rows, nullptr);
        EXPECT_NE (rows->getChildByName ("modifiedRows"), nullptr);
        EXPECT_TRUE (file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.unreadable").isEmpty());
    }

    /** Names that are bytes, not text, between `prefix` and `extension`. JUCE's directory scanner sizes a
        name by its text, which ends at the stray 0x80, then copies every byte: the first overruns
        the heap by far, and the program dies in malloc soon after. The second is an overlong "/",
        which text reads as another name. */
    inline std::vector<std::string> nonTextNames (const std::string& prefix, const std::string& extension)
    {
        return { prefix + "x\x80" + std::string (200, 'y') + extension, prefix + "over\xc0\xaf" "long" + extension };
    }

    /** Entries under those names, made in the folders a test names and removed with it: JUCE's
        own deletion would list them through its scanner. */
    class NonTextEntries
    {
    public:
        NonTextEntries() = default;
        ~NonTextEntries()
        {
            for (auto& path : made)
            {
                std::error_code error;
                std::filesystem::remove_all (path, error);
            }
        }

        /** Each name in `folder`, as a file holding `content` or as a folder; returns their raw paths. */
        std::vector<std::string> make (const juce::File& folder, const std::string& extension, bool asFolders = false,
                                       const std::string& content = "bytes", const std::string& prefix = {})
        {
            std::vector<std::string> paths;
            std::filesystem::create_directories (folder.getFullPathName().toStdString());

            for (auto& name : nonTextNames (prefix, extension))
            {
                const auto path = folder.getFullPathName().toStdString() + "/" + name;

                if (asFolders)
                    std::filesystem::create_directory (path);
                else
                    std::ofstream (path, std::ios::binary) << content;

                EXPECT_TRUE (std::filesystem::exists (path)) << path;
                paths.push_back (path);
                made.push_back (path);
            }

            return paths;
        }

    private:
        std::vector<std::string> made;

        NonTextEntries (const NonTextEntries&) = delete;
        NonTextEntries& operator= (const NonTextEntries&) = delete;
    };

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
