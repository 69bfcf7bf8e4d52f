/*
 * Detects one instrument over MIDI SysEx and remembers the input and output it answers on. A probe
 * opens the inputs, sends a request on an output, waits, and then looks at flags that the input
 * callbacks have set in the meantime; for device id 000C a second inquiry tells normal operation
 * from the bootloader and can go on to the panel state. The chosen ports, the device id, the
 * version and the panel state are shared between the probing thread and the callbacks under one
 * lock, which is released before a wait or a port call. The device id has to be stored before a
 * request goes out, because the callbacks match replies against it.
 */
#include "MIDIPortsSelector.h"
#include "QfuLog.h"
#include "UpdaterThreads.h"

#include <algorithm>

namespace
{
    // Must equal the default name in Choice: some checks compare the name with this text, while
    // isAuto() looks at the index, and both have to agree.
    const juce::String autoPort ("Auto");

    // The Identity Reply's bytes after F0, up to the last byte that is decoded.
    constexpr int identityReplySize = 13;

    // Takes only the bytes between F0 and F7; createSysExMessage adds those two itself.
    juce::MidiMessage sysex (std::initializer_list<juce::uint8> data)
    {
        return juce::MidiMessage::createSysExMessage (data.begin(), (int) data.size());
    }

    const juce::MidiMessage deviceInquirySysEx = sysex ({ 0x7E, 0x7F, 0x06, 0x01 });
    const juce::MidiMessage alternativeDeviceInquirySysEx = sysex ({ 0x04, 0x0C, 0x16, 0x01 });

    // Byte 1 carries the low seven bits of the id, so 0x000C gives a request that starts 04 0C 31.
    juce::MidiMessage panelStateRequest (juce::uint16 deviceId)
    {
        juce::uint8 data[15] = { 0x04, (juce::uint8) (deviceId & 0x7F), 0x31 };   // then twelve zeros
        return juce::MidiMessage::createSysExMessage (data, (int) sizeof (data));
    }

    // The size is compared first, so a message shorter than the prefix is rejected before its
    // bytes are read.
    bool startsWith (const juce::uint8* data, int size, std::initializer_list<juce::uint8> prefix)
    {
        return size >= (int) prefix.size() && std::equal (prefix.begin(), prefix.end(), data);
    }

    // Passing this check guarantees thirteen readable bytes, which is what lets the callers use
    // data[6] to data[12] without another size check. Only the high byte of the id is compared
    // here; the low byte is left to the caller. With the initial id 0xFFFF the high byte is 0xFF,
    // which no SysEx data byte can be, so identity replies are ignored until a probe has set an
    // id.
    bool isIdentityReplyOfFamily (const juce::uint8* data, int size, juce::uint16 deviceId)
    {
        return size >= identityReplySize
            && startsWith (data, size, { 0x7E, 0x7F, 0x06, 0x02, 0x04 })
            && data[5] == (deviceId >> 8);
    }

    // The number of a version part as getIntValue reads it, or -1 above `highest`: a part wider
    // than its two digits of the version integer would overflow it or pass for another version.
    int versionPart (const juce::String& token, int highest)
    {
        // Leading zeros go before the length check, so "00012" counts as two digits and reads as
        // 12. A part without leading digits reads as 0, not as an error.
        auto digits = token.trimStart().initialSectionContainingOnly ("0123456789").trimCharactersAtStart ("0");

        // Four digits are enough for the largest limit in use, 2146, and the cut keeps getIntValue
        // from overflowing on a long run of digits.
        if (digits.length() > 4)
            return -1;

        auto value = digits.getIntValue();
        return value <= highest ? value : -1;
    }

    juce::String threePartVersion (int a, int b, int c)
    {
        return juce::String::formatted ("%d.%d.%d", a, b, c);
    }

    juce::String patchVersion (int a, int b, int c, int p)
    {
        return juce::String::formatted ("%d.%d.%dp%d", a, b, c, p);
    }

    // Asks without creating a MessageManager, so a program that has none simply gets false.
    bool quitHasBeenPosted()
    {
        auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
        return messageManager != nullptr && messageManager->hasStopMessageBeenSent();
    }
}

//==============================================================================
/** One open input that reports its messages, with its own name, to the selector. */
class MIDIPortsSelector::InputConnection final : private juce::MidiInputCallback
{
public:
    InputConnection (MIDIPortsSelector& ownerToReport, const juce::String& portName)
        : owner (ownerToReport), name (portName)
    {
    }

    // Stops the input before any member goes away, as a callback still uses the name and the
    // owner.
    ~InputConnection() override
    {
        if (port != nullptr)
            port->stop();
    }

    // The callback can run on the input thread as soon as the port is started, so the owner and
    // the name are already set by the constructor. Returns false when the port system gives no
    // port.
    bool open (QuorMidiPortSystem& ports, int index)
    {
        port = ports.openInput (index, *this);

        if (port != nullptr)
            port->start();

        return port != nullptr;
    }

private:
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override
    {
        owner.handleIncomingMidiMessage (name, message);
    }

    MIDIPortsSelector& owner;
    const juce::String name;
    // Declared last so that it is destroyed first, while the name its callback passes on still
    // exists.
    std::unique_ptr<QuorMidiInputPort> port;
};

//==============================================================================
MIDIPortsSelector::MIDIPortsSelector (std::shared_ptr<QuorMidiPortSystem> portSystem)
    : MIDIPortsSelector (std::move (portSystem), Timing())
{
}

MIDIPortsSelector::MIDIPortsSelector (std::shared_ptr<QuorMidiPortSystem> portSystem, Timing timingToUse)
    : ports (std::move (portSystem)), timing (timingToUse)
{
}

MIDIPortsSelector::~MIDIPortsSelector() = default;

// n counts from 1 and the stored index from 0: n = 2 stores index 1 and names[1]. Zero, other
// negative numbers and numbers past the end return false and leave the choice as it was.
bool MIDIPortsSelector::selectByIndex (Choice& choice, int n, const juce::StringArray& names)
{
    if (n == -1)
        choice = {};
    else if (n >= 1 && n <= names.size())
        choice = { n - 1, names[n - 1] };
    else
        return false;

    return true;
}

bool MIDIPortsSelector::selectByName (Choice& choice, const juce::String& name, const juce::StringArray& names)
{
    if (name == autoPort)
        return selectByIndex (choice, -1, names);

    // Where two ports share a name, the first one listed is taken. The + 1 turns the found index
    // into the one-based number selectByIndex expects.
    auto index = names.indexOf (name);
    return index >= 0 && selectByIndex (choice, index + 1, names);
}

bool MIDIPortsSelector::selectMidiInputByIndex (int n)
{
    // The ports are listed before the lock is taken, so a slow port system does not hold up the
    // input callbacks, which need the same lock. The three selectors below keep the same order.
    auto names = ports->getInputNames();
    const juce::ScopedLock sl (lock);
    return selectByIndex (input, n, names);
}

bool MIDIPortsSelector::selectMidiOutputByIndex (int n)
{
    auto names = ports->getOutputNames();
    const juce::ScopedLock sl (lock);
    return selectByIndex (output, n, names);
}

bool MIDIPortsSelector::selectMidiInputByName (const juce::String& name)
{
    auto names = ports->getInputNames();
    const juce::ScopedLock sl (lock);
    return selectByName (input, name, names);
}

bool MIDIPortsSelector::selectMidiOutputByName (const juce::String& name)
{
    auto names = ports->getOutputNames();
    const juce::ScopedLock sl (lock);
    return selectByName (output, name, names);
}

juce::String MIDIPortsSelector::getSelectedMidiInputName() const
{
    const juce::ScopedLock sl (lock);
    return input.name;
}

juce::String MIDIPortsSelector::getSelectedMidiOutputName() const
{
    const juce::ScopedLock sl (lock);
    return output.name;
}

juce::String MIDIPortsSelector::getFirmwareVersion() const
{
    const juce::ScopedLock sl (lock);
    return firmwareVersion;
}

//==============================================================================
std::unique_ptr<MIDIPortsSelector::InputConnection> MIDIPortsSelector::openInput (int index, const juce::String& name)
{
    // An "Auto" choice has index -1 and ends here with no connection.
    if (index < 0)
        return {};

    auto connection = std::make_unique<InputConnection> (*this, name);
    // Stays false if the call does not get to run, so the caller receives null just as it does for
    // a port that fails to open.
    bool opened = false;
    UpdaterThreads::callOnMessageThread ([&] { opened = connection->open (*ports, index); });
    return opened ? std::move (connection) : nullptr;
}

std::unique_ptr<QuorMidiOutputPort> MIDIPortsSelector::openOutput (int index) const
{
    std::unique_ptr<QuorMidiOutputPort> port;

    if (index >= 0)
        UpdaterThreads::callOnMessageThread ([&] { port = ports->openOutput (index); });

    return port;
}

std::unique_ptr<QuorMidiOutputPort> MIDIPortsSelector::getSelectedMidiOutput() const
{
    auto name = getSelectedMidiOutputName();

    if (name == autoPort || UpdaterThreads::shouldExit())
        return {};

    // The name is looked up afresh instead of using the stored index, so an output that has moved
    // in the list is still found. A name no longer listed gives -1, for which openOutput returns
    // null.
    return openOutput (ports->getOutputNames().indexOf (name));
}

void MIDIPortsSelector::sendToSelectedOutput (const juce::MidiMessage& message) const
{
    if (auto port = getSelectedMidiOutput())
        port->sendMessageNow (message);
}

//==============================================================================
MIDIPortsSelector::Result MIDIPortsSelector::processMIDIDeviceInquiry (juce::uint16 id, bool panelCheck, int waitMs)
{
    Choice chosenInput;

    {
        const juce::ScopedLock sl (lock);
        deviceId = id;
        // Cleared before any input is opened, so a reply left over from an earlier probe cannot
        // count as a detection in this one.
        replyReceived = false;
        chosenInput = input;
    }

    InputConnections inputs;

    // With "Auto" it is not known where the answer will arrive, so every input that opens listens
    // at once; the first matching reply then fixes the choice in selectInputFromReply. Inputs that
    // fail to open are passed over.
    if (chosenInput.isAuto())
    {
        auto names = ports->getInputNames();

        for (int k = 0; k < names.size(); ++k)
        {
            if (UpdaterThreads::shouldExit())
                return aborted;

            if (auto connection = openInput (k, names[k]))
                inputs.push_back (std::move (connection));
        }

        if (inputs.empty())
            return noDevice;
    }
    else
    {
        qfu_log ("Scanning MIDI input [" + chosenInput.name + "]");

        if (UpdaterThreads::shouldExit())
            return aborted;

        if (auto connection = openInput (chosenInput.index, chosenInput.name))
            inputs.push_back (std::move (connection));
    }

    auto result = tryOutputs (waitMs);
    // Closed here because the alternative inquiry opens the chosen input for itself.
    inputs.clear();

    // An identity reply alone does not settle whether a 000C is in its bootloader, so the result
    // is replaced by that of the second inquiry.
    if (id == 0x000C && result == deviceDetected)
        return runAlternativeInquiry (panelCheck);

    return result;
}

MIDIPortsSelector::Result MIDIPortsSelector::tryOutputs (int waitMs)
{
    auto isDetection = [] (Result r) { return r == deviceDetected || r == bootloaderDetected; };
    auto chosenOutput = getSelectedMidiOutputName();

    if (chosenOutput != autoPort)
    {
        auto result = sendDeviceInquiryRequest (chosenOutput, waitMs);
        return result == aborted || isDetection (result) ? result : noDevice;
    }

    // Outputs are tried one after another and the first detection ends the search. With three
    // outputs and waitMs at 1000, a pass without an answer takes about three seconds.
    for (auto& name : ports->getOutputNames())
    {
        auto result = sendDeviceInquiryRequest (name, waitMs);

        if (result == aborted || isDetection (result))
            return result;
    }

    return noDevice;
}

MIDIPortsSelector::Result MIDIPortsSelector::sendDeviceInquiryRequest (const juce::String& portName, int waitMs)
{
    auto index = ports->getOutputNames().indexOf (portName);

    // Checked before the port is opened, since opening needs the message thread, which may no
    // longer serve calls once a quit has been posted.
    if (UpdaterThreads::shouldExit() || quitHasBeenPosted())
        return aborted;

    auto port = openOutput (index);

    if (port != nullptr)
        port->sendMessageNow (deviceInquirySysEx);

    qfu_log (portName + " : send Device Inquiry Request...");

    // The reply flag is read only after the wait, so an early answer does not shorten it.
    if (! UpdaterThreads::pause (waitMs))
        return aborted;

    const juce::ScopedLock sl (lock);

    // The selection can change during the wait. A reply counts only if the output is still "Auto"
    // or still the port that was just tried, so a newer choice is not overwritten.
    if (replyReceived && (output.isAuto() || output.name == portName))
    {
        // An "Auto" output becomes the port the instrument answered through.
        output = { index, portName };
        return bootloader ? bootloaderDetected : deviceDetected;
    }

    firmwareVersion = "Unknown";
    return noDevice;
}

// Tells the two modes of a 000C apart by silence: any answer to the alternative request means
// normal operation, and five unanswered attempts mean the bootloader. At the default 500 ms each,
// that verdict takes about 2.5 seconds.
MIDIPortsSelector::Result MIDIPortsSelector::runAlternativeInquiry (bool panelCheck)
{
    if (UpdaterThreads::shouldExit())
        return aborted;

    auto chosenInput = [this] { const juce::ScopedLock sl (lock); return input; }();
    auto connection = openInput (chosenInput.index, chosenInput.name);

    for (int attempt = 0; attempt < 5; ++attempt)
    {
        {
            const juce::ScopedLock sl (lock);
            alternativeReplyReceived = false;
        }

        // The output is opened anew for each attempt and closed again before the wait, at the end
        // of this block.
        if (auto port = getSelectedMidiOutput())
        {
            qfu_log (getSelectedMidiOutputName() + " : send Alternative Device Inquiry Request...");
            port->sendMessageNow (alternativeDeviceInquirySysEx);
        }

        if (! UpdaterThreads::pause (timing.alternativeInquiryWaitMs))
            return aborted;

        if (alternativeReplyReceived)
        {
            bootloader = false;
            qfu_log ("DeviceID 000C detected (bootloader = false)");
            // Released first because getPanelState opens the same input again.
            connection.reset();

            // The panel is asked only from 1.1.0p0 on, which is 1010000 as an integer. 1.0.99
            // becomes 1009999 and stops here, while 1.1.0 becomes 1010099 and goes on.
            if (! panelCheck || stringVersionToInt (getFirmwareVersion()) < stringVersionToInt ("1.1.0p0"))
                return deviceDetected;

            auto state = getPanelState();

            if (state != panelErased && state != panelFirmwareSending)
                return state == aborted ? aborted : deviceDetected;

            qfu_log ("DeviceID 000C detected (panel mode detected)");
            return panelModeDetected;
        }
    }

    bootloader = true;
    qfu_log ("DeviceID 000C detected (bootloader = true)");
    return bootloaderDetected;
}

MIDIPortsSelector::Result MIDIPortsSelector::getPanelState()
{
    juce::MidiMessage request;
    Choice chosenInput;

    {
        const juce::ScopedLock sl (lock);
        request = panelStateRequest (deviceId);
        chosenInput = input;
    }

    // Listening starts before the request is sent, so a quick answer is not missed.
    auto connection = openInput (chosenInput.index, chosenInput.name);
    sendToSelectedOutput (request);

    if (! UpdaterThreads::pause (timing.panelStateWaitMs))
        return aborted;

    // Closed before the lock is taken: a callback needs that lock, and closing an input that waits
    // for its running callback would otherwise deadlock.
    connection.reset();
    const juce::ScopedLock sl (lock);
    return panelState;
}

MIDIPortsSelector::Result MIDIPortsSelector::checkMIDIPorts() const
{
    auto inputs = ports->getInputNames();
    auto outputs = ports->getOutputNames();
    const juce::ScopedLock sl (lock);

    auto stillThere = [] (const Choice& choice, const juce::StringArray& names)
    {
        // An index past the end of a shortened list yields an empty string from StringArray, not
        // an invalid read. A port that is still listed but at another index also counts as gone.
        return ! choice.isAuto() && names[choice.index] == choice.name;
    };

    return stillThere (input, inputs) && stillThere (output, outputs) ? deviceDetected : noDevice;
}

//==============================================================================
void MIDIPortsSelector::handleIncomingMidiMessage (const juce::String& sourceName, const juce::MidiMessage& message)
{
    if (! message.isSysEx())
        return;

    auto* data = message.getSysExData();
    auto size = message.getSysExDataSize();
    // Works on a copy of the id, so the lock is free again when the functions called below take
    // it.
    auto id = [this] { const juce::ScopedLock sl (lock); return deviceId; }();
    auto identityReply = isIdentityReplyOfFamily (data, size, id);

    if (identityReply && data[6] == (id & 0x7F))
    {
        selectInputFromReply (sourceName);
        decodeIdentityReply (data, id);
        // Set last, because the probing thread reads the version and the bootloader flag as soon
        // as it sees this one.
        replyReceived = true;
    }
    else if (startsWith (data, size, { 0x04, 0x0C, 0x16 }))
    {
        const juce::ScopedLock sl (lock);
        alternativeReplyReceived = true;
    }
    else if (size > 4 && startsWith (data, size, { 0x04, 0x0C, 0x31, 0x01 }))
    {
        // The size test above is what makes data[4] readable; the prefix covers only the first
        // four bytes.
        setPanelStateFromReply (data[4]);
    }
    else if (id == 0x0008 && identityReply && data[6] == 0x0F)
    {
        // Id 0008 also accepts a reply whose low id byte is 0F and takes it as the bootloader's.
        // Such a reply is not decoded further, so the version is set to empty here.
        setFirmwareVersion ({}, true);
        selectInputFromReply (sourceName);
        replyReceived = true;
    }
}

void MIDIPortsSelector::selectInputFromReply (const juce::String& sourceName)
{
    // A quick way out for a fixed input, which spares listing the ports on every reply.
    if (getSelectedMidiInputName() != autoPort)
        return;

    auto index = ports->getInputNames().indexOf (sourceName);

    {
        const juce::ScopedLock sl (lock);

        // Checked again under the lock, as another input's callback or a user's choice may have
        // come in while the ports were being listed. The first to store a choice wins.
        if (! input.isAuto() || index < 0)
            return;

        input = { index, sourceName };
    }

    qfu_log ("Select MIDI input " + juce::String (index) + " : [" + sourceName + "]");
}

void MIDIPortsSelector::decodeIdentityReply (const juce::uint8* data, juce::uint16 id)
{
    const int d7 = data[7], d8 = data[8], d9 = data[9], d10 = data[10], d11 = data[11], d12 = data[12];
    const bool firstMember = d7 == 0 && d8 == 0;

    switch (id)
    {
        case 0x0006:
            if (firstMember)
            {
                // Two seven-bit bytes form one number, low byte first. Up to 1000 its last two
                // digits are separate parts: d12 = 0 and d11 = 123 give 1.2.3. Above 1000 they
                // form one part: d12 = 9 and d11 = 82 give 1234 and so 1.2.34. The bootloader's
                // pair, 0x48 and 0x01, would read as 200, or 2.0.0, so it has to be singled out.
                auto v = d12 * 128 + d11;
                auto isBootloaderReply = d11 == 0x48 && d12 == 0x01;
                auto version = v <= 1000 ? threePartVersion (v / 100, (v / 10) % 10, v % 10)
                                         : threePartVersion (v / 1000, (v / 100) % 10, v % 100);
                setFirmwareVersion (isBootloaderReply ? juce::String() : version, isBootloaderReply);
            }
            break;

        case 0x0008:
            if (firstMember)
            {
                // The same packing in d9 and d10: d10 = 1 and d9 = 77 give 205, which becomes
                // 2.0.5.
                auto g = d10 * 128 + d9;
                setFirmwareVersion (threePartVersion (g / 100, (g / 10) % 10, g % 10), false);
            }
            break;

        case 0x000B:
            // The bootloader is tested first, since its second pattern also satisfies firstMember
            // and would otherwise be shown as version 0.100.0.
            if ((d7 == 0 && d8 == 1) || (firstMember && d9 == 0 && d10 == 0 && d11 == 0x64 && d12 == 0))
                setFirmwareVersion ({}, true);
            else if (firstMember)
                setFirmwareVersion (d9 != 0 ? patchVersion (d10, d11, d12, d9)
                                            : (d10 == 0 && d11 == 0x3F ? "1.0." + juce::String (d12)
                                                                       : threePartVersion (d10, d11, d12)), false);
            break;

        case 0x000C:
            // A non-zero d9 is the patch number: d9 = 2 with 1, 1, 0 in d10 to d12 gives 1.1.0p2.
            // The bootloader flag stored as false is provisional; runAlternativeInquiry decides
            // it.
            if (firstMember)
                setFirmwareVersion (d9 != 0 ? patchVersion (d10, d11, d12, d9)
                                            : (d10 == 0 && d12 == 0x3F ? "1.0." + juce::String (d11)
                                                                       : threePartVersion (d10, d11, d12)), false);
            break;

        // Other ids keep the version and flag they had, but the reply still counts as a detection,
        // because the caller sets replyReceived regardless.
        default:
            return;
    }

    logDetection (id);
}

// Both values change under one lock, so the probing thread cannot pair a new version with an old
// flag.
void MIDIPortsSelector::setFirmwareVersion (const juce::String& version, bool isBootloaderReply)
{
    const juce::ScopedLock sl (lock);
    firmwareVersion = version;
    bootloader = isBootloaderReply;
}

void MIDIPortsSelector::setPanelStateFromReply (int state)
{
    // Indexed by the state byte of the reply: 2 gives panelFirmwareSending, and both 0 and 4 give
    // panelNoUpdate. A byte of 6 or more is ignored and the previous state stays.
    static constexpr Result states[] = { panelNoUpdate, panelErased, panelFirmwareSending,
                                         panelFirmwareSucceeded, panelNoUpdate, panelUpdateFailed };

    if (state < (int) std::size (states))
    {
        const juce::ScopedLock sl (lock);
        panelState = states[state];
    }
}

void MIDIPortsSelector::logDetection (juce::uint16 id)
{
    auto line = "DeviceID " + juce::String::formatted ("%04X", id) + " detected (firmware version : " + getFirmwareVersion();

    if (id == 0x000B)
        line << ", bootloader = " << (bootloader ? "true" : "false");

    qfu_log (line + ")");
}

//==============================================================================
int MIDIPortsSelector::stringVersionToInt (const juce::String& version)
{
    juce::StringArray tokens;
    tokens.addTokens (version, ".p", {});

    // Missing parts read as 0, since StringArray returns an empty string past its end; "Unknown"
    // therefore becomes 99, below any real release. The 99 for a version without "p" sorts it
    // above its own patches: 1.1.0p3 is 1010003 and 1.1.0 is 1010099. That is why a patch number
    // may not exceed 98.
    const int parts[] = { versionPart (tokens[0], 2146), versionPart (tokens[1], 99), versionPart (tokens[2], 99),
                          tokens.size() == 4 ? versionPart (tokens[3], 98) : 99 };

    if (std::any_of (std::begin (parts), std::end (parts), [] (int part) { return part < 0; }))
        return -1;

    // The largest result, 2146999999, still fits a 32-bit int; this is where the limit of 2146
    // comes from.
    return parts[0] * 1000000 + parts[1] * 10000 + parts[2] * 100 + parts[3];
}

juce::String MIDIPortsSelector::intVersionToString (int version)
{
    // Undoes the packing two decimal digits at a time: 1020305 gives 1, 2, 3 and 5, so 1.2.3p5,
    // while 1020399 gives 1.2.3.
    auto a = version / 1000000, b = (version % 1000000) / 10000, c = (version % 10000) / 100, d = version % 100;
    return d == 99 ? threePartVersion (a, b, c) : patchVersion (a, b, c, d);
}
