/*
 * Plays the instrument's part in a firmware update, turning each incoming SysEx message into a
 * description and any replies. `receive` filters messages, applies silence and passes the rest to
 * an identity reply or to the command switch. The bootloader flag in `settings` drives the cycle:
 * an erase sets it and starts a silent period, and an accepted image clears it and installs the
 * updated version. Time comes in through `nowMs`, so there is no clock or timer here.
 */
#include "UpdaterResponder.h"

namespace
{
    juce::MidiMessage sysexOf (const std::vector<juce::uint8>& data)
    {
        return juce::MidiMessage::createSysExMessage (data.data(), (int) data.size());
    }

    // The size test comes first so that the byte reads stay in range. Byte 1, the device address,
    // is not compared, so a request to any address matches.
    bool isIdentityRequest (const juce::uint8* data, int size)
    {
        return size == 4 && data[0] == 0x7E && data[2] == 0x06 && data[3] == 0x01;
    }

    // Commands of the updater, after 04 and the device byte.
    constexpr juce::uint8 eraseCommand = 0x11, panelStateCommand = 0x31, alternativeInquiryCommand = 0x16;
}

UpdaterResponder::UpdaterResponder (Settings initialSettings) : settings (std::move (initialSettings)) {}

std::vector<juce::uint8> UpdaterResponder::identityReplyData (juce::uint16 deviceId, const juce::String& version, bool bootloader)
{
    juce::StringArray parts;
    // Splits at dots and at "p": "2.1.84p3" gives 2, 1, 84 and 3. A missing part reads as an empty
    // string and so counts as 0.
    parts.addTokens (version, ".p", {});
    const int a = parts[0].getIntValue(), b = parts[1].getIntValue(), c = parts[2].getIntValue(), p = parts[3].getIntValue();

    std::vector<juce::uint8> data { 0x7E, 0x7F, 0x06, 0x02, 0x04, (juce::uint8) (deviceId >> 8), (juce::uint8) (deviceId & 0x7F),
                                    0x00, 0x00, 0x00, 0x00, 0x00, 0x00 };

    if (deviceId == 0x0006)
    {
        // The Tembrel's version number a × 1000 + b × 100 + c, low seven bits first; 48 01 is its bootloader.
        auto v = a * 1000 + b * 100 + c;
        // For 2.1.84, v is 2184 = 17 × 128 + 8, so the two bytes are 08 11. Two seven-bit bytes
        // hold at most 16383.
        data[11] = bootloader ? 0x48 : (juce::uint8) (v & 0x7F);
        data[12] = bootloader ? 0x01 : (juce::uint8) ((v >> 7) & 0x7F);
    }
    else
    {
        data[9] = (juce::uint8) (p & 0x7F);
        data[10] = (juce::uint8) (a & 0x7F);
        data[11] = (juce::uint8) (b & 0x7F);
        data[12] = (juce::uint8) (c & 0x7F);
    }

    return data;
}

std::optional<UpdaterResponder::Answer> UpdaterResponder::receive (const juce::MidiMessage& message, double nowMs)
{
    if (! message.isSysEx())
        return std::nullopt;

    auto* data = message.getSysExData();
    auto size = message.getSysExDataSize();
    auto identityRequest = isIdentityRequest (data, size);
    // The minimum of three bytes also covers the reads of `data[2]` below and in `answerCommand`.
    auto isOwn = size >= 3 && data[0] == 0x04 && data[1] == (settings.deviceId & 0x7F);

    // In normal mode the instrument's own messages other than these are not the updater's.
    auto isCommand = isOwn && (data[2] == eraseCommand || data[2] == panelStateCommand
                               || data[2] == alternativeInquiryCommand || settings.bootloader);

    if (! identityRequest && ! isCommand)
        return std::nullopt;

    // An empty Answer, unlike nullopt, tells the caller that the message was the updater's.
    // Returning here also means that an erase or image sent meanwhile changes no state and no
    // counter.
    if (fault == Fault::silent || isAway (nowMs))
        return Answer { "updater message, not answered", {} };

    return identityRequest ? answerIdentityRequest() : answerCommand (data, size, nowMs);
}

UpdaterResponder::Answer UpdaterResponder::answerIdentityRequest() const
{
    auto version = settings.bootloader ? juce::String ("bootloader") : "firmware " + settings.firmwareVersion;
    return { "Identity Request: " + version, { sysexOf (identityReplyData (settings.deviceId, settings.firmwareVersion, settings.bootloader)) } };
}

UpdaterResponder::Answer UpdaterResponder::answerCommand (const juce::uint8* data, int size, double nowMs)
{
    switch (data[2])
    {
        case eraseCommand:
            // Counted before the fault check, so ignored erases are included.
            ++erases;

            if (fault == Fault::ignoreErase)
                return { "erase, ignored", {} };

            // The instrument restarts into its bootloader, which answers once it is back.
            settings.bootloader = true;
            // With 1500 ms, an erase at 1000 keeps the instrument silent until 2500, and a message
            // at exactly 2500 is answered.
            awayUntil = nowMs + settings.eraseMs;
            return { "erase: away for " + juce::String (settings.eraseMs) + " ms, then bootloader", {} };

        case panelStateCommand:
            // SysEx data bytes must stay below 0x80, hence the mask; the description shows the
            // unmasked value.
            return { "panel-state request: " + juce::String (settings.panelState),
                     { sysexOf ({ 0x04, 0x0C, panelStateCommand, 0x01, (juce::uint8) (settings.panelState & 0x7F) }) } };

        case alternativeInquiryCommand:
            if (settings.bootloader)
                return { "alternative inquiry, not answered in the bootloader", {} };

            return { "alternative inquiry", { sysexOf ({ 0x04, 0x0C, alternativeInquiryCommand, 0x02 }) } };

        // Reached only in the bootloader, because `receive` drops other command bytes in normal
        // mode.
        default:
            return takeImage (size);
    }
}

UpdaterResponder::Answer UpdaterResponder::takeImage (int size)
{
    ++images;
    // JUCE's SysEx size leaves out F0 and F7; the 2 adds them back. A rejected image is counted
    // and measured too.
    lastImageSize = (size_t) size + 2;
    auto description = "firmware image of " + juce::String ((juce::int64) lastImageSize) + " bytes";

    if (fault == Fault::rejectImage)
        return { description + ", rejected", {} };

    settings.bootloader = false;
    settings.firmwareVersion = settings.updatedVersion;
    return { description + ": firmware " + settings.firmwareVersion, {} };
}
