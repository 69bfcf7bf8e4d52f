#pragma once

#include "ParameterValueText.h"
#include "SysexReader.h"

/** The 16 factory presets as the readable table describes them.

    The table is plain text: a line "[g-p] name" opens the preset of bank slot g-p (1-1 to 4-4),
    and the lines after it read "Category = <category name>" and "<parameter name> = <value>",
    the value written as ParameterValueText reads it. Blank lines and lines starting with "#"
    are ignored. Parameters a preset does not list keep the parameter table's default.
*/
class FactoryPresetTable
{
public:
    static constexpr int numSlots = 16;

    /** Parses `text`; `categoryNames` are the category file's names by category number, and
        `sourceName` prefixes the error messages. */
    FactoryPresetTable (const juce::String& text, const juce::StringArray& categoryNames, const juce::String& sourceName);

    /** One line per fault, each naming its line; empty when the table is usable. */
    const juce::StringArray& getErrors() const noexcept    { return errors; }
    bool isValid() const noexcept                           { return errors.isEmpty(); }

    /** The record of bank slot 0..15 (1-1 is 0, 4-4 is 15). */
    const SysexReader& getPreset (int slot) const          { return presets[(size_t) slot]; }

    /** The 420-byte factory preset file of a slot. */
    juce::MemoryBlock createDump (int slot) const;

    /** "1-1" for slot 0 up to "4-4" for slot 15. */
    static juce::String slotName (int slot);

    /** The slot that a name such as "2-3" gives; -1 for any other text. */
    static int parseSlot (const juce::String& text);

    /** The "Name" attributes of the category file's elements, in order; empty when it does not parse. */
    static juce::StringArray readCategoryNames (const juce::String& categoryFileText);

private:
    struct Line
    {
        int number;
        juce::String text;
    };

    void parseHeader (const Line& line);
    void parseAssignment (const Line& line);
    void setCategory (const Line& line, const juce::String& value);
    void finishPreset();
    void fail (int lineNumber, const juce::String& message);
    static juce::String checkName (const juce::String& name);

    ParameterValueText values;
    juce::StringArray categoryNames, errors;
    juce::String sourceName;

    std::array<SysexReader, numSlots> presets;
    std::array<bool, numSlots> slotFilled {};

    int currentSlot = -1, currentHeaderLine = 0;
    bool currentHasCategory = false, skippingPreset = false;
    juce::StringArray currentKeys;
};
