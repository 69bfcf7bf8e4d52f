#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

/** Whether the device's cable is in, as the file TEMBREL_SEQUENCER_STANDIN_PLUG says: "unplugged",
    or any other text (none, or no file, at first) while it is plugged in. A new text is a new
    plugging: the kernel deletes a departed device's client and every connection with it, and the
    device plugged in again starts with none. Without the variable the device stays plugged in. */
class DevicePlug
{
public:
    explicit DevicePlug (const char* controlFilePath);

    /** The plugging under way, or none while the device is unplugged. Reads the file each time, so
        that a test can pull the cable at any moment. */
    std::optional<uint64_t> current();

private:
    std::string readState() const;

    const std::string path;
    std::mutex lock;
    std::string lastState;
    uint64_t plugging = 0;
};
