#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FileTreeBrowser;
class LibraryFolderTree;

/** One folder row of the library's folder tree, with its subfolders as they were last scanned. */
class LibraryFolderItem final : public juce::TreeViewItem
{
public:
    LibraryFolderItem (FileTreeBrowser& owner, const LibraryFolderTree& scanned);

    const juce::File& getFolder() const noexcept    { return folder; }
    /** The item of `target` among this one and those below it, nullptr when none. */
    LibraryFolderItem* find (const juce::File& target);

    bool mightContainSubItems() override               { return true; }
    juce::String getUniqueName() const override        { return folder.getFullPathName(); }
    int getItemHeight() const override                 { return rowHeight; }
    juce::String getAccessibilityName() override       { return folder.getFileName(); }
    void paintItem (juce::Graphics& g, int width, int height) override;
    void itemClicked (const juce::MouseEvent& event) override;
    void itemSelectionChanged (bool isNowSelected) override;

    static constexpr int rowHeight = 22;

private:
    FileTreeBrowser& owner;
    const juce::File folder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryFolderItem)
};
