/*
 * Keeps a parsed copy of an XML file and looks up its categories by child position. Lookups use
 * that copy, while a rename starts from the file on disk and replaces the copy afterwards. With no
 * tree loaded, the size is 0 and names are empty.
 */
#include "PresetCategoryFile.h"

#include "QuorFileWriter.h"
#include "QuorXmlGuard.h"

namespace
{
    const juce::Identifier nameAttribute ("Name");
    const juce::Identifier lowerNameAttribute ("name");
}

PresetCategoryFile::PresetCategoryFile (juce::File fileToUse)
    : file (std::move (fileToUse))
{
    reload();
}

std::unique_ptr<juce::XmlElement> PresetCategoryFile::read (const juce::File& categoryFile)
{
    return categoryFile.existsAsFile() ? QuorXmlGuard::parse (categoryFile, xmlLimits) : nullptr;
}

void PresetCategoryFile::reload()
{
    root = read (file);
}

int PresetCategoryFile::size() const
{
    return root != nullptr ? root->getNumChildElements() : 0;
}

juce::XmlElement* PresetCategoryFile::category (int index) const
{
    // JUCE returns null past the last child, so only a negative index needs its own test.
    return root != nullptr && index >= 0 ? root->getChildElement (index) : nullptr;
}

juce::String PresetCategoryFile::getName (int index) const
{
    auto* element = category (index);
    return element != nullptr ? element->getStringAttribute (nameAttribute) : juce::String();
}

juce::String PresetCategoryFile::getShownName (int index) const
{
    auto* element = category (index);

    if (element == nullptr)
        return {};

    const auto name = element->getStringAttribute (nameAttribute);
    // An element with only name="Bass" shows as "Bass" here, while getName() gives an empty
    // string.
    return name.isNotEmpty() ? name : element->getStringAttribute (lowerNameAttribute);
}

bool PresetCategoryFile::rename (int index, const juce::String& name)
{
    // Another editor may have changed the file since it was read: only this one name changes.
    auto current = read (file);

    // The index is checked against the fresh tree: index 4 fails if the file now holds three
    // children.
    if (current == nullptr || ! juce::isPositiveAndBelow (index, current->getNumChildElements()))
        return false;

    current->getChildElement (index)->setAttribute (nameAttribute, name);

    if (! QuorFileWriter::replaceWithText (file, toText (*current)))
        return false;

    // Swapped only after the write succeeded; pointers from category() into the old tree dangle
    // from here.
    root = std::move (current);
    return true;
}

juce::String PresetCategoryFile::toText (const juce::XmlElement& root)
{
    return root.toString (juce::XmlElement::TextFormat());
}
