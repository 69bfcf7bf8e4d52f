/*
 * Builds a throwaway folder tree and points the environment at it. When the marker variable is
 * already set, root stays empty and the destructor removes nothing.
 */
#include "IsolatedEnvironment.h"

#include <cstdio>
#include <cstdlib>
#include <string>

IsolatedEnvironment::IsolatedEnvironment()
{
    if (std::getenv ("TEMBREL_TEST_ISOLATED") != nullptr)
        return;

    auto temp = std::filesystem::temp_directory_path() / "tembrel-test.XXXXXX";
    std::string pattern = temp.string();

    // Writes the real name over the X's in pattern.
    if (mkdtemp (pattern.data()) == nullptr)
    {
        std::perror ("cannot make a temporary HOME");
        std::exit (1);
    }

    root = pattern;
    auto home = root / "home";

    for (auto& folder : { home / ".local/share/Trash/files", home / ".config", home / "Desktop", root / "midi" })
        std::filesystem::create_directories (folder);

    setenv ("HOME", home.c_str(), 1);
    setenv ("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv ("TEMBREL_VIRTUAL_MIDI_DIR", (root / "midi").c_str(), 1);
    // Child programs that inherit this use the same tree instead of making one.
    setenv ("TEMBREL_TEST_ISOLATED", "1", 1);
}

IsolatedEnvironment::~IsolatedEnvironment()
{
    std::error_code ignored;

    if (! root.empty())
        std::filesystem::remove_all (root, ignored);
}
