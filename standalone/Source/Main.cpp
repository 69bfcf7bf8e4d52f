/*
 * Gives the program its entry point, which runs TembrelEditorApplication.
 */
#include "TembrelEditorApplication.h"

START_JUCE_APPLICATION (TembrelEditorApplication)
