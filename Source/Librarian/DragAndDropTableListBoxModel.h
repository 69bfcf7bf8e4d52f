#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A table model that also takes drops: items dragged from the librarian's tables and files from
    the desktop. Its `DragAndDropTableListBox` keeps its drag-over state for painting. */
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

    bool isDraggedOver() const noexcept        { return draggedOver; }
    /** The row an item is dragged over, or -1. */
    int getDragOverRow() const noexcept        { return dragOverRow; }

    void setDraggedOver (bool isOver) noexcept { draggedOver = isOver; }
    void setDragOverRow (int row) noexcept     { dragOverRow = row; }

private:
    bool draggedOver = false;
    int dragOverRow = -1;
};
