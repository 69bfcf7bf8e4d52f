#include "PresetsDisplay.h"

#include "PanelLibrarian.h"

// Skeleton.
PresetsDisplay::PresetsDisplay (PanelLibrarian* owner) : librarian (owner) {}
PresetsDisplay::~PresetsDisplay() = default;

void PresetsDisplay::paint (juce::Graphics&) {}
void PresetsDisplay::resized() {}
int PresetsDisplay::getNumRows() { return 0; }
void PresetsDisplay::paintRowBackground (juce::Graphics&, int, int, int, bool) {}
void PresetsDisplay::sortOrderChanged (int, bool) {}
juce::Component* PresetsDisplay::refreshComponentForCell (int, int, bool, juce::Component* existing) { delete existing; return nullptr; }
int PresetsDisplay::getColumnAutoSizeWidth (int) { return 160; }
void PresetsDisplay::deleteKeyPressed (int) {}
void PresetsDisplay::backgroundClicked (const juce::MouseEvent&) {}
void PresetsDisplay::cellClicked (int, int, const juce::MouseEvent&) {}
void PresetsDisplay::cellDoubleClicked (int, int, const juce::MouseEvent&) {}
void PresetsDisplay::returnKeyPressed (int) {}
void PresetsDisplay::timerCallback (int) {}
juce::var PresetsDisplay::getDragSourceDescription (const juce::SparseSet<int>&) { return {}; }
void PresetsDisplay::itemDragEnter (const SourceDetails&, int) {}
void PresetsDisplay::itemDragMove (const SourceDetails&, int) {}
void PresetsDisplay::itemDragExit (const SourceDetails&, int) {}
void PresetsDisplay::itemDropped (const SourceDetails&, int) {}
void PresetsDisplay::filesDropped (const juce::StringArray&, int, int) {}
void PresetsDisplay::selectedRowsChanged (int) {}
void PresetsDisplay::loadData (const juce::File&) {}
void PresetsDisplay::reload() {}
juce::String PresetsDisplay::getPresetName (int) const { return {}; }
void PresetsDisplay::setPresetName (int, const juce::String&) {}
void PresetsDisplay::setCategoryId (int, int) {}
bool PresetsDisplay::rowMatchLoadedFile (int) const { return false; }
void PresetsDisplay::pastePresets() {}
void PresetsDisplay::exitEditing() {}
