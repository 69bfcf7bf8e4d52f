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
        sound.words[37] = 16383;   // FilterResonance
        sound.words[97] = 24;      // KeyboardTranspose
        sound.fillMemoryFromPreset();
        sound.dump[3] = 0x04;
        sound.dump[5] = 0x00;
        return juce::MidiMessage (sound.dump.getData(), (int) sound.dump.getSize());
    }
}
