#pragma once

#include "FirmwareImageSource.h"
#include "FirmwareTransfer.h"
#include "FirmwareUpdaterCallback.h"
#include "FirmwareUpdaterException.h"
#include "StatesMachine.h"
#include <optional>

/** The updater's engine: a worker thread that runs one instrument's state machine. On each
    state change it tells the window through FirmwareUpdaterCallback, runs the state's
    instructions and then polls the MIDI ports until a poll result, a button, a time-out or a
    jump moves it on.

    The worker reaches the window only through calls on the message thread that it abandons
    when it is asked to stop, and every wait of it ends at that request, so stopping the engine
    from the message thread never deadlocks and never needs a forced kill.
*/
class FirmwareUpdater : public juce::Thread
{
public:
    using FirmwareUpdaterException = ::FirmwareUpdaterException;
    using StatesMachine = ::StatesMachine;

    /** Every wait of the engine; the definition's seconds are scaled by msPerDefinitionSecond. */
    struct Timing
    {
        int inquiryWaitMs = 1000;           // Identity Reply wait, per output port tried
        int msPerDefinitionSecond = 1000;   // the poll time-out and the Wait instructions
        int eraseWaitMs = 10000;            // after the erase command, unless a button is clicked
        int eraseWaitStepMs = 100;
        int idlePassMs = 20;                // the shortest pass of the worker and of a poll; between looks at a transfer
        int transferStopTimeoutMs = 4000;
        int stopTimeoutMs = 5000;           // at destruction
        int restartTimeoutMs = 1500;        // in setAdvancedMode
    };

    /** What the engine works with; all of it outlives the engine. */
    struct Context
    {
        FirmwareUpdaterCallback& callback;
        MIDIPortsSelector& ports;
        FirmwareImageSource& firmwares;
        FirmwareTransfer::Starter startTransfer;
        Timing timing {};
    };

    /** Reads the definition (at most 1 MiB, nested at most 128 elements deep); a definition error
        comes out as FirmwareUpdaterException. The thread is not started. */
    FirmwareUpdater (const juce::String& definitionText, const juce::String& deviceName, bool consoleMode, Context context);
    FirmwareUpdater (const juce::File& definitionFile, const juce::String& deviceName, bool consoleMode, Context context);
    ~FirmwareUpdater() override;

    /** The definition compiled into the program, used when no definition file is found. */
    static juce::String getInbuiltDefinition();

    void start();

    /** A changed value restarts a running worker at the initial state. */
    void setAdvancedMode (bool shouldBeAdvanced);

    /** The firmware images the definition sends (see StatesMachine::getFirmwareImageNames). */
    juce::StringArray getFirmwareImageNames() const    { return machine->getFirmwareImageNames(); }

    juce::StringArray getAvailableFirmwares() const;
    juce::String getLatestAvailableFirmware() const;
    bool selectFirmware (const juce::String& version);

    juce::StringArray getAvailableMidiInputs() const     { return ports.getAvailableMidiInputs(); }
    juce::StringArray getAvailableMidiOutputs() const    { return ports.getAvailableMidiOutputs(); }

    /** "Auto" or a port name; the machine then starts again at its initial state. */
    bool selectMidiInputName (const juce::String& name);
    bool selectMidiOutputName (const juce::String& name);

    /** Takes the target of the pending state's button with that id, if it has one. */
    void buttonClicked (const juce::String& componentId);

private:
    using State = StatesMachine::State;

    struct StreamOutcome
    {
        MIDIPortsSelector::Result result = MIDIPortsSelector::aborted;
        bool broken = false;
    };

    FirmwareUpdater (juce::XmlDocument&& definition, const juce::String& deviceName, bool consoleMode, Context context);

    void run() override;
    bool takeRestartRequest();
    bool isInterrupted() const;
    void enterPendingState();
    void poll();
    std::optional<MIDIPortsSelector::Result> probe (const juce::String& mode);
    void applyPollResult (MIDIPortsSelector::Result result, const StatesMachine::Transitions& transitions);
    const State* findTransition (const StatesMachine::Transitions& transitions, MIDIPortsSelector::Result result) const;
    const State* timeoutTarget() const;

    void processInstructions (const State::Instructions& instructions);
    void processInstruction (const State::Instruction& instruction);
    void processSendSysEx (const State::SendSysExInstruction& send);
    void sendCommand (std::initializer_list<juce::uint8> command);
    void waitAfterErase();
    void streamFirmware (const State::SendSysExInstruction& send);
    StreamOutcome sendImage (const juce::MemoryBlock& image, const juce::String& entryName, const State::SendSysExInstruction& send);
    void watchTransfer (FirmwareTransfer& transfer, const QuorMidiOutputPort& port, size_t total,
                        const juce::String& entryName, StreamOutcome& outcome);
    void endPoll (const State::SendSysExInstruction& send);

    void callBack (const std::function<void (FirmwareUpdaterCallback&)>& call);
    juce::String getSelectedVersionText() const;
    int definitionSecondsToMs (double seconds) const;
    static double now();
    static void pauseUntil (double time);

    const int tailBytes;
    FirmwareUpdaterCallback& callback;
    MIDIPortsSelector& ports;
    FirmwareImageSource& firmwares;
    const FirmwareTransfer::Starter startTransfer;
    const Timing timing;
    const std::unique_ptr<StatesMachine> machine;

    bool advancedMode = false;
    std::atomic<int> selectedVersion { -1 };

    // Written by the worker; the message thread reads the pending state, sets the clicked
    // target (taken and cleared by the worker) and asks for restarts.
    const State* currentState = nullptr;
    std::atomic<const State*> pendingState { nullptr };
    std::atomic<const State*> clickedTarget { nullptr };
    std::atomic<bool> restartRequested { false };
    double stateEnterTime = 0.0;
    double progress = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FirmwareUpdater)
};
