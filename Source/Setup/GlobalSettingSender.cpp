/*
 * Looks up a settings row by name, checks it and the value, and only then sends the message,
 * followed by a request for the global settings. Every refusal comes before the first send.
 */
#include "GlobalSettingSender.h"
#include "InstrumentProtocol.h"
#include "PluginProcessor.h"
#include "PreferencesTable.h"

GlobalSettingSender::GlobalSettingSender (PluginAudioProcessor& p)
    : GlobalSettingSender (p, PreferencesTable::get())
{
}

GlobalSettingSender::GlobalSettingSender (PluginAudioProcessor& p, juce::ValueTree t)
    : processor (p), table (std::move (t))
{
}

bool GlobalSettingSender::send (const juce::String& rowName, int value)
{
    // getChildWithName turns the name into an Identifier, which must not be empty.
    if (! juce::Identifier::isValidIdentifier (rowName))
        return false;

    auto row = table.getChildWithName (rowName);

    if (! row.isValid() || row["Field"].toString() != "Hardware" || ! isInRange (row, value))
        return false;

    // The row keeps its ID as text, so it is converted to a number here.
    auto message = InstrumentProtocol::globalSetting (row["SysexID"].toString().getIntValue(), value, false, 0);

    if (! message.has_value())
        return false;

    processor.sendSysex (*message);
    processor.requestGlobal();
    return true;
}

bool GlobalSettingSender::isInRange (const juce::ValueTree& row, int value)
{
    // The instrument takes only what the row allows; a value beyond it would set it to nonsense.
    const auto range = PreferencesTable::valueRangeOf (row);
    // Both ends of the range are allowed.
    return value >= range.getStart() && value <= range.getEnd();
}
