#pragma once

#include <juce_core/juce_core.h>
#include <functional>

/** The updater's one log, written from the message thread, the worker and the MIDI input thread. */

/** Starts the log file (QfuLogFile) "qfu-<product in lower case, no blanks>" in "Quor Firmware Updater". */
void qfu_log_enable (const juce::String& productName);

/** Sends every later line to `writer` in place of any earlier log. */
void qfu_log_use (std::function<void (const juce::String& line)> writer);

/** Writes one time-stamped line; the text is written as it stands (it is not a format). */
void qfu_log (const juce::String& text);

/** Ends the log; later lines are dropped. */
void qfu_log_stop();
