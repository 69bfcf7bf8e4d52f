#pragma once

#include "DragAndDropTableListBoxModel.h"

/** A table that hands item and file drags to its `DragAndDropTableListBoxModel`, with the row
    under the mouse (-1 outside every row), and keeps the model's drag-over fields up to date. */
class DragAndDropTableListBox : public juce::TableListBox,
                                public juce::DragAndDropTarget,
                                public juce::FileDragAndDropTarget
{
public:
    DragAndDropTableListBox();

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDropped (const SourceDetails& details) override;
    bool shouldDrawDragImageWhenOver() override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

private:
    DragAndDropTableListBoxModel* dropModel() const;
    int rowAt (const SourceDetails& details);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragAndDropTableListBox)
};
