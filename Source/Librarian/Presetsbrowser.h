#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FileTreeBrowser;
class PanelLibrarian;

/** The library's folders as a tree: selecting one lists it in the library table; menus create,
    rename, trash and reveal folders, "Factory Presets" and "User" protected. */
class Presetsbrowser : public juce::Component,
                       public juce::FileBrowserListener,
                       public juce::DragAndDropContainer,
                       public juce::DragAndDropTarget,
                       public juce::FileDragAndDropTarget,
                       public juce::MultiTimer
{
public:
    explicit Presetsbrowser (PanelLibrarian* librarian);
    ~Presetsbrowser() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics&) override {}
    void resized() override;
    bool isInterestedInDragSource (const SourceDetails&) override    { return true; }
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    bool isInterestedInFileDrag (const juce::StringArray&) override    { return true; }
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void selectionChanged() override;
    void fileClicked (const juce::File& file, const juce::MouseEvent& event) override;
    void fileDoubleClicked (const juce::File&) override {}
    void browserRootChanged (const juce::File&) override {}
    void timerCallback (int timerId) override;

    //==============================================================================
    juce::TimeSliceThread thread { "thread" };
    juce::WildcardFileFilter filter { {}, "*", {} };
    juce::DirectoryContentsList contentsList { &filter, thread };
    std::unique_ptr<FileTreeBrowser> tree;
    PanelLibrarian* librarian;
    juce::File libraryRoot, appFolder, clickedFolder;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Presetsbrowser)
};
