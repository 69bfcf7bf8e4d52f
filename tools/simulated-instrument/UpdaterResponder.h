#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <optional>
#include <vector>

/** The instrument's side of the firmware updater's protocol, without any port: the Identity
    Reply of the normal firmware and of the bootloader, erase with the time the instrument is
    away for it, the firmware image (in the bootloader, any of its own SysEx that is no command),
    and the panel-state and alternative inquiries.

    Times are the caller's milliseconds. Calls must not overlap; the caller serialises them.
*/
class UpdaterResponder
{
public:
    struct Settings
    {
        juce::uint16 deviceId = 0x0006;
        juce::String firmwareVersion { "2.1.84" };   // of the normal firmware
        juce::String updatedVersion { "2.2.0" };     // what a received image installs
        bool bootloader = false;
        int eraseMs = 1500;                          // away (silent) after an erase command
        int panelState = 0;                          // the byte of the panel-state reply
    };

    enum class Fault
    {
        none,
        silent,          // takes the updater's messages and answers none
        ignoreErase,     // stays as it is after an erase command
        rejectImage      // stays in the bootloader after an image
    };

    /** What one of the updater's messages was, and the messages that answer it. */
    struct Answer
    {
        juce::String description;
        std::vector<juce::MidiMessage> messages;
    };

    explicit UpdaterResponder (Settings settings);

    /** Nothing when the message is not one of the updater's. */
    std::optional<Answer> receive (const juce::MidiMessage& message, double nowMs);

    void setFault (Fault newFault)                      { fault = newFault; }
    void setBootloader (bool isInBootloader)            { settings.bootloader = isInBootloader; }
    void setFirmwareVersion (const juce::String& v)     { settings.firmwareVersion = v; }
    void setUpdatedVersion (const juce::String& v)      { settings.updatedVersion = v; }
    void setEraseTime (int ms)                          { settings.eraseMs = ms; }
    void setPanelState (int state)                      { settings.panelState = state; }

    bool isBootloader() const noexcept                  { return settings.bootloader; }
    bool isAway (double nowMs) const noexcept           { return nowMs < awayUntil; }
    juce::String getFirmwareVersion() const             { return settings.firmwareVersion; }
    int getNumErases() const noexcept                   { return erases; }
    int getNumImages() const noexcept                   { return images; }
    size_t getLastImageSize() const noexcept            { return lastImageSize; }

    /** The Identity Reply's data bytes (after F0, before F7) for a version text. */
    static std::vector<juce::uint8> identityReplyData (juce::uint16 deviceId, const juce::String& version, bool bootloader);

private:
    Answer answerIdentityRequest() const;
    Answer answerCommand (const juce::uint8* data, int size, double nowMs);
    Answer takeImage (int size);

    Settings settings;
    Fault fault = Fault::none;
    double awayUntil = 0.0;
    int erases = 0, images = 0;
    size_t lastImageSize = 0;
};
