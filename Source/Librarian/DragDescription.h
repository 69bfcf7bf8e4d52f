#pragma once

#include <juce_core/juce_core.h>

/** The text a librarian table hands to a drag, and what a drop target reads back from it.

    One token per dragged row, in ascending row order, separated by single blanks:
    - library rows:   "PresetsDisplay:<full path>" in double quotes, so paths with blanks stay whole;
    - bank slots:     HardwareBank<slot 0..15>;
    - category rows:  CategoriesEditor:<row + 1, 1..32>.

    The reader accepts only what the writers produce: one kind of source per description, every
    index in range and unrepeated, no library path twice nor naming a folder. Anything else reads
    as `Source::none`, which no target acts on. A library file may have gone since the drag began:
    it keeps its place in `files`, and targets skip it. */
struct DragDescription
{
    enum class Source { none, library, bank, category };

    static constexpr int numBankSlots = 16;
    static constexpr int numCategories = 32;

    static const char* const libraryPrefix;
    static const char* const bankPrefix;
    static const char* const categoryPrefix;

    /** Empty (no drag starts) when a file has no absolute path or one that cannot be quoted. */
    static juce::String forLibraryFiles (const juce::Array<juce::File>& files);
    /** Empty when a slot lies outside the bank. */
    static juce::String forBankSlots (const juce::SparseSet<int>& slots);
    /** Empty when a row lies outside the category list. */
    static juce::String forCategoryRows (const juce::SparseSet<int>& rows);

    /** Reads the description carried by a drag (a string var); anything malformed gives `none`. */
    static DragDescription read (const juce::var& description);

    Source source = Source::none;
    juce::Array<juce::File> files; ///< library drags: the dragged preset files, in order, gone ones included
    juce::Array<int> indices;      ///< bank drags: slots; category drags: zero-based rows

private:
    static DragDescription readTokens (const juce::StringArray& tokens);
    static bool readLibraryToken (const juce::String& token, DragDescription& into);
    static bool readIndexToken (const juce::String& token, const char* prefix, int offset, int count, DragDescription& into);
    static juce::String indexTokens (const juce::SparseSet<int>& indices, const char* prefix, int offset, int count);
    static bool isQuotable (const juce::String& path);
};
