#include "HardwareBank.h"

#include "PanelLibrarian.h"

// Skeleton.
HardwareBank::HardwareBank (PanelLibrarian* owner) : librarian (owner) {}
HardwareBank::~HardwareBank() = default;

void HardwareBank::resized() {}
int HardwareBank::getNumRows() { return 0; }
void HardwareBank::paintRowBackground (juce::Graphics&, int, int, int, bool) {}
juce::Component* HardwareBank::refreshComponentForCell (int, int, bool, juce::Component* existing) { delete existing; return nullptr; }
void HardwareBank::listWasScrolled() {}
void HardwareBank::cellClicked (int, int, const juce::MouseEvent&) {}
void HardwareBank::cellDoubleClicked (int, int, const juce::MouseEvent&) {}
void HardwareBank::returnKeyPressed (int) {}
juce::var HardwareBank::getDragSourceDescription (const juce::SparseSet<int>&) { return {}; }
void HardwareBank::itemDropped (const SourceDetails&, int) {}
int HardwareBank::getColumnAutoSizeWidth (int) { return 100; }
void HardwareBank::selectedRowsChanged (int) {}
void HardwareBank::timerCallback (int) {}
void HardwareBank::reloadFolder() {}
void HardwareBank::loadData (const juce::File&) {}
void HardwareBank::loadHardwarePreset (int) {}
void HardwareBank::sendProgramChange (int) {}
juce::String HardwareBank::getPresetName (int) const { return {}; }
void HardwareBank::setPresetName (int, const juce::String&) {}
void HardwareBank::setRowModified (int, bool) {}
bool HardwareBank::rowMatchLoadedFile (int) const { return false; }
void HardwareBank::panelLibrarianAutoSync() {}
void HardwareBank::enterEditing (juce::Component*) {}
void HardwareBank::exitEditing() {}
