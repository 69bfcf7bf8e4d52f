/*
 * Turns a dragged selection into one line of text and reads such text back for the drop targets.
 * Writing gives one blank-separated token per item, with a prefix that tells where the drag began.
 * Reading splits the text, takes the source from the first token and checks every token against
 * it. Both directions are all or nothing: one bad item gives an empty text or a default
 * description, not part of a selection.
 */
#include "DragDescription.h"

#include <cstring>

const char* const DragDescription::libraryPrefix = "PresetsDisplay:";
const char* const DragDescription::bankPrefix = "HardwareBank";
const char* const DragDescription::categoryPrefix = "CategoriesEditor:";

// The tokeniser keeps a quoted part whole, blanks included, but has no escape for a quote inside it.
bool DragDescription::isQuotable (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) && ! path.containsChar ('"');
}

// The order of the files is kept, and the first path that cannot be quoted empties the whole text.
juce::String DragDescription::forLibraryFiles (const juce::Array<juce::File>& files)
{
    juce::StringArray tokens;

    for (auto& file : files)
    {
        const auto path = file.getFullPathName();

        if (! isQuotable (path))
            return {};

        // The quotes enclose the prefix as well as the path, so the reader knows a library token
        // by its first character.
        tokens.add ("\"" + juce::String (libraryPrefix) + path + "\"");
    }

    return tokens.joinIntoString (" ");
}

// The offset separates the written number from the index: category row 0 with offset 1 becomes
// "CategoriesEditor:1", bank slot 0 with offset 0 becomes "HardwareBank0". The range is checked on
// the index, before the offset is added.
juce::String DragDescription::indexTokens (const juce::SparseSet<int>& indices, const char* prefix, int offset, int count)
{
    juce::StringArray tokens;

    for (int i = 0; i < indices.size(); ++i)
    {
        const int index = indices[i];

        if (index < 0 || index >= count)
            return {};

        tokens.add (prefix + juce::String (index + offset));
    }

    return tokens.joinIntoString (" ");
}

juce::String DragDescription::forBankSlots (const juce::SparseSet<int>& slots)
{
    return indexTokens (slots, bankPrefix, 0, numBankSlots);
}

juce::String DragDescription::forCategoryRows (const juce::SparseSet<int>& rows)
{
    return indexTokens (rows, categoryPrefix, 1, numCategories);
}

DragDescription DragDescription::read (const juce::var& description)
{
    if (! description.isString())
        return {};

    juce::StringArray tokens;
    // Blanks inside quotes do not split, and the quotes stay part of the token; the checks on its
    // first and last character rely on that.
    tokens.addTokens (description.toString(), " \t\r\n", "\"");
    tokens.removeEmptyStrings();
    return readTokens (tokens);
}

DragDescription DragDescription::readTokens (const juce::StringArray& tokens)
{
    if (tokens.isEmpty())
        return {};

    DragDescription result;
    // The first token fixes the source for all: a later token of another kind fails its reader and
    // voids the result.
    const auto& first = tokens[0];

    if (first.startsWithChar ('"'))
        result.source = Source::library;
    else if (first.startsWith (bankPrefix))
        result.source = Source::bank;
    else if (first.startsWith (categoryPrefix))
        result.source = Source::category;
    else
        return {};

    for (auto& token : tokens)
    {
        const bool ok = result.source == Source::library ? readLibraryToken (token, result)
                      : result.source == Source::bank    ? readIndexToken (token, bankPrefix, 0, numBankSlots, result)
                                                         : readIndexToken (token, categoryPrefix, 1, numCategories, result);
        if (! ok)
            return {};
    }

    return result;
}

bool DragDescription::readLibraryToken (const juce::String& token, DragDescription& into)
{
    // A lone quote would pass as both first and last character, so two characters are the least.
    if (token.length() < 2 || ! token.startsWithChar ('"') || ! token.endsWithChar ('"'))
        return false;

    const auto body = token.substring (1, token.length() - 1);

    if (! body.startsWith (libraryPrefix))
        return false;

    const auto path = body.substring ((int) std::strlen (libraryPrefix));

    if (! isQuotable (path))
        return false;

    const juce::File file (path);

    // A file deleted since the drag began stays in its place for the targets to skip; a
    // folder was never a library row.
    if (file.isDirectory() || into.files.contains (file))
        return false;

    into.files.add (file);
    return true;
}

bool DragDescription::readIndexToken (const juce::String& token, const char* prefix, int offset, int count, DragDescription& into)
{
    if (! token.startsWith (prefix))
        return false;

    const auto digits = token.substring ((int) std::strlen (prefix));

    if (digits.isEmpty() || ! digits.containsOnly ("0123456789"))
        return false;

    // Only the writer's own spelling: no leading zeros, and no run long enough to wrap around.
    const int value = digits.getIntValue();

    if (juce::String (value) != digits)
        return false;

    // Undoes the writer's offset: "CategoriesEditor:1" is row 0, while "CategoriesEditor:0" gives
    // -1 and is refused. A repeated index is refused too.
    const int index = value - offset;

    if (index < 0 || index >= count || into.indices.contains (index))
        return false;

    into.indices.add (index);
    return true;
}
