#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <functional>
#include <memory>

#include "QuorAutomationTimers.h"
#include "QuorDialogs.h"
#include "QuorEditorHandle.h"
#include "QuorFileManager.h"
#include "QuorHostInfo.h"
#include "QuorLibraryFolders.h"
#include "QuorMidiConnection.h"
#include "QuorParametersManager.h"
#include "QuorProcessorFlags.h"
#include "MidiPorts/QuorMidiPortSystem.h"
#include "PortSharing/QuorPortHandlerNames.h"

class MidiDeliveryGate;
class PluginMultipleInstanceHandler;

/** Which deliverable a processor lives in, and the platform it talks to. Tests fill it with
    their own host and ports. */
struct QuorProcessorSetup
{
    juce::String buildName;   // "<product> Editor" and its variants: the product's name is what comes before " Editor"
    bool isStandalone = false;
    std::shared_ptr<QuorHostInfo> host;             // detected when null
    std::shared_ptr<QuorMidiPortSystem> midiPorts;  // this machine's ports when null
    std::shared_ptr<QuorDialogs> dialogs;           // no windows when null: messages become log lines
    std::shared_ptr<QuorFileManager> fileManager;   // the desktop's file manager and trash when null

    /** The port-handler program the plug-ins carry and install; none in the standalone. */
    const void* portHandlerProgram = nullptr;
    size_t portHandlerProgramSize = 0;
    /** The Windows plug-ins choose a port mode; elsewhere ports are opened directly (tests may switch it on). */
   #if JUCE_WINDOWS
    bool choosesPortMode = true;
   #else
    bool choosesPortMode = false;
   #endif
};

/** The common base of the product's processor: a MIDI-only audio processor that owns the
    parameter table, the settings file, the application folders and the MIDI ports. */
class QuorPluginAudioProcessor : public juce::AudioProcessor,
                                 public juce::MidiInputCallback,
                                 public juce::ActionListener
{
public:
    QuorPluginAudioProcessor (const void* tableData, size_t tableSize, const juce::String& portHandlerVersion,
                              QuorPortHandlerNames portHandlerNames, QuorProcessorSetup setup);
    ~QuorPluginAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override     { return buildName; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override    { return 0.0; }
    bool acceptsMidi() const override               { return true; }
    bool producesMidi() const override              { return true; }
    void reset() override                           {}
    juce::AudioProcessorEditor* createEditor() override    { return nullptr; }
    bool hasEditor() const override                 { return true; }

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    int getNumParameters() override;
    const juce::String getParameterName (int index) override;
    float getParameter (int index) override;
    const juce::String getParameterText (int index) override;
    void setParameter (int index, float newValue) override;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    int getNumPrograms() override                   { return 1; }
    int getCurrentProgram() override                { return 0; }
    void setCurrentProgram (int) override           {}
    const juce::String getProgramName (int) override    { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    const juce::String getInputChannelName (int index) const override     { return juce::String (index + 1); }
    const juce::String getOutputChannelName (int index) const override    { return juce::String (index + 1); }
    bool isInputChannelStereoPair (int) const override    { return true; }
    bool isOutputChannelStereoPair (int) const override   { return true; }
    bool silenceInProducesSilenceOut() const override     { return false; }

    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
    void handlePartialSysexMessage (juce::MidiInput* source, const juce::uint8* data, int numBytesSoFar, double timestamp) override;
    void actionListenerCallback (const juce::String& message) override;

    //==============================================================================
    // Instances: one process-wide active instance talks to the instrument.
    static int getActiveInstanceId()                { return activeInstanceID.load(); }
    static void setActiveInstanceId (int id)        { activeInstanceID = id; }
    static int getHowMuchInstances()                { return howMuchInstances.load(); }
    /** This instance stops being the active one, if it is: true when it was. */
    bool releaseActiveInstance() noexcept;
    void notifyNewPluginActive();

    //==============================================================================
    // Ports and outgoing messages.
    void rescanMidiPorts();
    /** Opens a port of this machine's list (nothing while the instance is inactive); message thread. */
    bool openMidiPort (QuorMidiConnection::Direction direction, const juce::String& name);
    bool openMidiIn (const juce::String& name)     { return openMidiPort (QuorMidiConnection::Direction::input, name); }
    bool openMidiOut (const juce::String& name)    { return openMidiPort (QuorMidiConnection::Direction::output, name); }
    void openSavedPorts();
    /** Opens the last input and output named after the instrument, when both are listed;
        tells which of the two opened. */
    std::pair<bool, bool> openInstrumentPorts (bool withInput);
    void closeMidiPorts();
    /** Whether an input or output is open in the port mode in use: the plug-in's own port, or one
        opened through a connected port-handler program. */
    bool isMidiInputOpen() const;
    bool isMidiOutputOpen() const;
    /** A mark of what has been sent so far, for getMidiDelivery to tell later, without waiting,
        whether it has left through the output. */
    QuorMidiConnection::SentMark markMidiSent() const;
    QuorMidiConnection::Delivery getMidiDelivery (const QuorMidiConnection::SentMark& mark) const;

    /** Every outgoing message of the processor passes here; nothing leaves an inactive instance. */
    virtual void sendMidiMessage (const juce::MidiMessage& message);
    /** Messages that belong together, such as those of one parameter change, leave as one write. */
    void sendMidiMessages (const juce::MidiMessage* messages, size_t count);
    /** Sends one control change on the instrument's channel (it builds and sends, as its name does not say). */
    void createCCMidiMessage (int controller, int value);
    /** Control changes that leave together as one write, each a controller and its value; a pair
        holding -1 is left out. */
    void createCCMidiMessages (std::initializer_list<std::pair<int, int>> controllersAndValues);
    static constexpr size_t maxControlChangesAtOnce = 4;   // an NRPN's
    void createAndSendSysex (const juce::String& hexText);

    /** Opens or extends the host gesture of parameter `index`, which closes 750 ms after its
        last change: for hosts that want no begin/end pair around a click. Message thread. */
    void startAutomation (int index)    { automationTimers->startAutomation (index); }

    /** The channel 1..16 on which the instrument listens, from "MIDI_CH_IN". */
    int getMidiChannel() const noexcept;

    /** Hexadecimal text, one byte per blank-separated token, as the SysEx templates are written. */
    static juce::MemoryBlock hexTextToBytes (const juce::String& hexText);

    static void createFileAndFillFromMemory (const juce::String& path, const void* data, size_t size);
    void closeInstanceAndMidiPorts();

    //==============================================================================
    // The open editor attaches itself as it is built and detaches first thing as it is destroyed,
    // both on the message thread; getEditor is for the message thread too. Other threads (MIDI
    // input, host) never hold the editor: they post to it, and what they post runs on the
    // message thread only if an editor is open then.
    void attachEditor (QuorEditorHandle& editor);
    void detachEditor (QuorEditorHandle& editor);
    QuorEditorHandle* getEditor() const noexcept        { return editor; }
    /** Any thread: whether an editor is open now. */
    bool isEditorOpen() const noexcept                  { return editorOpen.load(); }
    /** Any thread: runs `action` later on the message thread with the editor open then, if any. */
    void postToEditor (std::function<void (QuorEditorHandle&)> action);

    //==============================================================================
    /** While false on a thread, parameter changes made on that thread are stored but not sent.
        Per thread, so no other thread can leave sending switched off. */
    static bool isSendingMidi() noexcept;

    class ScopedMidiSending
    {
    public:
        explicit ScopedMidiSending (bool shouldSend);
        ~ScopedMidiSending();

    private:
        bool previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedMidiSending)
    };

    //==============================================================================
    /** This plug-in instance's number, -1 in the standalone and once the instance has closed. */
    int getInstanceId() const noexcept                              { return instanceId; }
    PluginMultipleInstanceHandler* getInstanceHandler() const noexcept    { return instanceHandler; }

    /** The build name up to " Editor": the name of the product's folders and ports. */
    const juce::String& getProductName() const noexcept            { return productName; }
    bool isStandalone() const noexcept                              { return standalone; }

    /** Any thread: the settings file locks itself. */
    juce::PropertiesFile& getSettings() const noexcept              { return *settings; }
    QuorParametersManager& getParameterTable() noexcept             { return parametersManager; }
    const QuorParametersManager& getParameterTable() const noexcept    { return parametersManager; }
    /** Any thread. */
    QuorProcessorFlags& getFlags() noexcept                         { return flags; }
    const QuorProcessorFlags& getFlags() const noexcept             { return flags; }

    /** Message thread: the product's folders, and the one the preset selector lists. */
    const QuorLibraryFolders& getFolders() const noexcept           { return folders; }
    void setPresetSelectorFolder (const juce::File& folder)         { folders.setPresetSelectorFolder (folder); }
    static juce::File getApplicationFolder (const juce::String& product)    { return QuorLibraryFolders::getApplicationFolder (product); }

    /** The MIDI ports: open and close them on the message thread, send through sendMidiMessage. */
    QuorMidiConnection& getMidiPorts() noexcept                     { return *midiConnection; }
    const QuorMidiConnection& getMidiPorts() const noexcept         { return *midiConnection; }

    /** The platform seams, fixed for the processor's life but the dialogs, which tests may replace
        on the message thread. */
    QuorHostInfo& getHost() const noexcept                          { return *host; }
    QuorFileManager& getFileManager() const noexcept                { return *fileManager; }
    QuorDialogs& getDialogs() const noexcept                        { return *dialogs; }
    /** The pointer itself, for holders that read it at each use and so follow a replacement. */
    const std::shared_ptr<QuorDialogs>& getSharedDialogs() const noexcept    { return dialogs; }
    void replaceDialogs (std::shared_ptr<QuorDialogs> newDialogs)   { dialogs = std::move (newDialogs); }

    juce::File getPortHandlerFile() const;

protected:
    /** Messages from the ports reach the product only between these two calls: the product
        begins delivery when it is fully built and ends it first thing in its destructor. */
    void beginMidiDelivery();
    void endMidiDelivery();

    /** Runs `change` on the message thread (or at once in the standalone), unless this
        processor is gone by then. */
    void applyFromInstrument (std::function<void()> change);

    /** Runs `action` later on the message thread, from any thread, unless this processor is gone by then. */
    void postToMessageThread (std::function<void()> action);

    /** Refreshes the settings that the audio thread reads; call after writing them. */
    void readEchoSettings();

    /** Message thread: the editor has just detached; the product lets go of what it held of it. */
    virtual void editorDetached() {}

private:
    void openSettings();
    void writeSettingsDefaults();
    void registerInstance();
    void installPortHandler (const void* program, size_t size, bool willRunIt);
    void choosePortMode (const void* program, size_t size);
    /** On the instrument's channel, controller and value each taken modulo 128. */
    juce::MidiMessage controlChange (int controller, int value) const;

    /** Applies changes that come from the instrument on the message thread. */
    class Messagehandler;
    std::unique_ptr<Messagehandler> messageHandler;
    std::unique_ptr<QuorAutomationTimers> automationTimers;
    static std::atomic<int> howMuchInstances, instancesCounter, activeInstanceID;

    int instanceId = -1;
    PluginMultipleInstanceHandler* instanceHandler = nullptr;
    const juce::String buildName, productName;
    const bool standalone;
    const juce::String portHandlerVersion;
    const QuorPortHandlerNames portHandlerNames;
    std::shared_ptr<QuorHostInfo> host;
    std::shared_ptr<QuorMidiPortSystem> machinePorts;
    std::shared_ptr<QuorDialogs> dialogs;
    std::shared_ptr<QuorFileManager> fileManager;
    QuorParametersManager parametersManager;
    QuorProcessorFlags flags;
    QuorLibraryFolders folders;
    std::unique_ptr<juce::PropertiesFile> settings;

    class SettingsWatcher;
    class ProgramChangeRelay;
    std::unique_ptr<SettingsWatcher> settingsWatcher;
    std::unique_ptr<ProgramChangeRelay> programChangeRelay;
    QuorEditorHandle* editor = nullptr;
    std::atomic<bool> editorOpen { false };
    std::unique_ptr<MidiDeliveryGate> inputGate;   // lets port messages through only while the product is complete
    std::unique_ptr<QuorMidiConnection> midiConnection;
    std::atomic<bool> echoMidiFromHost { false };
    std::atomic<int> midiChannelSetting { 0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (QuorPluginAudioProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorPluginAudioProcessor)
};
