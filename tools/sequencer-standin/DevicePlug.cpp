/*
 * Rereads a control file on each call and gives a number for the current plugging, or nothing
 * while unplugged; a changed text counts as a new plugging.
 */
#include "DevicePlug.h"

#include <fstream>
#include <sstream>

namespace
{
    const std::string unplugged = "unplugged";

    std::string trimmed (const std::string& text)
    {
        const auto first = text.find_first_not_of (" \t\r\n");
        const auto last = text.find_last_not_of (" \t\r\n");
        return first == std::string::npos ? std::string() : text.substr (first, last - first + 1);
    }
}

DevicePlug::DevicePlug (const char* controlFilePath) : path (controlFilePath != nullptr ? controlFilePath : "")
{
}

std::optional<uint64_t> DevicePlug::current()
{
    // Read under the lock: a state read earlier must not come in after a later one.
    const std::lock_guard<std::mutex> guard (lock);
    const auto state = readState();

    if (state != lastState)
    {
        lastState = state;
        // Unplugging counts too, so a device seen unplugged and then back with the same text still
        // gets a new number.
        ++plugging;
    }

    if (state == unplugged)
        return {};

    return plugging;
}

std::string DevicePlug::readState() const
{
    if (path.empty())
        return {};

    // A file that cannot be opened reads as empty text, which counts as plugged in.
    std::ifstream file (path);
    std::stringstream text;
    text << file.rdbuf();
    return trimmed (text.str());
}
