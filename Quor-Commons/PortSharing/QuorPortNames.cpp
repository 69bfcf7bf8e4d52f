/*
 * Adds a running number to later copies of each name, working in place from front to back.
 */
#include "QuorPortNames.h"

juce::StringArray QuorPortNames::numberDuplicates (juce::StringArray names)
{
    for (int i = 0; i < names.size(); ++i)
    {
        int copies = 1;

        // X, X, "X 2" becomes X, "X 2", "X 2 2".
        for (int j = i + 1; j < names.size(); ++j)
            if (names[j] == names[i])
                names.set (j, names[i] + " " + juce::String (++copies));
    }

    return names;
}
