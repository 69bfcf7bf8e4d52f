#pragma once

#include "SysexReader.h"

namespace testsupport
{
    /** The instrument's edit-buffer dump of a sound named `name`: resonance at its top
        (the knob "FilterResonance" at 1) and the keyboard transposed by +12. */
    inline juce::MidiMessage panelSoundMessage (const juce::String& name)
    {
        SysexReader sound;
        sound.setPresetName (name);
        sound.setWord (37, 16383);   // FilterResonance
        sound.setWord (97, 24);      // KeyboardTranspose
        sound.fillMemoryFromPreset();
        auto dump = sound.getDump();
        dump[3] = 0x04;
        dump[5] = 0x00;
        return juce::MidiMessage (dump.getData(), (int) dump.getSize());
    }
}
