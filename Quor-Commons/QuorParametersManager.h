#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <atomic>
#include <memory>
#include <vector>

/** The instrument's parameter table, parsed once from the embedded CSV.

    The parsed table never changes after construction, so it may be read from any thread;
    the current values live in atomics beside it, so host automation, MIDI input and the
    editor can read and write them concurrently without touching a ValueTree.
*/
class QuorParametersManager
{
public:
    QuorParametersManager (const void* tableData, size_t tableSize);

    static juce::ValueTree createValueTreeFromCsvBinary (const void* tableData, size_t tableSize);

    /** Reads a number the way the table stores it: "." as decimal point whatever the locale,
        stopping at the first character that cannot continue the number ("0,5" reads 0). */
    static double readNumber (const juce::String& text);

    int getNumParameters() const noexcept                 { return (int) rows.size(); }

    float getDefaultValue (int k) const;
    float getMin (int k) const;
    float getMax (int k) const;
    juce::String getType (int k) const;

    float getValue (int k) const;
    bool setValue (int k, float realValue);
    float getHostValue (int k) const;
    bool setHostValue (int k, float hostValue);
    /** Whether row k already holds what a host value would store: a "float" row its 14-bit word,
        any other row its real value. Never compared after a round trip through 0..1, so the same
        value delivered again always matches. */
    bool holdsHostValue (int k, float hostValue) const;

    float convertTo01 (int k, float realValue) const;
    float convertFrom01 (int k, float hostValue) const;

    juce::String getParameterName (int k) const;
    juce::String getParameterText (int k) const;
    int getParameterIDFromName (const juce::String& name) const;

    int getStructureID (int k) const;
    int getNRPN (int k) const;
    int getMidiCCMSB (int k) const;
    int getMidiCCLSB (int k) const;
    int getMidiStepSize (int k) const;
    int getMidiOffset (int k) const;
    bool isOptionList (int k) const;
    /** The host texts of an option row, one per real value from Min up; empty for other rows. */
    juce::StringArray getOptionTexts (int k) const    { return row (k).optionTexts; }

    const juce::ValueTree& getParameterTree() const noexcept    { return parameterTree; }
    juce::ValueTree& getProgramsTree() noexcept                { return programsTree; }
    const juce::ValueTree& getProgramsTree() const noexcept    { return programsTree; }

private:
    struct Row
    {
        juce::String name, type, unit;
        int id = 0, structureID = 0, decimal = 2;
        int nrpn = 0, midiCCMSB = 0, midiCCLSB = 0, midiStepSize = 0, midiOffset = 0;
        float min = 0.0f, max = 0.0f, defaultValue = 0.0f;
        juce::StringArray optionTexts;   // host texts of an option list, ready to show
        bool optionList = false;
        bool fourteenBitWord = false;   // a "float" row: its record word is the value times 16383
    };

    static Row parseRow (const juce::ValueTree& child);
    static juce::StringArray splitOptionItems (const juce::String& type);
    const Row& row (int k) const noexcept;
    bool isValidIndex (int k) const noexcept    { return k >= 0 && k < (int) rows.size(); }

    juce::ValueTree parameterTree, programsTree;
    std::vector<Row> rows;
    std::unique_ptr<std::atomic<double>[]> values;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorParametersManager)
};
