#pragma once

#include <juce_core/juce_core.h>
#include <memory>

#include "QuorXmlGuard.h"

/** The category names of the application folder's "PresetCategories.xml", as the file holds them.

    A preset's category number k names the root's child at index k, whatever the tags. A file
    that is missing or cannot be read holds no category: nothing is made up in its place, so a
    rename only ever writes back what was read.
*/
class PresetCategoryFile
{
public:
    /** Shared by every reader of the file: it holds 32 elements one level below the root. */
    static constexpr QuorXmlGuard::Limits xmlLimits { 1 << 20, 16 };

    explicit PresetCategoryFile (juce::File file);

    /** The root element of a category file, null when it is missing or cannot be read: the one
        reading that the library table and the category editor share. */
    static std::unique_ptr<juce::XmlElement> read (const juce::File& file);

    /** Reads the file again. */
    void reload();

    const juce::File& getFile() const noexcept    { return file; }

    /** The number of categories the file holds, 0 when it was not read. */
    int size() const;
    /** The "Name" of the category at `index`; empty when there is none. */
    juce::String getName (int index) const;
    /** What the editor shows: the "Name", or the lower-case "name" of an element whose "Name" is empty. */
    juce::String getShownName (int index) const;

    /** Reads the file again, stores the name as typed in the category at `index` and writes the
        file atomically, so that changes made elsewhere meanwhile are kept; false (and nothing
        changed) when the file cannot be read now, has no category at the index or could not be written. */
    bool rename (int index, const juce::String& name);

    /** The document as the file holds it: CR LF lines, two-space indent, no DTD. */
    static juce::String toText (const juce::XmlElement& root);

private:
    juce::XmlElement* category (int index) const;

    juce::File file;
    std::unique_ptr<juce::XmlElement> root;
};
