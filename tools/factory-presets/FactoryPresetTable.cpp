/*
 * Parses the preset table line by line into 16 records and collects errors instead of stopping at
 * the first. A header line closes the preset before it and opens a slot filled with defaults; the
 * assignments after it overwrite single words of that slot. The open preset lives in the
 * current... members and skippingPreset, so lines must be handled in file order. createDump later
 * turns a stored record into file bytes.
 */
#include "FactoryPresetTable.h"
#include "PresetCategoryFile.h"
#include "QuorConverters.h"

namespace
{
    constexpr int slotWord = 0, categoryWord = 17, headerByteWord = 130;
    constexpr juce::uint16 factoryWord130 = 3;

    // Factory files carry 04 in header byte 4, whatever word 130 holds.
    constexpr char factoryHeaderByte4 = 0x04;
}

FactoryPresetTable::FactoryPresetTable (const juce::String& text, const juce::StringArray& names, const juce::String& source)
    : categoryNames (names), sourceName (source)
{
    if (categoryNames.isEmpty())
        errors.add (sourceName + ": no category names to check the presets against");

    auto lines = juce::StringArray::fromLines (text);

    for (int i = 0; i < lines.size(); ++i)
    {
        Line line { i + 1, lines[i].trim() };

        if (line.text.isEmpty() || line.text.startsWithChar ('#'))
            continue;

        if (line.text.startsWithChar ('['))
            parseHeader (line);
        else
            parseAssignment (line);
    }

    // No header follows the last preset, so without this call it would get neither its category
    // check nor its checksum.
    finishPreset();

    // A slot is marked filled only when its header is accepted, so a slot whose only header was
    // refused is reported here too.
    for (int slot = 0; slot < numSlots; ++slot)
        if (! slotFilled[(size_t) slot])
            errors.add (sourceName + ": slot " + slotName (slot) + " has no preset");
}

void FactoryPresetTable::parseHeader (const Line& line)
{
    // Comes before any check, so that even a refused header ends the previous preset and the
    // values below cannot land in it.
    finishPreset();

    auto close = line.text.indexOfChar (']');
    // "[2-3] Name" has its bracket at 4, so "2-3" is cut out and gives slot 6. Without a bracket
    // the slot is -1 and the line is refused below.
    auto slot = close > 0 ? parseSlot (line.text.substring (1, close)) : -1;

    auto name = line.text.substring (close + 1).trim();
    auto nameError = checkName (name);
    skippingPreset = true;   // a refused header's values would only add follow-on errors

    if (slot < 0)
        return fail (line.number, "expected \"[g-p] name\" with g and p from 1 to 4");

    if (slotFilled[(size_t) slot])
        return fail (line.number, "slot " + slotName (slot) + " is given twice");

    if (nameError.isNotEmpty())
        return fail (line.number, nameError);

    skippingPreset = false;

    SysexReader record;
    // Zeroed first, then given the defaults, so a word that belongs to no parameter stays 0 unless
    // it is set below.
    record.fillWords (0);

    for (int k = 0; k < values.getTable().getNumParameters(); ++k)
        record.setWord ((size_t) values.getTable().getStructureID (k), values.defaultWord (k));

    record.setWord (slotWord, (juce::uint16) slot);
    record.setWord (headerByteWord, factoryWord130);
    record.setPresetName (name);

    presets[(size_t) slot] = record;
    slotFilled[(size_t) slot] = true;
    currentSlot = slot;
    currentHeaderLine = line.number;
}

void FactoryPresetTable::parseAssignment (const Line& line)
{
    auto equals = line.text.indexOfChar ('=');

    // Refuses a line without "=" and one with nothing before it. This runs ahead of the skipping
    // test, so such a line is reported even under a refused header.
    if (equals <= 0)
        return fail (line.number, "expected \"[g-p] name\" or \"Parameter = value\"");

    if (skippingPreset)
        return;

    if (currentSlot < 0)
        return fail (line.number, "a value before the first \"[g-p] name\" line");

    auto key = line.text.substring (0, equals).trim();
    auto value = line.text.substring (equals + 1).trim();

    if (currentKeys.contains (key))
        return fail (line.number, key + " is given twice in this preset");

    // Noted before the name is looked up: an unknown parameter written twice is reported first as
    // unknown, then as a repeat.
    currentKeys.add (key);

    if (key == "Category")
        return setCategory (line, value);

    auto k = values.getTable().getParameterIDFromName (key);

    if (k < 0)
        return fail (line.number, "unknown parameter '" + key + "'");

    auto parsed = values.parse (k, value);

    if (! parsed.ok)
        return fail (line.number, parsed.error);

    presets[(size_t) currentSlot].setWord ((size_t) values.getTable().getStructureID (k), parsed.word);
}

void FactoryPresetTable::setCategory (const Line& line, const juce::String& value)
{
    for (int i = 0; i < categoryNames.size(); ++i)
    {
        if (categoryNames[i].equalsIgnoreCase (value))
        {
            // The stored number is the name's position in the category file, so reordering that
            // file changes the words written here. Of two equal names the first wins.
            presets[(size_t) currentSlot].setWord (categoryWord, (juce::uint16) i);
            currentHasCategory = true;
            return;
        }
    }

    fail (line.number, "unknown category '" + value + "'");
}

// With no preset open, as at the first header or after a refused one, this only resets the state.
void FactoryPresetTable::finishPreset()
{
    if (currentSlot >= 0)
    {
        if (! currentHasCategory)
            fail (currentHeaderLine, "preset " + slotName (currentSlot) + " has no Category");

        // Computed here because the preset's last setWord has been made by now.
        presets[(size_t) currentSlot].ComputePresetChecksum();
    }

    currentSlot = -1;
    currentHasCategory = false;
    currentKeys.clear();
}

void FactoryPresetTable::fail (int lineNumber, const juce::String& message)
{
    errors.add (sourceName + ":" + juce::String (lineNumber) + ": " + message);
}

int FactoryPresetTable::parseSlot (const juce::String& text)
{
    auto t = text.trim();

    if (t.length() != 3 || t[1] != '-')
        return -1;

    // "1" becomes 0, so "4-4" gives 3 * 4 + 3 = 15. A "0" becomes -1 and is refused by the range
    // test.
    auto group = (int) (t[0] - '1'), position = (int) (t[2] - '1');

    if (! juce::isPositiveAndBelow (group, 4) || ! juce::isPositiveAndBelow (position, 4))
        return -1;

    return (int) (group * 4 + position);
}

juce::String FactoryPresetTable::checkName (const juce::String& name)
{
    if (name.isEmpty())
        return "a preset needs a name";

    if (name.length() > SysexReader::nameLength)
        return "the name '" + name + "' is longer than 16 characters";

    // A name that would have to be altered to become legal is refused rather than silently
    // changed.
    if (QuorConverters::createLegalPresetName (name) != name)
        return "the name '" + name + "' may hold only 7-bit characters other than '/' and '.'";

    return {};
}

juce::MemoryBlock FactoryPresetTable::createDump (int slot) const
{
    // A copy, because filling the memory and patching the header byte must leave the stored record
    // as it is.
    auto record = presets[(size_t) slot];
    record.fillMemoryFromPreset();
    auto dump = record.getDump();
    dump[4] = factoryHeaderByte4;
    return dump;
}

juce::String FactoryPresetTable::slotName (int slot)
{
    return juce::String (slot / 4 + 1) + "-" + juce::String (slot % 4 + 1);
}

juce::StringArray FactoryPresetTable::readCategoryNames (const juce::String& categoryFileText)
{
    juce::StringArray names;

    // A text that does not parse leaves the list empty, which the constructor then reports as an
    // error.
    if (auto root = QuorXmlGuard::parse (categoryFileText, PresetCategoryFile::xmlLimits))
        for (auto* category : root->getChildIterator())
            names.add (category->getStringAttribute ("Name"));

    return names;
}
