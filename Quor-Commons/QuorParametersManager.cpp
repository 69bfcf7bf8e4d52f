/*
 * Turns a semicolon-separated table into a tree with one child per usable line, then into typed
 * rows, and keeps a current value for each row in an atomic array. One index k addresses the tree
 * child, the row and the value, so their order must stay the same. Values are stored in real
 * units; the host side works in 0..1 and is converted on the way in and out. Readers of the table
 * go through row(), which answers a bad index with an empty row.
 */
#include "QuorParametersManager.h"
#include "QuorNumberText.h"

#include <charconv>
#include <cmath>

namespace
{
    const juce::Identifier idID ("ID"), idName ("Name"), idStructureID ("StructureID"), idMin ("Min"), idMax ("Max"),
                           idDefault ("Default"), idUnit ("Unit"), idDecimal ("Decimal"), idType ("Type"),
                           idNRPN ("NRPN"), idMidiCCMSB ("MidiCCMSB"), idMidiCCLSB ("MidiCCLSB"),
                           idMidiStepSize ("MidiStepSize"), idMidiOffset ("MidiOffset");

    // Takes off one quote at each end. The two need not be of the same kind, a missing closing
    // quote is tolerated, and a field that does not begin with a quote is returned whole.
    juce::String unquote (const juce::String& field)
    {
        auto isQuote = [] (juce::juce_wchar c) { return c == '"' || c == '\''; };

        if (field.isEmpty() || ! isQuote (field[0]))
            return field;

        auto inner = field.substring (1);
        return inner.isNotEmpty() && isQuote (inner.getLastCharacter()) ? inner.dropLastCharacters (1) : inner;
    }

    // Quotes do not protect a semicolon: the line is cut at each one. "a;;b" gives "a", an empty
    // field and "b", so later columns keep their positions.
    juce::StringArray splitFields (const juce::String& line)
    {
        juce::StringArray fields;

        if (line.isEmpty())
            return fields;

        for (int start = 0;;)
        {
            auto end = line.indexOfChar (start, ';');

            if (end < 0)
            {
                fields.add (line.substring (start));
                return fields;
            }

            fields.add (line.substring (start, end));
            start = end + 1;
        }
    }

    /** Fixed-point with `decimals` places, or the shortest general form for 0, always with
        "." as the decimal point: host texts must not follow the host's locale. */
    juce::String formatNumber (float value, int decimals)
    {
        // A float has at most 39 digits before the point. If the requested decimals do not fit in
        // the rest of the buffer, to_chars reports an error and the result is an empty text, not a
        // cut-off number.
        char buffer[64];
        auto result = decimals > 0 ? std::to_chars (buffer, buffer + sizeof (buffer), (double) value, std::chars_format::fixed, decimals)
                                   : std::to_chars (buffer, buffer + sizeof (buffer), (double) value, std::chars_format::general, 6);
        return result.ec == std::errc() ? juce::String (buffer, (size_t) (result.ptr - buffer)) : juce::String();
    }
}

//==============================================================================
QuorParametersManager::QuorParametersManager (const void* tableData, size_t tableSize)
    : parameterTree (createValueTreeFromCsvBinary (tableData, tableSize)),
      programsTree ("PROGRAMS")
{
    for (const auto& child : parameterTree)
        rows.push_back (parseRow (child));

    // Atomics can be neither copied nor moved, so the array is allocated once, after the number of
    // rows is known.
    values.reset (new std::atomic<double>[rows.size()]);

    // Current values start at real 0. The defaults from the table go into the programs tree below
    // and not into this array.
    for (size_t k = 0; k < rows.size(); ++k)
        values[k].store (0.0);

    juce::ValueTree defaults ("Default"), setupA ("SETUPA"), setupB ("SETUPB");

    for (int k = 0; k < getNumParameters(); ++k)
    {
        const juce::Identifier name (rows[(size_t) k].name);
        // The tree holds host values, not real ones: a default of 50 in a row from 0 to 200 is
        // stored as 0.25.
        const juce::var hostDefault (convertTo01 (k, rows[(size_t) k].defaultValue));

        for (auto* node : { &defaults, &setupA, &setupB })
            node->setProperty (name, hostDefault, nullptr);
    }

    defaults.appendChild (setupA, nullptr);
    defaults.appendChild (setupB, nullptr);
    programsTree.appendChild (defaults, nullptr);
}

juce::ValueTree QuorParametersManager::createValueTreeFromCsvBinary (const void* tableData, size_t tableSize)
{
    juce::ValueTree root ("PARAMETERS");
    auto text = juce::String::fromUTF8 (static_cast<const char*> (tableData), (int) tableSize);

    juce::StringArray header;
    bool isHeader = true;

    while (text.isNotEmpty())
    {
        auto lineEnd = text.indexOfChar ('\n');
        auto fields = splitFields (lineEnd < 0 ? text : text.substring (0, lineEnd));
        text = lineEnd < 0 ? juce::String() : text.substring (lineEnd + 1);

        if (isHeader)
        {
            header = fields;
            isHeader = false;
            continue;
        }

        // The second column names the row. A StringArray gives an empty text for an index it does
        // not have, so a blank or one-field line fails the identifier check and is skipped.
        auto name = unquote (fields[1]);

        if (! juce::Identifier::isValidIdentifier (name))
            continue;

        juce::ValueTree child { juce::Identifier (name) };

        // The header decides the columns. A line shorter than the header gets empty texts for the
        // rest, and fields beyond the header are ignored.
        for (int c = 0; c < header.size(); ++c)
        {
            auto column = unquote (header[c]);

            if (juce::Identifier::isValidIdentifier (column))
                child.setProperty (juce::Identifier (column), unquote (fields[c]), nullptr);
        }

        root.appendChild (child, nullptr);
    }

    return root;
}

double QuorParametersManager::readNumber (const juce::String& text)
{
    return QuorNumberText::read (text);
}

QuorParametersManager::Row QuorParametersManager::parseRow (const juce::ValueTree& child)
{
    // A column that is absent gives an empty text, which reads as 0.
    auto readInt = [&child] (const juce::Identifier& id) { return (int) readNumber (child[id].toString()); };

    Row r;
    r.name = child.getType().toString();
    r.type = child[idType].toString();
    r.unit = child[idUnit].toString();
    r.id = readInt (idID);
    r.structureID = readInt (idStructureID);
    // The 2 applies when the table has no such column; a cell that is there but empty reads as 0.
    r.decimal = child.hasProperty (idDecimal) ? readInt (idDecimal) : 2;
    r.nrpn = readInt (idNRPN);
    r.midiCCMSB = readInt (idMidiCCMSB);
    r.midiCCLSB = readInt (idMidiCCLSB);
    r.midiStepSize = readInt (idMidiStepSize);
    r.midiOffset = readInt (idMidiOffset);
    r.min = (float) readNumber (child[idMin].toString());
    r.max = (float) readNumber (child[idMax].toString());
    r.defaultValue = (float) readNumber (child[idDefault].toString());
    // A blank or a bar in the type makes the row an option list, so a one-word type such as
    // "float" is not one.
    r.optionList = r.type.containsAnyOf (" |");
    r.fourteenBitWord = r.type == "float";

    // The bars are removed after splitting, which needs them. In the finished texts "$" becomes
    // "&" and "%" becomes "/", so "|Low$High Pass|" shows as "Low&High Pass".
    if (r.optionList)
        for (auto item : splitOptionItems (r.type))
            r.optionTexts.add (item.replaceCharacter ('$', '&').replaceCharacter ('%', '/').removeCharacters ("|"));

    return r;
}

juce::StringArray QuorParametersManager::splitOptionItems (const juce::String& type)
{
    // A blank ends an item, except between an opening "|" and its closing "|".
    juce::StringArray items;
    // The bars stay in the items: "Off |Low Pass| On" gives "Off", "|Low Pass|" and "On".
    juce::String current;
    bool insideBars = false;

    for (auto c : type)
    {
        if (c == ' ' && ! insideBars)
        {
            items.add (current);
            current.clear();
            continue;
        }

        if (c == '|')
            insideBars = ! insideBars;

        current += c;
    }

    // The last item has no blank after it, so it is added here. An opening bar that is not closed
    // makes the rest of the text one item.
    items.add (current);
    return items;
}

const QuorParametersManager::Row& QuorParametersManager::row (int k) const noexcept
{
    // Static because a reference to it is returned. Its minimum and maximum are both 0, so
    // conversions for a bad index give 0.
    static const Row noRow;
    return isValidIndex (k) ? rows[(size_t) k] : noRow;
}

//==============================================================================
float QuorParametersManager::getDefaultValue (int k) const    { return row (k).defaultValue; }
float QuorParametersManager::getMin (int k) const             { return row (k).min; }
float QuorParametersManager::getMax (int k) const             { return row (k).max; }
juce::String QuorParametersManager::getType (int k) const     { return row (k).type; }
int QuorParametersManager::getStructureID (int k) const       { return row (k).structureID; }
int QuorParametersManager::getNRPN (int k) const              { return row (k).nrpn; }
int QuorParametersManager::getMidiCCMSB (int k) const         { return row (k).midiCCMSB; }
int QuorParametersManager::getMidiCCLSB (int k) const         { return row (k).midiCCLSB; }
int QuorParametersManager::getMidiStepSize (int k) const      { return row (k).midiStepSize; }
int QuorParametersManager::getMidiOffset (int k) const        { return row (k).midiOffset; }
bool QuorParametersManager::isOptionList (int k) const        { return row (k).optionList; }

float QuorParametersManager::getValue (int k) const
{
    // Relaxed order is enough because a value stands alone: reading it promises nothing about the
    // values of other rows.
    return isValidIndex (k) ? (float) values[(size_t) k].load (std::memory_order_relaxed) : 0.0f;
}

bool QuorParametersManager::setValue (int k, float realValue)
{
    if (! isValidIndex (k))
        return false;

    // The real value is stored as given, without limiting it to the row's range; setHostValue is
    // the one that clamps.
    values[(size_t) k].store ((double) realValue, std::memory_order_relaxed);
    return true;
}

float QuorParametersManager::getHostValue (int k) const
{
    return isValidIndex (k) ? convertTo01 (k, getValue (k)) : 0.0f;
}

bool QuorParametersManager::setHostValue (int k, float hostValue)
{
    if (! isValidIndex (k))
        return false;

    // NaN would otherwise slip through the clamp and reach the instrument as a random controller value.
    auto clamped = std::isnan (hostValue) ? 0.0f : juce::jlimit (0.0f, 1.0f, hostValue);
    values[(size_t) k].store ((double) convertFrom01 (k, clamped), std::memory_order_relaxed);
    return true;
}

bool QuorParametersManager::holdsHostValue (int k, float hostValue) const
{
    if (! isValidIndex (k))
        return false;

    auto clamped = std::isnan (hostValue) ? 0.0f : juce::jlimit (0.0f, 1.0f, hostValue);

    // Compares the truncated words, so small differences in the host value still match: 0.5 gives
    // 8191.5 and 0.50001 gives about 8191.66, both 8191.
    if (row (k).fourteenBitWord)
        return (int) (16383.0f * clamped) == (int) (16383.0f * getHostValue (k));

    // Exact comparison works because setHostValue stored the result of this same conversion, and a
    // float survives the trip through the double unchanged.
    return getValue (k) == convertFrom01 (k, clamped);
}

float QuorParametersManager::convertTo01 (int k, float realValue) const
{
    const auto& r = row (k);
    // A row whose minimum equals its maximum would divide by zero, so it maps to 0. In a row from
    // -64 to 63 a real 0 becomes 64/127, about 0.504.
    return r.max != r.min ? (realValue - r.min) / (r.max - r.min) : 0.0f;
}

float QuorParametersManager::convertFrom01 (int k, float hostValue) const
{
    const auto& r = row (k);
    // Neither clamps nor rounds: 0.5 in a row from 0 to 127 gives 63.5. Callers limit the host
    // value beforehand.
    return (r.max - r.min) * hostValue + r.min;
}

juce::String QuorParametersManager::getParameterName (int k) const
{
    return row (k).name.replaceCharacter ('%', '/');
}

juce::String QuorParametersManager::getParameterText (int k) const
{
    const auto& r = row (k);
    auto hostValue = getHostValue (k);

    if (r.optionList)
        return r.optionTexts[(int) convertFrom01 (k, hostValue)];

    // Rows reaching outside 0..1 show their real value. Rows that lie within it show the host
    // value itself, without conversion.
    if (r.min < 0.0f || r.max > 1.0f)
    {
        auto x = hostValue * (r.max - r.min) + r.min;

        // Halves are rounded away from zero, 63.5 to 64 and -2.5 to -3, so that the general format
        // prints a whole number.
        if (r.decimal == 0)
            x = std::trunc (x >= 0.0f ? x + 0.5f : x - 0.5f);

        return formatNumber (x, r.decimal) + " " + r.unit;
    }

    return formatNumber (hostValue, r.decimal) + " " + r.unit;
}

int QuorParametersManager::getParameterIDFromName (const juce::String& name) const
{
    // Compares with the name as stored, where "%" has not yet become "/" as in getParameterName.
    // The result is the row's ID column, not its index k.
    for (const auto& r : rows)
        if (r.name == name)
            return r.id;

    return -1;
}
