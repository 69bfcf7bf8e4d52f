#pragma once

#include <juce_core/juce_core.h>

/** The temporary copies of the presets being shared, named as the service expects
    (cleaned name, "_", a random number, the extension). Each copy takes a name no other file
    has, and every copy still there is removed when this object ends, whatever happened. */
class SharedPresetCopies
{
public:
    explicit SharedPresetCopies (juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory));
    ~SharedPresetCopies();

    /** Copies the preset; false when it cannot be read or the copy cannot be written. */
    bool add (const juce::File& preset);

    /** Full paths of the copies, in the order added. */
    const juce::StringArray& getPaths() const noexcept    { return paths; }
    juce::StringArray getFileNames() const;

    /** The preset's name reduced to letters, digits and "_", never starting with a digit. */
    static juce::String cleanName (const juce::File& preset);

    static constexpr juce::int64 largestPresetFile = 1 << 20;

private:
    juce::File reserveUniqueFile (const juce::String& name, const juce::String& extension);
    int nextRandomNumber();

    juce::File folder;
    juce::StringArray paths;
    juce::Random random;

    JUCE_DECLARE_NON_COPYABLE (SharedPresetCopies)
};
