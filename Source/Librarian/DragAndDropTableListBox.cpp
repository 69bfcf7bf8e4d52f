/*
 * Passes item and file drags over the table to its model and repaints when the drag-over state
 * changes. Handlers fetch the model through dropModel and do nothing without one. Item drags are
 * passed on with a row, file drags with the bare mouse position. Entering sets the model's state;
 * leaving or dropping clears it.
 */
#include "DragAndDropTableListBox.h"

DragAndDropTableListBox::DragAndDropTableListBox() : juce::TableListBox ({}, nullptr) {}

// A drag may arrive before the owner has set its model; it is then ignored.
DragAndDropTableListBoxModel* DragAndDropTableListBox::dropModel() const
{
    // The cast also gives null for a model that takes no drops.
    return dynamic_cast<DragAndDropTableListBoxModel*> (getModel());
}

int DragAndDropTableListBox::rowAt (const SourceDetails& details)
{
    return getRowContainingPosition (details.localPosition.x, details.localPosition.y);
}

// Every source is let in, so it is up to the model to tell them apart.
bool DragAndDropTableListBox::isInterestedInDragSource (const SourceDetails&) { return true; }

bool DragAndDropTableListBox::shouldDrawDragImageWhenOver() { return true; }

void DragAndDropTableListBox::itemDragEnter (const SourceDetails& details)
{
    if (auto* model = dropModel())
    {
        const int row = rowAt (details);
        // The model is told before its fields change, so in this call getDragOverRow still gives
        // the earlier value.
        model->itemDragEnter (details, row);
        model->setDraggedOver (true);
        model->setDragOverRow (row);
        repaint();
    }
}

void DragAndDropTableListBox::itemDragMove (const SourceDetails& details)
{
    if (auto* model = dropModel())
    {
        const int row = rowAt (details);
        model->itemDragMove (details, row);
        model->setDraggedOver (true);

        // Moves come with every shift of the mouse; the table is repainted only when the row
        // changes.
        if (row != model->getDragOverRow())
        {
            model->setDragOverRow (row);
            repaint();
        }
    }
}

void DragAndDropTableListBox::itemDragExit (const SourceDetails& details)
{
    if (auto* model = dropModel())
    {
        // The 0 does not say which row was left; getDragOverRow still does during this call.
        model->itemDragExit (details, 0);
        model->setDraggedOver (false);
        model->setDragOverRow (-1);
        repaint();
    }
}

void DragAndDropTableListBox::itemDropped (const SourceDetails& details)
{
    if (auto* model = dropModel())
    {
        // Cleared before the model acts, so anything painted during its handler shows no drag
        // highlight.
        model->setDraggedOver (false);
        model->setDragOverRow (-1);
        model->itemDropped (details, rowAt (details));
        repaint();
    }
}

bool DragAndDropTableListBox::isInterestedInFileDrag (const juce::StringArray& files)
{
    // The first path alone decides: "a.syx" with "b.txt" is accepted, the reverse order is not.
    // The model can therefore receive other files too. An empty list reads as an empty string and
    // is refused.
    return files[0].endsWithIgnoreCase (".syx");
}

void DragAndDropTableListBox::fileDragEnter (const juce::StringArray& files, int x, int y)
{
    if (auto* model = dropModel())
    {
        model->fileDragEnter (files, x, y);
        model->setDraggedOver (true);
        repaint();
    }
}

void DragAndDropTableListBox::fileDragMove (const juce::StringArray&, int, int) {}

void DragAndDropTableListBox::fileDragExit (const juce::StringArray& files)
{
    if (auto* model = dropModel())
    {
        model->fileDragExit (files);
        model->setDraggedOver (false);
        repaint();
    }
}

void DragAndDropTableListBox::filesDropped (const juce::StringArray& files, int x, int y)
{
    if (auto* model = dropModel())
    {
        // Unlike in itemDropped, the model acts first, so isDraggedOver is still true in its
        // handler.
        model->filesDropped (files, x, y);
        model->setDraggedOver (false);
        repaint();
    }
}
