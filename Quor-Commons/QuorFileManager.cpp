#include "QuorFileManager.h"

namespace
{
    class DesktopFileManager : public QuorFileManager
    {
    public:
        bool reveal (const juce::File& fileOrFolder) override
        {
            const auto folder = fileOrFolder.isDirectory() ? fileOrFolder : fileOrFolder.getParentDirectory();
            juce::ChildProcess opener;
            return opener.start (juce::StringArray { "xdg-open", folder.getFullPathName() }, 0);
        }

        bool moveToTrash (const juce::File& fileOrFolder) override
        {
            return fileOrFolder.moveToTrash();
        }
    };
}

std::shared_ptr<QuorFileManager> QuorFileManager::createForThisMachine()
{
    return std::make_shared<DesktopFileManager>();
}
