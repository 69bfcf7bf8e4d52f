#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A table model that also takes drops: items dragged from the librarian's tables and files from
    the desktop. Its `DragAndDropTableListBox` keeps the two drag-over fields for painting. */
class DragAndDropTableListBoxModel : public juce::TableListBoxModel
{
public:
    using SourceDetails = juce::DragAndDropTarget::SourceDetails;

    virtual void itemDropped (const SourceDetails& details, int row) = 0;
    virtual void itemDragEnter (const SourceDetails&, int) {}
    virtual void itemDragMove (const SourceDetails&, int) {}
    virtual void itemDragExit (const SourceDetails&, int) {}
    virtual void fileDragEnter (const juce::StringArray&, int, int) {}
    virtual void fileDragMove (const juce::StringArray&, int, int) {}
    virtual void fileDragExit (const juce::StringArray&) {}
    virtual void filesDropped (const juce::StringArray&, int, int) {}

    bool isDraggedOver = false;
    int dragOverRow = -1;
};
