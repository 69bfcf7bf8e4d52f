#pragma once

#include <juce_core/juce_core.h>
#include <memory>

/** The 32 category names of the application folder's "PresetCategories.xml".

    A preset's category number k names the root's child at index k. A file that cannot be read
    gives the compiled-in defaults, and a short one is completed from them, so there are always
    32 names; a rename writes the whole document back in the file's own format.
*/
class PresetCategoryFile
{
public:
    static constexpr int numCategories = 32;

    explicit PresetCategoryFile (juce::File file);

    /** Reads the file again; what it cannot supply comes from the defaults. */
    void reload();

    const juce::File& getFile() const noexcept    { return file; }
    bool isFromDefaults() const noexcept           { return fromDefaults; }

    /** The "Name" of category number `index` (0 to 31); empty outside that range. */
    juce::String getName (int index) const;
    juce::StringArray getNames() const;

    /** Stores the name as typed and writes the file atomically; false (and nothing changed)
        when the index is out of range or the file could not be written. An unreadable file is
        first set aside beside itself, never overwritten. */
    bool rename (int index, const juce::String& name);

    /** The document as the file holds it: CR LF lines, two-space indent, no DTD. */
    static juce::String toText (const juce::XmlElement& root);

private:
    juce::File file;
    std::unique_ptr<juce::XmlElement> root;
    bool fromDefaults = true;
};
