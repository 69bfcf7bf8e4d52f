#pragma once

#include "LibrarianHandle.h"
#include "QuorEditorHandle.h"
#include "QuorPluginAudioProcessor.h"
#include "SysexReader.h"

#include <functional>
#include <mutex>

/** The Tembrel's processor, as the plug-ins and the standalone build it: the parameter
    translation to and from MIDI, the SysEx command set, presets, plug-in state and the
    device watch. */
class PluginAudioProcessor : public juce::MultiTimer,
                             public QuorPluginAudioProcessor
{
public:
    static constexpr int deviceWatchTimer = 4;
    static constexpr int deviceWatchMilliseconds = 5000;
    /** The build name of a processor whose setup names none. */
    static constexpr const char* defaultBuildName = "Tembrel Editor";

    /** Makes the panel editor; the plug-ins pass one, headless processors none. */
    using EditorFactory = std::function<juce::AudioProcessorEditor* (PluginAudioProcessor&)>;

    explicit PluginAudioProcessor (QuorProcessorSetup setup = {}, EditorFactory editorFactory = {});
    ~PluginAudioProcessor() override;

    void timerCallback (int timerId) override;

    /** Decides whether this instance is the active one, then makes the panel editor. */
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override    { return makeEditor != nullptr; }

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    void setParameter (int index, float newValue) override;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    //==============================================================================
    void sendValueTo14BitsMSBLSB (int ccMSB, int ccLSB, float value);
    void sendValueTo14BitsNRPN (int nrpn, float value);
    void sendValueToSteppedMSB (int cc, float value, int index, int step, int offset);
    void sendValueToOnOffMSB (int cc, float value);
    void sendValueTo7BitMSB (int cc, float value);

    void requestPanelSound();
    void requestPreset (int slot);
    void requestAllPresets();
    void requestGlobal();
    void cancellGet();
    /** Sends one complete SysEx message built by the instrument's protocol. */
    void sendSysex (const juce::MemoryBlock& message);
    void sendToPanelSound (SysexReader record);
    void loadPreset (SysexReader record, bool sendToSynth);
    void loadPreset (const juce::File& presetFile, bool sendToSynth);

    /** Decides, as an editor opens, whether this instance is the one that talks to the instrument. */
    void chooseActiveInstance();
    void setPluginActive (bool active);

    //==============================================================================
    // The open editor's librarian, which goes with the editor. getLibrarian is for the message
    // thread; other threads post to the librarian, as to the editor. The one exception is the
    // librarian's answer calls, made under librarianLock.
    void setLibrarian (LibrarianHandle* librarian);
    juce::Component* getLibrarian() const noexcept;
    LibrarianHandle* getLibrarianHandle() const noexcept    { return librarian; }
    /** Any thread: runs `action` later on the message thread with the librarian open then, if any. */
    void postToLibrarian (std::function<void (LibrarianHandle&)> action);
    /** Any thread: `action` with the librarian, at once on the message thread, else posted. */
    void withLibrarian (std::function<void (LibrarianHandle&)> action);

    /** Message thread: the envelope target the editor shows (false FILTER, true AMPLIFIER), kept
        in the programs tree for the processor's life, not in the saved state. */
    bool isAmplifierEnvelopeShown() const;
    void showAmplifierEnvelope (bool amplifier);

    /** Message thread: whether the editor shows its lower panel; stored in the processor and the settings. */
    bool isViewExpanded() const noexcept                { return viewExpanded; }
    void setViewExpanded (bool expanded);

    /** A copy of the current panel preset, safe to take from any thread. */
    SysexReader getCurrentPreset() const;

    /** True for a complete 420-byte dump of the instrument: F0 04 06 ... F7, 7-bit data. */
    static bool isValidPresetDump (const juce::uint8* bytes, size_t size);

    /** The library's category file, in the product's folder. */
    const juce::File& getPresetCategoriesFile() const noexcept    { return presetCategoriesFile; }

    /** Message thread: the presets the editor's preset selector lists, kept across editors. */
    juce::OwnedArray<SysexReader>& getSelectorPresets() noexcept  { return selectorPresets; }

protected:
    void editorDetached() override      { setLibrarian (nullptr); }

private:
    void installCategoriesFile();
    void installFactoryPresets();
    void writeProductSettingsDefaults();

    void handleSysex (const juce::MidiMessage& message);
    void handleProgramChange (int program);
    void handleBankSlotDump (const juce::MidiMessage& message);
    bool handleControlChange (const juce::MidiMessage& message);
    void handleGlobalSettingsDump (const juce::uint8* bytes, size_t size);
    void applyChangeFromInstrument (int index, float value);

    void sendParameter (int index, float value);
    void writePresetWord (int index, float value);
    juce::File slotFile (int slot) const;

    const EditorFactory makeEditor;
    bool viewExpanded = true;
    juce::MidiRPNDetector rpnDetector;   // MIDI thread
    juce::MidiRPNMessage rpnMessage {};
    juce::File presetCategoriesFile;
    juce::OwnedArray<SysexReader> selectorPresets;
    LibrarianHandle* librarian = nullptr;
    std::mutex librarianLock;   // held while the MIDI thread is inside the librarian's callback

    // The panel preset, written by host automation and the message thread: read it through
    // getCurrentPreset, touch it only under presetLock.
    std::unique_ptr<SysexReader> currentPreset;
    juce::SpinLock presetLock;
    std::unique_ptr<std::mutex[]> parameterLocks;   // one per row: a change is checked, stored and sent as one
};
