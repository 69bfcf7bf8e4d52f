/*
 * Shows the category names in a one-column table and renames them in place. A double click, an
 * Alt-click or the Rename menu item opens the text editor in the row's cell. A committed text goes
 * through changeName, which renames the category, reloads the names and tells the owner. Rows and
 * labels both take their content from `categories`, so a reload has to be followed by a table
 * update.
 */
#include "CategoriesEditor.h"

#include "DragDescription.h"
#include "TableCell.h"

namespace
{
    const juce::Colour editorTextColour (0xFFF8F8F8);
    const juce::Colour editorHighlightColour (0xD2E8F3C1);
}

// The cell of one row, whose label provides the text editor. The table reuses cells for other
// rows, so `row` changes during a cell's life and is -1 until setRow is first called.
class CategoriesEditor::LabelCustomComponent : public juce::Component,
                                               private juce::Label::Listener
{
public:
    explicit LabelCustomComponent (CategoriesEditor& ownerToUse) : owner (ownerToUse)
    {
        addAndMakeVisible (label);
        label.setFont (juce::Font (15.0f, juce::Font::plain));
        label.setJustificationType (juce::Justification::centredLeft);
        // A single click does not open the editor, and the last argument throws the typed text
        // away when the editor loses focus: Return commits a rename, clicking elsewhere drops it.
        label.setEditable (false, true, true);
        label.setColour (juce::Label::textColourId, juce::Colours::whitesmoke);
        label.setColour (juce::TextEditor::textColourId, editorTextColour);
        label.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        label.setColour (juce::TextEditor::highlightColourId, editorHighlightColour);
        label.setColour (juce::TextEditor::outlineColourId, editorTextColour);
        label.addListener (this);
        // Clicks go to the table row, which selects it and opens the editor itself.
        setInterceptsMouseClicks (false, false);
    }

    void setRow (int newRow)
    {
        row = newRow;
        // Without dontSendNotification, filling a cell would call labelTextChanged and so start a
        // rename.
        label.setText (owner.categories.getShownName (row), juce::dontSendNotification);
    }

    void edit()    { label.showEditor(); }

    void resized() override    { label.setBounds (getLocalBounds()); }

private:
    void labelTextChanged (juce::Label*) override
    {
        owner.changeName (row, label.getText());
    }

    CategoriesEditor& owner;
    juce::Label label;
    int row = -1;
};

CategoriesEditor::CategoriesEditor (const juce::File& categoriesFile, std::function<void()> onRenamedToUse)
    : categories (categoriesFile), onRenamed (std::move (onRenamedToUse))
{
    addAndMakeVisible (table);
    table.setModel (this);
    table.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    table.setOutlineThickness (1);
    table.getHeader().addColumn ("Edit categories", nameColumn, 327, 30, -1, juce::TableHeaderComponent::defaultFlags);
    table.getHeader().setSortColumnId (nameColumn, true);
    table.setHeaderHeight (0);
    table.getHeader().setPopupMenuActive (false);
    table.setRowHeight (20);
    table.getVerticalScrollBar().setAutoHide (false);
    table.getViewport()->setScrollBarsShown (true, false, false, false);
    table.getViewport()->setScrollBarThickness (10);
    table.setMultipleSelectionEnabled (true);
    setSize (230, 400);
}

CategoriesEditor::~CategoriesEditor()
{
    // The table is a member and outlives this destructor's body; detached here, it makes no more
    // calls into an editor that is being taken apart.
    table.setModel (nullptr);
}

void CategoriesEditor::reload()
{
    categories.reload();
    table.updateContent();
    table.repaint();
}

void CategoriesEditor::changeName (int row, const juce::String& name)
{
    // A failed write leaves the file as it was; the reload then shows what it holds.
    categories.rename (row, name);
    reload();

    if (onRenamed != nullptr)
        onRenamed();
}

void CategoriesEditor::visibilityChanged()
{
    // The file may have changed elsewhere while the editor was hidden.
    if (isVisible())
        reload();
}

void CategoriesEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::whitesmoke.withAlpha (0.15f));
}

void CategoriesEditor::resized()
{
    table.setBounds (getLocalBounds());
    table.autoSizeAllColumns();
}

int CategoriesEditor::getNumRows()
{
    return categories.size();
}

juce::Component* CategoriesEditor::refreshComponentForCell (int row, int columnId, bool, juce::Component* existing)
{
    if (columnId != nameColumn)
    {
        // The table hands over `existing` with this call, so a component that is not returned must
        // be deleted here or it leaks.
        delete existing;
        return nullptr;
    }

    auto* cell = TableCell::reuseOrMake<LabelCustomComponent> (existing, *this);
    cell->setRow (row);
    return cell;
}

juce::var CategoriesEditor::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    return DragDescription::forCategoryRows (rows);
}

void CategoriesEditor::cellClicked (int row, int columnId, const juce::MouseEvent& event)
{
    if (columnId != nameColumn)
        return;

    if (event.mods.isPopupMenu())
    {
        juce::PopupMenu menu;
        menu.addItem (1, "Rename");
        // The menu answers after this method has returned, when the editor may be gone; the safe
        // pointer is then null. A menu closed without a choice answers 0.
        juce::Component::SafePointer<CategoriesEditor> self (this);
        menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(), [self, row] (int chosen)
        {
            if (self != nullptr && chosen == 1)
                self->editCell (row);
        });
    }
    else if (event.mods.isAltDown())
    {
        editCell (row);
    }
}

void CategoriesEditor::cellDoubleClicked (int row, int columnId, const juce::MouseEvent&)
{
    if (columnId == nameColumn)
        editCell (row);
}

void CategoriesEditor::editCell (int row)
{
    // A row scrolled out of view has no cell component; the cast then gives null and no editor
    // opens.
    if (auto* cell = dynamic_cast<LabelCustomComponent*> (table.getCellComponent (nameColumn, row)))
        cell->edit();
}
