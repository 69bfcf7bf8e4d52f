/*
 * Gives the program its entry point, which creates and runs the application object.
 */
#include "QuorFirmwareUpdaterApplication.h"

START_JUCE_APPLICATION (QuorFirmwareUpdaterApplication)
