#include "PresetCategoryFile.h"

#include "FactoryData.h"
#include "QuorFileWriter.h"
#include "QuorXmlGuard.h"

namespace
{
    const juce::Identifier nameAttribute ("Name");
    const juce::String rootTag ("CATEGORY");

    std::unique_ptr<juce::XmlElement> parseDefaults()
    {
        return QuorXmlGuard::parse (juce::String::fromUTF8 (FactoryData::PresetCategories_xml,
                                                            FactoryData::PresetCategories_xmlSize),
                                    QuorXmlGuard::categoryFileLimits);
    }

    // Children are addressed by position, so a short file takes the missing ones from the defaults.
    void completeFromDefaults (juce::XmlElement& root, const juce::XmlElement& defaults)
    {
        for (int index = root.getNumChildElements(); index < PresetCategoryFile::numCategories; ++index)
            if (auto* fallback = defaults.getChildElement (index))
                root.addChildElement (new juce::XmlElement (*fallback));
    }
}

PresetCategoryFile::PresetCategoryFile (juce::File fileToUse)
    : file (std::move (fileToUse))
{
    reload();
}

void PresetCategoryFile::reload()
{
    auto defaults = parseDefaults();
    jassert (defaults != nullptr);

    root = file.existsAsFile() ? QuorXmlGuard::parse (file, QuorXmlGuard::categoryFileLimits) : nullptr;
    fromDefaults = (root == nullptr);

    if (fromDefaults)
        root = std::move (defaults);
    else
        completeFromDefaults (*root, *defaults);
}

juce::String PresetCategoryFile::getName (int index) const
{
    if (index < 0 || index >= numCategories)
        return {};

    auto* category = root->getChildElement (index);
    return category != nullptr ? category->getStringAttribute (nameAttribute) : juce::String();
}

juce::StringArray PresetCategoryFile::getNames() const
{
    juce::StringArray names;

    for (int index = 0; index < numCategories; ++index)
        names.add (getName (index));

    return names;
}

bool PresetCategoryFile::rename (int index, const juce::String& name)
{
    auto* category = (index >= 0 && index < numCategories) ? root->getChildElement (index) : nullptr;

    if (category == nullptr)
        return false;

    if (fromDefaults && file.existsAsFile() && ! QuorXmlGuard::setAsideIfUnreadable (file, rootTag, QuorXmlGuard::categoryFileLimits))
        return false;

    auto previous = category->getStringAttribute (nameAttribute);
    category->setAttribute (nameAttribute, name);

    if (! QuorFileWriter::replaceWithText (file, toText (*root)))
    {
        category->setAttribute (nameAttribute, previous);
        return false;
    }

    fromDefaults = false;
    return true;
}

juce::String PresetCategoryFile::toText (const juce::XmlElement& root)
{
    return root.toString (juce::XmlElement::TextFormat());
}
