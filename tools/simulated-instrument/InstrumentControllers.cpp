/*
 * Translates between preset-record words and the controller messages of a knob, in both
 * directions. messagesFor picks one of three forms for a table row: NRPN, 14-bit pair or single
 * controller. take goes the other way and searches the table for the row that a controller belongs
 * to. It keeps the last MSB per row and the NRPN selection between calls, so messages must be fed
 * to it in the order of their arrival.
 */
#include "InstrumentControllers.h"

namespace
{
    constexpr int ccNrpnMsb = 99, ccNrpnLsb = 98, ccDataMsb = 6, ccDataLsb = 38;
    constexpr int fullScale = 16383;
}

InstrumentControllers::InstrumentControllers (const ParameterValueText& v)
    : values (v), table (v.getTable()), lastMsb ((size_t) table.getNumParameters(), 0)
{
}

std::vector<juce::MidiMessage> InstrumentControllers::messagesFor (int k, juce::uint16 word, int channel, bool fourteenBitMode) const
{
    auto cc = [channel] (int controller, int value) { return juce::MidiMessage::controllerEvent (channel, controller, value & 0x7f); };

    // An NRPN number above zero takes precedence over the row's controller numbers. The number is
    // split into 7-bit halves: 300 goes out as 2 and 44.
    if (auto nrpn = table.getNRPN (k); nrpn > 0)
        return { cc (ccNrpnMsb, nrpn >> 7), cc (ccNrpnLsb, nrpn & 0x7f), cc (ccDataLsb, word & 0x7f), cc (ccDataMsb, word >> 7) };

    if (hasPair (k))
    {
        std::vector<juce::MidiMessage> messages { cc (table.getMidiCCMSB (k), word >> 7) };

        if (fourteenBitMode)
            messages.push_back (cc (table.getMidiCCLSB (k), word & 0x7f));

        return messages;
    }

    return { cc (table.getMidiCCMSB (k), controllerFromWord (k, word)) };
}

// Full scale is 129 * 127, so a float word is in effect divided by 129: 8256 becomes 64.
int InstrumentControllers::controllerFromWord (int k, juce::uint16 word) const
{
    if (values.isFloat (k))
        return (int) word * 127 / fullScale;

    return table.getMidiOffset (k) + table.getMidiStepSize (k) * (int) word;
}

juce::uint16 InstrumentControllers::wordFromController (int k, int value) const
{
    if (values.isFloat (k))
        return (juce::uint16) (value * fullScale / 127);

    // The step is raised to at least 1 to avoid a division by zero. With offset 10 and step 20,
    // value 55 gives (55 - 10) / 20 = 2, before the limits of the row are applied.
    auto step = juce::jmax (1, table.getMidiStepSize (k));
    auto real = (value - table.getMidiOffset (k)) / step;
    return (juce::uint16) juce::jlimit ((int) table.getMin (k), (int) table.getMax (k), real);
}

std::optional<InstrumentControllers::Change> InstrumentControllers::take (int controller, int value)
{
    if (controller == ccNrpnMsb || controller == ccNrpnLsb || controller == ccDataMsb || controller == ccDataLsb)
        return takeNrpn (controller, value);

    for (int k = 0; k < table.getNumParameters(); ++k)
    {
        if (table.getMidiCCMSB (k) == controller)
        {
            // Kept for an LSB that may follow: on a float row, MSB 64 gives 8256 at once, then LSB
            // 3 gives (64 << 7) | 3 = 8195.
            lastMsb[(size_t) k] = value;
            return Change { k, wordFromController (k, value) };
        }

        if (hasPair (k) && table.getMidiCCLSB (k) == controller)
            return Change { k, (juce::uint16) ((lastMsb[(size_t) k] << 7) | value) };
    }

    return {};
}

std::optional<InstrumentControllers::Change> InstrumentControllers::takeNrpn (int controller, int value)
{
    switch (controller)
    {
        // Selecting a number clears both data halves, so that data of the parameter before it
        // cannot leak into the next one.
        case ccNrpnMsb:  nrpnNumberMsb = value; nrpnDataMsb = nrpnDataLsb = 0; return {};
        case ccNrpnLsb:  nrpnNumberLsb = value; nrpnDataMsb = nrpnDataLsb = 0; return {};
        case ccDataMsb:  nrpnDataMsb = value; break;
        default:         nrpnDataLsb = value; break;
    }

    if (nrpnNumberMsb < 0 || nrpnNumberLsb < 0)
        return {};

    auto number = (nrpnNumberMsb << 7) | nrpnNumberLsb;

    for (int k = 0; k < table.getNumParameters(); ++k)
        if (table.getNRPN (k) == number)
            return Change { k, (juce::uint16) ((nrpnDataMsb << 7) | nrpnDataLsb) };

    return {};
}
