#include "GlobalSettingMessage.h"
#include "InstrumentProtocol.h"

std::optional<juce::String> GlobalSettingMessage::text (int sysexId, int value, bool withLowByte, int lowByte)
{
    auto bytes = InstrumentProtocol::globalSetting (sysexId, value, withLowByte, lowByte);

    if (! bytes.has_value())
        return std::nullopt;

    // The fixed header in capitals, the fields in lower-case hexadecimal without leading zeros.
    auto* b = static_cast<const juce::uint8*> (bytes->getData());
    juce::String text ("F0 04 06 23");

    for (size_t i = 4; i + 1 < bytes->getSize(); ++i)
        text << " " << juce::String::toHexString ((int) b[i]);

    return text + " F7";
}
