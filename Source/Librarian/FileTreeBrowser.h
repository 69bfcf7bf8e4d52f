#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "FileBrowserRowLookAndFeel.h"

/** The folder tree of the library browser, and a drop target: library presets move into a
    folder, bank slots and desktop files are copied there. */
class FileTreeBrowser : public juce::FileTreeComponent
{
public:
    explicit FileTreeBrowser (juce::DirectoryContentsList& contentsList);
    ~FileTreeBrowser() override;

    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    bool isInterestedInDragSource (const SourceDetails&) override    { return true; }
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    void setItemUseSpecialHighlightColor (bool special);
    void setIsDraggedOverBackground (bool draggedOver);

    int dropRow = -1;
    bool isDraggedOverBackground = false;
    juce::DirectoryContentsList* contentsList;
    std::unique_ptr<FileBrowserRowLookAndFeel> rowLookAndFeel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileTreeBrowser)
};
