/*
 * Chooses the MIDI backend: virtual ports when an environment variable names an existing folder,
 * the system's ports otherwise, and always on Windows.
 */
#include "QuorMidiPortSystem.h"
#include "JuceMidiPortSystem.h"

#if ! JUCE_WINDOWS
 #include "VirtualMidiPortSystem.h"
 #include <filesystem>
#endif

std::shared_ptr<QuorMidiPortSystem> QuorMidiPortSystem::createForThisMachine()
{
   #if ! JUCE_WINDOWS
    auto folderName = juce::SystemStats::getEnvironmentVariable ("TEMBREL_VIRTUAL_MIDI_DIR", {});

    if (folderName.isNotEmpty())
    {
        // Relative names count from the working folder. juce::File::isDirectory also says yes to a socket.
        auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (folderName);
        // Passing an error code keeps is_directory from throwing; a failed lookup counts as no
        // folder.
        std::error_code error;

        if (std::filesystem::is_directory (folder.getFullPathName().toStdString(), error))
            return std::make_shared<VirtualMidiPortSystem> (folder);
    }
   #endif

    return std::make_shared<JuceMidiPortSystem>();
}
