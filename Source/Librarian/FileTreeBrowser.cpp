#include "FileTreeBrowser.h"

// Skeleton.
FileTreeBrowser::FileTreeBrowser (juce::DirectoryContentsList& list) : juce::FileTreeComponent (list), contentsList (&list) {}
FileTreeBrowser::~FileTreeBrowser() = default;

void FileTreeBrowser::mouseDown (const juce::MouseEvent&) {}
void FileTreeBrowser::paint (juce::Graphics&) {}
void FileTreeBrowser::resized() { juce::FileTreeComponent::resized(); }
void FileTreeBrowser::fileDragEnter (const juce::StringArray&, int, int) {}
void FileTreeBrowser::fileDragMove (const juce::StringArray&, int, int) {}
void FileTreeBrowser::fileDragExit (const juce::StringArray&) {}
void FileTreeBrowser::filesDropped (const juce::StringArray&, int, int) {}
void FileTreeBrowser::itemDragEnter (const SourceDetails&) {}
void FileTreeBrowser::itemDragMove (const SourceDetails&) {}
void FileTreeBrowser::itemDragExit (const SourceDetails&) {}
void FileTreeBrowser::itemDropped (const SourceDetails&) {}
void FileTreeBrowser::setItemUseSpecialHighlightColor (bool) {}
void FileTreeBrowser::setIsDraggedOverBackground (bool) {}
