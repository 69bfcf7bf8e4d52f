#pragma once

#include "InstrumentExtension.h"
#include "UpdaterResponder.h"

/** The instrument's part in a firmware update (see UpdaterResponder), plugged into the simulated
    instrument. Its console commands all begin with "updater":

        updater bootloader | normal        run the bootloader or the normal firmware
        updater version <a.b.c>            version of the normal firmware in the Identity Reply
        updater installs <a.b.c>           version that a received firmware image installs
        updater erase <ms>                 time the instrument is away after an erase command
        updater slow <ms>                  answer the updater's messages that much later (0: at once)
        updater silent | answer            answer none of the updater's messages, or answer again
        updater fail erase | image | none  ignore erase commands, or stay in the bootloader after an image
        updater panel <0..127>             state given in the panel-state reply
*/
class UpdaterExtension final : public InstrumentExtension
{
public:
    UpdaterExtension();

    bool receive (SimulatedTembrel& instrument, const juce::MidiMessage& message, InstrumentOutcome& outcome) override;
    bool perform (SimulatedTembrel& instrument, const juce::StringArray& words, InstrumentOutcome& outcome) override;

private:
    juce::String performCommand (const juce::StringArray& words);
    static bool readVersion (const juce::String& text, int (&parts)[3]);

    UpdaterResponder responder;
    int replyDelayMs = 0;
};
