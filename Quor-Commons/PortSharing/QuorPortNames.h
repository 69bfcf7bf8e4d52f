#pragma once

#include <juce_core/juce_core.h>

/** Port names as both ends of a shared port list hold them, so that a name sent across means the
    same port on either side. */
class QuorPortNames
{
public:
    /** Numbers repeated names in list order: X, X, X becomes X, "X 2", "X 3". A later position is
        compared as it stands after the earlier positions were numbered. */
    static juce::StringArray numberDuplicates (juce::StringArray names);
};
