/*
 * Holds the panel's layout as data: a row per control with its name, member, kind, look, bounds,
 * value range, art and caption, and a list of titled sections. Small helpers fill in what controls
 * of one sort share, makeControls() lists the rows, and makeAllControls() appends the hidden
 * envelope name holders and three more buttons. The public tables are built on first use and never
 * change afterwards, so references and pointers into them stay valid while the program runs.
 * Lookups search the rows from the front, and a row's position is its index.
 */
#include "EditorControlTable.h"

namespace
{
    using K = ControlKind;
    using L = ControlLook;
    using A = ButtonArt;

    // The look decides the size: knobBig gives 126 by 126, any other look 72 by 78. All knobs run
    // from 0 to 1.
    ControlSpec knob (const char* name, const char* member, L look, int x, int y, const char* caption)
    {
        const bool big = look == L::knobBig;
        return { name, member, K::knob, look, x, y, big ? 126 : 72, big ? 126 : 78, 0.0, 1.0, 0.0, A::none, caption, false,
                 CaptionPlace::bottomEdge };
    }

    ControlSpec rotarySwitch (const char* name, const char* member, L look, int x, int y, const char* caption)
    {
        // Positions count from 0, so the top value is one less than their number: 2 for
        // chickenheadX3, 3 for chickenheadX4. Any other look gets 5, so a switch with another
        // number of positions needs its own case here.
        const double top = look == L::chickenheadX3 ? 2.0 : look == L::chickenheadX4 ? 3.0 : 5.0;
        return { name, member, K::rotarySwitch, look, x, y, 76, 88, 0.0, top, 1.0, A::none, caption, false, CaptionPlace::bottomEdge };
    }

    // The caption goes below unless the caller says otherwise. Where two buttons are stacked there
    // is no room for it: egDecaySpeedButton starts at y 500 and ends at 543, and
    // egTriggerModeButton starts at 544, so the upper one passes topEdge.
    ControlSpec squareButton (const char* name, const char* member, int x, int y, const char* caption,
                              CaptionPlace place = CaptionPlace::below)
    {
        return { name, member, K::imageButton, L::none, x, y, 43, 43, 0.0, 0.0, 0.0, A::square, caption, false, place };
    }

    // These buttons all carry the same name, so findName() cannot tell them apart: look them up by
    // member.
    ControlSpec imageButton (const char* member, A art, int x, int y, int w, int h, const char* caption)
    {
        // The rectangle buttons' images are open in the middle: their caption shows through.
        return { "new button", member, K::imageButton, L::none, x, y, w, h, 0.0, 0.0, 0.0, art, caption, false,
                 art == A::rectangle ? CaptionPlace::inside : CaptionPlace::below };
    }

    // The four small boxes beside the wheels carry their captions above them: below the top one lies the pitch wheel.
    ControlSpec comboBox (const char* name, const char* member, L look, int x, int y, int w, int h, const char* caption)
    {
        return { name, member, K::comboBox, look, x, y, w, h, 0.0, 0.0, 0.0, A::none, caption, false, CaptionPlace::above };
    }

    // The wheels differ only in name, x and caption. At 32 pixels wide, the one at x 34 ends at
    // 66, just short of the next at 69.
    ControlSpec wheel (const char* name, int x, const char* caption)
    {
        return { name, "", K::linearVertical, L::wheel, x, 411, 32, 165, 0.0, 1.0, 0.0, A::none, caption, false,
                 CaptionPlace::topEdge };
    }

    // The width of 144 makes the two buttons meet without a gap: the one at x 712 ends at 856,
    // where the other begins.
    ControlSpec filterAmplifierButton (const char* member, int x)
    {
        return { "new button", member, K::textButton, L::none, x, 602, 144, 22, 0, 0, 0, A::none, "", false };
    }

    /** The twenty name holders, in creation order: each names an envelope widget's parameter. */
    struct NameHolder { const char* name; const char* widget; };
    // The VolumeEG entries must all come before the FilterEG ones, because addNameHolders()
    // changes to the second row of holders once and does not go back. Each widget text must equal
    // the member of a row in makeControls(), or the holder gets no row at all.
    const NameHolder nameHolders[] = {
        { "VolumeEGDelay", "egDelayKnob" }, { "VolumeEGHold", "egHoldKnob" }, { "VolumeEGRepeat", "egRepeatButton" },
        { "VolumeEGVelocityToTime", "egVelocityToTimeKnob" }, { "VolumeEGGateSource", "egGateSourceSwitch" },
        { "VolumeEGKBAmount", "egKBAmountKnob" }, { "VolumeEGVelocityToAmplitude", "egVelocityToAmplitudeKnob" },
        { "VolumeEGDecaySpeed", "egDecaySpeedButton" }, { "VolumeEGTriggerMode", "egTriggerModeButton" },
        { "VolumeEGReset", "egResetButton" },
        { "FilterEGDelay", "egDelayKnob" }, { "FilterEGHold", "egHoldKnob" }, { "FilterEGRepeat", "egRepeatButton" },
        { "FilterEGVelocityToTime", "egVelocityToTimeKnob" }, { "FilterEGGateSource", "egGateSourceSwitch" },
        { "FilterEGKBAmount", "egKBAmountKnob" }, { "FilterEGVelocityToAmplitude", "egVelocityToAmplitudeKnob" },
        { "FilterEGDecaySpeed", "egDecaySpeedButton" }, { "FilterEGTriggerMode", "egTriggerModeButton" },
        { "FilterEGReset", "egResetButton" },
    };

    /** Holders lie below the visible area, one row per envelope (y 693 and 726), each of its widget's kind. */
    void addNameHolders (std::vector<ControlSpec>& rows)
    {
        // Taken before the loop appends anything, so the search covers the real widgets and not
        // the holders added on the way.
        const auto widgetCount = rows.size();
        int x = 0, y = 693;

        for (const auto& holder : nameHolders)
        {
            // The test on y lets this happen at the first FilterEG holder only. Without it x would
            // return to 0 for each of them and they would lie on top of one another.
            if (juce::String (holder.name).startsWith ("FilterEG") && y == 693)
                x = 0, y = 726;

            for (size_t k = 0; k < widgetCount; ++k)
            {
                // Wrapping one side in juce::String compares the characters, not the addresses of
                // two literals.
                if (juce::String (rows[k].member) != holder.widget)
                    continue;

                // A copy, so the widget's own row stays as it is. Kind, look, size, range and art
                // carry over to the holder; the lines below replace what must differ.
                auto row = rows[k];
                row.name = holder.name;
                // The member is cleared so that findMember() keeps leading to the visible widget;
                // the holder is reached by its name.
                row.member = "";
                row.x = x;
                row.y = y;
                row.caption = "";
                row.hidden = true;
                rows.push_back (row);
                // Holders stand side by side with 4 pixels between them: the delay knob at 0 is 72
                // wide, so hold starts at 76 and repeat at 152; repeat is 43 wide, so the next
                // starts at 199.
                x += row.width + 4;
                break;
            }
        }
    }

    std::vector<ControlSpec> makeControls()
    {
        // The panel is 1024 by 686: the tray starts at y 634 and is 52 high, so it ends exactly at
        // the bottom edge, and the librarian panel covers the whole area. popValue and SendAll are
        // hidden and lie below that edge. A row's place in this list is the index indexOfMember()
        // returns, so inserting or moving a row shifts the indexes after it.
        return {
            imageButton ("trayButton", A::tray, 0, 634, 1024, 52, ""),
            { "", "librarianPanel", K::librarianSlot, L::none, 0, 0, 1024, 686, 0, 0, 0, A::none, "", true },
            comboBox ("new combo box", "presetSelector", L::quartzFont, 710, 290, 170, 15, ""),
            { "new label", "presetNameLabel", K::label, L::none, 710, 289, 170, 17, 0, 0, 0, A::none, "", false },
            wheel ("PitchWheel", 34, "PITCH"),
            { "popValue", "popValue", K::label, L::none, 125, 713, 60, 15, 0, 0, 0, A::none, "", true },
            { "SendAll", "sendAllButton", K::imageButton, L::none, 145, 742, 36, 36, 0, 0, 0, A::phaseReset, "", true },
            { "FilterPoles", "", K::linearHorizontal, L::filterPoles, 553, 408, 154, 25, 0, 3, 1, A::none, "POLES", false },
            knob ("VCO2Frequency", "", L::knobSmall280, 371, 171, "VCO 2 FREQ"),
            comboBox ("PitchBendUPAmount", "", L::none, 28, 398, 35, 15, "UP"),
            comboBox ("PitchBendDOWNAmount", "", L::none, 28, 564, 35, 15, "DOWN"),
            knob ("FilterCutoffFreq", "", L::knobBig, 573, 45, "CUTOFF"),
            knob ("FilterEGAttack", "", L::knobSmall280, 714, 48, "ATTACK"),
            rotarySwitch ("ModulationSource", "", L::chickenheadX6, 206, 61, "MOD SOURCE"),
            imageButton ("saveButton", A::rectangle, 716, 318, 60, 30, "SAVE"),
            imageButton ("loadButton", A::rectangle, 789, 318, 60, 30, "LOAD"),
            imageButton ("randomizeButton", A::rectangle, 862, 318, 60, 30, "RANDOM"),
            imageButton ("preferencesButton", A::rectangle, 939, 318, 60, 30, "SETUP"),
            imageButton ("librarianButton", A::rectangle, 939, 283, 60, 30, "LIBRARY"),
            squareButton ("LFOGateReset", "", 196, 544, "RESET"),
            squareButton ("LFOMIDISync", "", 240, 544, "SYNC"),
            squareButton ("VCO2HardSync", "", 300, 184, "HARD SYNC"),
            squareButton ("PitchModOsc2Only", "", 220, 184, "VCO 2 ONLY"),
            squareButton ("GatedGlide", "", 68, 287, "GATED"),
            squareButton ("GlideLegato", "", 26, 287, "LEGATO"),
            knob ("FilterEGDecay", "", L::knobSmall280, 787, 48, "DECAY"),
            knob ("FilterEGSustain", "", L::knobSmall280, 860, 48, "SUSTAIN"),
            knob ("FilterEGRelease", "", L::knobSmall280, 933, 48, "RELEASE"),
            knob ("VolumeEGAttack", "", L::knobSmall280, 714, 171, "ATTACK"),
            knob ("VolumeEGDecay", "", L::knobSmall280, 787, 171, "DECAY"),
            knob ("VolumeEGSustain", "", L::knobSmall280, 860, 171, "SUSTAIN"),
            knob ("VolumeEGRelease", "", L::knobSmall280, 933, 171, "RELEASE"),
            knob ("VCO2BeatFrequency", "", L::knobBig, 305, 406, "VCO 2 BEAT FREQ"),
            knob ("VCO1Level", "", L::knobSmall270, 452, 48, "VCO 1"),
            knob ("VCO1SubLevel", "", L::knobSmall270, 478, 129, "SUB"),
            knob ("VCO2Level", "", L::knobSmall270, 452, 209, "VCO 2"),
            knob ("NoiseLevel", "", L::knobSmall270, 478, 291, "NOISE"),
            knob ("ExternalInputLevel", "", L::knobSmall270, 465, 407, "EXT INPUT"),
            knob ("GlideRate", "", L::knobSmall280, 35, 172, "RATE"),
            rotarySwitch ("GlideType", "", L::chickenheadX3, 34, 61, "TYPE"),
            knob ("FilterResonance", "", L::knobSmall280, 559, 171, "RESONANCE"),
            knob ("MultidriveAmount", "", L::knobSmall280, 638, 171, "MULTIDRIVE"),
            knob ("FilterEGAmount", "", L::knobSmall280, 559, 272, "EG AMOUNT"),
            knob ("FilterKBAmount", "", L::knobSmall280, 638, 272, "KB AMOUNT"),
            knob ("FilterModulationAmount", "", L::knobSmall280, 123, 272, "FILTER AMT"),
            knob ("PitchModulationAmount", "", L::knobSmall280, 123, 172, "PITCH AMT"),
            knob ("LFORate", "", L::knobSmall280, 123, 72, "LFO RATE"),
            knob ("WaveModulationAmount", "", L::knobSmall280, 208, 272, "WAVE AMT"),
            knob ("VCO2Wave", "", L::knobSmall280, 371, 272, "VCO 2 WAVE"),
            knob ("VCO1Wave", "", L::knobSmall280, 290, 272, "VCO 1 WAVE"),
            squareButton ("VCOGateReset", "", 340, 544, "GATE RESET"),
            knob ("LFOKBAmount", "", L::knobSmall280, 124, 520, "KB AMOUNT"),
            knob ("OutputLevel", "", L::knobSmall280, 466, 520, "OUTPUT"),
            comboBox ("KeyboardOctave", "", L::none, 16, 604, 45, 15, "OCTAVE"),
            knob ("", "egDelayKnob", L::knobSmall280, 714, 407, "DELAY"),
            knob ("", "egHoldKnob", L::knobSmall280, 787, 407, "HOLD"),
            rotarySwitch ("WaveModDestination", "", L::chickenheadX3, 207, 419, "WAVE DEST"),
            rotarySwitch ("LFORange", "", L::chickenheadX3, 123, 419, "LFO RANGE"),
            comboBox ("KeyboardTranspose", "", L::none, 64, 604, 45, 15, "TRANSP"),
            squareButton ("", "egRepeatButton", 783, 544, "REPEAT"),
            knob ("", "egVelocityToTimeKnob", L::knobSmall280, 933, 407, "VEL > TIME"),
            rotarySwitch ("VCO1Octave", "", L::chickenheadX4, 288, 61, "VCO 1 OCT"),
            rotarySwitch ("VCO2Octave", "", L::chickenheadX4, 369, 61, "VCO 2 OCT"),
            rotarySwitch ("", "egGateSourceSwitch", L::chickenheadX4, 846, 510, "GATE SOURCE"),
            knob ("", "egKBAmountKnob", L::knobSmall280, 930, 520, "KB AMOUNT"),
            knob ("", "egVelocityToAmplitudeKnob", L::knobSmall280, 859, 404, "VEL > AMT"),
            squareButton ("", "egDecaySpeedButton", 722, 500, "FAST DECAY", CaptionPlace::topEdge),
            squareButton ("", "egTriggerModeButton", 722, 544, "TRIGGER"),
            squareButton ("", "egResetButton", 783, 500, "RESET", CaptionPlace::topEdge),
            wheel ("ModulationWheel", 69, "MOD"),
            imageButton ("presetUpButton", A::arrowUp, 888, 290, 17, 17, ""),
            imageButton ("presetDownButton", A::arrowDown, 914, 290, 17, 17, ""),
            { "expandView", "expandViewButton", K::textButton, L::none, 463, 370, 97, 40, 0, 0, 0, A::none, "", false },
        };
    }

    std::vector<ControlSpec> makeAllControls()
    {
        auto rows = makeControls();
        // Must follow makeControls(), since the holders are copied from its rows.
        addNameHolders (rows);
        rows.push_back (filterAmplifierButton ("filterButton", 712));
        rows.push_back (filterAmplifierButton ("amplifierButton", 856));
        // Sits inside the left end of the preset name label, which starts at x 710 and spans y 289
        // to 306.
        rows.push_back ({ "", "presetSourceButton", K::imageButton, L::none, 714, 292, 13, 13, 0, 0, 0, A::folder, "", false });
        return rows;
    }
}

// Pairs each shared envelope widget with the ending of its parameter names: "VolumeEG" or
// "FilterEG" in front of "Delay" gives the names of the two holders made for egDelayKnob. An
// ending changed here must change in nameHolders too.
const std::vector<EnvelopeWidget>& EditorControlTable::envelopeWidgets()
{
    static const std::vector<EnvelopeWidget> widgets {
        { "egDelayKnob", "Delay" }, { "egHoldKnob", "Hold" },
        { "egVelocityToAmplitudeKnob", "VelocityToAmplitude" }, { "egVelocityToTimeKnob", "VelocityToTime" },
        { "egDecaySpeedButton", "DecaySpeed" }, { "egResetButton", "Reset" },
        { "egTriggerModeButton", "TriggerMode" }, { "egRepeatButton", "Repeat" },
        { "egGateSourceSwitch", "GateSource" }, { "egKBAmountKnob", "KBAmount" },
    };
    return widgets;
}

const std::vector<ControlSpec>& EditorControlTable::controls()
{
    // Built once, on the first call; the language makes that initialisation thread-safe.
    static const std::vector<ControlSpec> rows = makeAllControls();
    return rows;
}

const std::vector<PanelSection>& EditorControlTable::sections()
{
    // Frames share their edges, so a change to one width moves its neighbours. GLIDE starts at 16
    // and is 102 wide, so MODULATION starts at 118. The right column's heights 120, 130 and 98 add
    // up to the 348 of the other upper frames, and both panels end at x 1010.
    static const std::vector<PanelSection> panel {
        { "GLIDE", 16, 26, 102, 348 },
        { "MODULATION", 118, 26, 168, 348 },
        { "OSCILLATORS", 286, 26, 162, 348 },
        { "MIXER", 448, 26, 104, 348 },
        { "FILTER", 552, 26, 158, 348 },
        // The right column's frames start left of the preset display, which begins at the selector.
        { "FILTER ENVELOPE", 707, 26, 303, 120 },
        { "VOLUME ENVELOPE", 707, 146, 303, 130 },
        { "", 707, 276, 303, 98 },
        // The lower panel's titles sit above its highest controls.
        { "", 10, 376, 108, 254 },
        { "LFO", 118, 376, 172, 254 },
        { "VCO 2", 290, 376, 162, 254 },
        { "LEVELS", 452, 376, 96, 254 },
        { "FILTER", 548, 376, 162, 254 },
        { "EXTENDED ENVELOPE", 710, 376, 300, 254 },
    };
    return panel;
}

const ControlSpec* EditorControlTable::findMember (const juce::String& member)
{
    auto index = indexOfMember (member);
    // The sign is tested before the cast, because -1 as size_t would be a huge index. Callers get
    // nullptr for an unknown member.
    return index < 0 ? nullptr : &controls()[(size_t) index];
}

const ControlSpec* EditorControlTable::findName (const juce::String& name)
{
    // The first row with the name wins, so a name shared by several rows leads to the earliest
    // one.
    for (const auto& row : controls())
        if (name == row.name)
            return &row;

    return nullptr;
}

int EditorControlTable::indexOfMember (const juce::String& member)
{
    const auto& rows = controls();

    for (size_t k = 0; k < rows.size(); ++k)
        if (member.isNotEmpty() && member == rows[k].member)
            return (int) k;

    return -1;
}
