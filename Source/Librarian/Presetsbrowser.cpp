#include "Presetsbrowser.h"

#include "FileTreeBrowser.h"
#include "PanelLibrarian.h"

// Skeleton.
Presetsbrowser::Presetsbrowser (PanelLibrarian* owner) : librarian (owner) {}
Presetsbrowser::~Presetsbrowser() = default;

void Presetsbrowser::mouseDown (const juce::MouseEvent&) {}
void Presetsbrowser::resized() {}
void Presetsbrowser::itemDragEnter (const SourceDetails&) {}
void Presetsbrowser::itemDragExit (const SourceDetails&) {}
void Presetsbrowser::itemDragMove (const SourceDetails&) {}
void Presetsbrowser::itemDropped (const SourceDetails&) {}
void Presetsbrowser::fileDragEnter (const juce::StringArray&, int, int) {}
void Presetsbrowser::fileDragExit (const juce::StringArray&) {}
void Presetsbrowser::fileDragMove (const juce::StringArray&, int, int) {}
void Presetsbrowser::filesDropped (const juce::StringArray&, int, int) {}
void Presetsbrowser::selectionChanged() {}
void Presetsbrowser::fileClicked (const juce::File&, const juce::MouseEvent&) {}
void Presetsbrowser::timerCallback (int) {}
