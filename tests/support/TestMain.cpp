#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
    /** A test program started by hand gets what the ctest wrapper (run-isolated.sh) gives it: its
        own HOME, configuration folder, trash, desktop and virtual MIDI folder, all removed at the
        end, so that no test ever writes to the real ones. */
    class IsolatedEnvironment
    {
    public:
        IsolatedEnvironment()
        {
            if (std::getenv ("TEMBREL_TEST_ISOLATED") != nullptr)
                return;

            auto temp = std::filesystem::temp_directory_path() / "tembrel-test.XXXXXX";
            std::string pattern = temp.string();

            if (mkdtemp (pattern.data()) == nullptr)
            {
                std::perror ("cannot make a temporary HOME for the tests");
                std::exit (1);
            }

            root = pattern;
            auto home = root / "home";

            for (auto& folder : { home / ".local/share/Trash/files", home / ".config", home / "Desktop", root / "midi" })
                std::filesystem::create_directories (folder);

            setenv ("HOME", home.c_str(), 1);
            setenv ("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
            setenv ("TEMBREL_VIRTUAL_MIDI_DIR", (root / "midi").c_str(), 1);
            setenv ("TEMBREL_TEST_ISOLATED", "1", 1);
        }

        ~IsolatedEnvironment()
        {
            std::error_code ignored;

            if (! root.empty())
                std::filesystem::remove_all (root, ignored);
        }

    private:
        std::filesystem::path root;
    };
}

int main (int argc, char** argv)
{
    // Before anything reads the environment; removed after everything else has ended.
    IsolatedEnvironment isolated;
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
