#pragma once

#include "QuorMidiPortSystem.h"
#include <atomic>
#include <memory>

/** Finds the instrument on the MIDI ports: sends the Universal Identity Request, decodes the
    replies by device id, remembers the ports the instrument answered on, and sends the
    device-specific panel-state and alternative inquiries.

    The probes run on the updater's worker thread and return 0 (`aborted`) promptly, with their
    ports closed, when that thread is asked to exit. Ports are opened on the message thread.
    Replies are decoded on the port's input thread.
*/
class MIDIPortsSelector
{
public:
    /** What a probe found; the definition file names all but `aborted`. */
    enum Result
    {
        aborted = 0,
        noDevice,
        deviceDetected,
        bootloaderDetected,
        panelModeDetected,
        panelNoUpdate,
        panelErased,
        panelFirmwareSending,
        panelFirmwareSucceeded,
        panelUpdateFailed
    };

    /** The probes' own waits (the identity wait is an argument of each probe). */
    struct Timing
    {
        int alternativeInquiryWaitMs = 500;
        int panelStateWaitMs = 1000;
    };

    explicit MIDIPortsSelector (std::shared_ptr<QuorMidiPortSystem> portSystem);
    MIDIPortsSelector (std::shared_ptr<QuorMidiPortSystem> portSystem, Timing timing);
    ~MIDIPortsSelector();

    /** -1 selects "Auto"; n from 1 selects the n-th port. */
    bool selectMidiInputByIndex (int n);
    bool selectMidiOutputByIndex (int n);

    /** "Auto", or a port name that is listed now; an unknown name changes nothing. */
    bool selectMidiInputByName (const juce::String& name);
    bool selectMidiOutputByName (const juce::String& name);

    juce::String getSelectedMidiInputName() const;
    juce::String getSelectedMidiOutputName() const;

    /** One detection pass for the instrument with `deviceId`, waiting `waitMs` per output tried. */
    Result processMIDIDeviceInquiry (juce::uint16 deviceId, bool panelCheck, int waitMs);

    /** One Identity Request on the output named `outputName`: a result from 0 to 3. */
    Result sendDeviceInquiryRequest (const juce::String& outputName, int waitMs);

    /** The chosen output, opened; null while it is "Auto", unlisted, or the thread is stopping. */
    std::unique_ptr<QuorMidiOutputPort> getSelectedMidiOutput() const;

    /** Asks for the panel state; without an answer the previous state (or 0) is returned. */
    Result getPanelState();

    /** `deviceDetected` while both chosen ports are still listed where they were chosen. */
    Result checkMIDIPorts() const;

    /** The version of the last Identity Reply: "Unknown" without reply, empty from a bootloader. */
    juce::String getFirmwareVersion() const;
    bool isBootloader() const noexcept    { return bootloader; }

    juce::StringArray getAvailableMidiInputs() const    { return ports->getInputNames(); }
    juce::StringArray getAvailableMidiOutputs() const   { return ports->getOutputNames(); }

    /** a.b.c or a.b.cpd as a × 1000000 + b × 10000 + c × 100 + d, where d is 99 without "p";
        -1 when a part does not fit (a above 2146, b or c above 99, d above 98). */
    static int stringVersionToInt (const juce::String& version);
    static juce::String intVersionToString (int version);

    /** Decodes one message that arrived on the input named `sourceName`. */
    void handleIncomingMidiMessage (const juce::String& sourceName, const juce::MidiMessage& message);

private:
    class InputConnection;
    using InputConnections = std::vector<std::unique_ptr<InputConnection>>;

    struct Choice
    {
        int index = -1;
        juce::String name { "Auto" };

        bool isAuto() const    { return index < 0; }
    };

    Result inquireThroughInputs (InputConnections& inputs, bool inputIsAuto, int waitMs);
    Result tryOutputs (int waitMs);
    Result runAlternativeInquiry (bool panelCheck);
    std::unique_ptr<InputConnection> openInput (int index, const juce::String& name);
    std::unique_ptr<QuorMidiOutputPort> openOutput (int index) const;
    void sendToSelectedOutput (const juce::MidiMessage& message) const;

    void decodeIdentityReply (const juce::uint8* data, juce::uint16 id);
    void selectInputFromReply (const juce::String& sourceName);
    void setFirmwareVersion (const juce::String& version, bool isBootloaderReply);
    void setPanelStateFromReply (int state);
    void logDetection (juce::uint16 id);

    static bool selectByIndex (Choice& choice, int n, const juce::StringArray& names);
    bool selectByName (Choice& choice, const juce::String& name, const juce::StringArray& names);

    std::shared_ptr<QuorMidiPortSystem> ports;
    const Timing timing;

    juce::CriticalSection lock;   // never held while waiting
    Choice input, output;
    juce::uint16 deviceId = 0xFFFF;
    juce::String firmwareVersion { "Unknown" };
    Result panelState = aborted;

    std::atomic<bool> bootloader { false }, replyReceived { false }, alternativeReplyReceived { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIPortsSelector)
};
