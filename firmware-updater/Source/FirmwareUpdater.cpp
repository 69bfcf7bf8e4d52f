/*
 * Leads an instrument through a firmware update by running a state machine, read from an XML
 * definition, on a worker thread. run() enters the pending state, carries out its instructions and
 * then polls the ports until a result, a time-out, a click or a restart makes another state
 * pending. A SendSysEx instruction may stream an image from the firmware source through a
 * FirmwareTransfer, which the worker watches. The worker alone changes the current and pending
 * states; the public methods leave it requests in `clickedTarget`, `restartRequested` and
 * `selectedVersion`. A version should be selected before a state streams an image, else there is
 * none to send.
 */
#include "FirmwareUpdater.h"
#include "QfuLog.h"
#include "QuorFileReader.h"
#include "QuorXmlGuard.h"
#include "StatesMachineReader.h"
#include "UpdaterBinaryData.h"
#include "UpdaterThreads.h"

#include <climits>

namespace
{
    // Bytes at the end of each image that are not sent: none for these instruments, 2 for the others.
    int tailBytesFor (const juce::String& deviceName)
    {
        return deviceName == "Pellador" || deviceName == "Tembrel" ? 0 : 2;
    }

    // A definition is a few kilobytes, its instructions a few elements deep; anything near these
    // bounds is no definition.
    constexpr QuorXmlGuard::Limits definitionLimits { 1024 * 1024, 128 };

    // Thrown while a constructor's arguments are still being worked out, so no updater and no
    // thread exist yet.
    [[noreturn]] void refuseDefinition (const juce::String& problem)
    {
        throw FirmwareUpdaterException { 0, "The state machine definition is " + problem + ".\n\nThe app will quit." };
    }

    /** The text, when the framework's XML reader may be given it. Text that is not plain,
        well-formed XML reads as no document at all, which the reader reports as such. */
    juce::String checkedDefinition (const juce::String& text)
    {
        auto problem = QuorXmlGuard::findProblem (text, definitionLimits);

        // Tested before the general case below, which throws.
        if (problem.kind == QuorXmlGuard::Problem::malformed)
            return {};

        if (problem)
            refuseDefinition (problem.description);

        return text;
    }

    juce::String readDefinitionFile (const juce::File& file)
    {
        // A missing file reads as no document, which the reader reports as such.
        if (! file.exists())
            return {};

        if (! QuorFileReader::isRegularFile (file))
            refuseDefinition ("not a plain file");

        juce::String text;

        // The size is asked about only after a failed read, to choose between the two reasons. The
        // text names 1 MiB outright and has to change along with definitionLimits.
        if (! QuorFileReader::readText (file, (juce::int64) definitionLimits.maxBytes, text))
            refuseDefinition (QuorFileReader::isRegularFileWithin (file, (juce::int64) definitionLimits.maxBytes)
                                  ? "not readable" : "larger than 1 MiB");

        return text;
    }
}

FirmwareUpdater::FirmwareUpdater (const juce::String& definitionText, const juce::String& name, bool console, Context context)
    : FirmwareUpdater (juce::XmlDocument (checkedDefinition (definitionText)), name, console, std::move (context))
{
}

// Delegates to the text constructor, so a file's text passes checkedDefinition() as well.
FirmwareUpdater::FirmwareUpdater (const juce::File& definitionFile, const juce::String& name, bool console, Context context)
    : FirmwareUpdater (readDefinitionFile (definitionFile), name, console, std::move (context))
{
}

// Expects a document whose text has already passed checkedDefinition(). The thread is not started
// here but in start(), so no callback can come before construction is complete.
FirmwareUpdater::FirmwareUpdater (juce::XmlDocument&& definition, const juce::String& name, bool console, Context context)
    : juce::Thread ("FirmwareUpdater"),
      tailBytes (tailBytesFor (name)),
      callback (context.callback),
      ports (context.ports),
      firmwares (context.firmwares),
      startTransfer (std::move (context.startTransfer)),
      timing (context.timing),
      machine (StatesMachineReader (name, console).parseXml (definition))
{
}

FirmwareUpdater::~FirmwareUpdater()
{
    // Must happen before the members go, because run() uses the machine and the ports until it
    // returns.
    stopThread (timing.stopTimeoutMs);
}

juce::String FirmwareUpdater::getInbuiltDefinition()
{
    return juce::String::fromUTF8 (UpdaterBinaryData::StateMachines_xml, UpdaterBinaryData::StateMachines_xmlSize);
}

void FirmwareUpdater::start()
{
    startThread();
}

// An unchanged value returns early, so the worker is not restarted for nothing. A real change
// while it runs sends it back to the initial state, since run() begins there; otherwise the flag
// is just stored.
void FirmwareUpdater::setAdvancedMode (bool shouldBeAdvanced)
{
    if (shouldBeAdvanced == advancedMode)
        return;

    advancedMode = shouldBeAdvanced;

    if (isThreadRunning())
    {
        stopThread (timing.restartTimeoutMs);
        startThread();
    }
}

//==============================================================================
juce::StringArray FirmwareUpdater::getAvailableFirmwares() const
{
    juce::StringArray versions;

    for (auto version : firmwares.getVersions())
        versions.add (MIDIPortsSelector::intVersionToString (version));

    return versions;
}

juce::String FirmwareUpdater::getLatestAvailableFirmware() const
{
    auto versions = getAvailableFirmwares();
    // getVersions() is ascending, so the last one is the latest.
    return versions.isEmpty() ? juce::String() : versions[versions.size() - 1];
}

bool FirmwareUpdater::selectFirmware (const juce::String& version)
{
    // Versions are compared as numbers, not as text. One that no archive offers leaves the earlier
    // selection in place.
    auto wanted = MIDIPortsSelector::stringVersionToInt (version);
    auto versions = firmwares.getVersions();

    if (std::find (versions.begin(), versions.end(), wanted) == versions.end())
        return false;

    selectedVersion = wanted;
    return true;
}

juce::String FirmwareUpdater::getSelectedVersionText() const
{
    // Loaded once, so the test and the conversion see the same number even if another thread
    // selects a version in between. A negative number means none is selected.
    auto version = selectedVersion.load();
    return version < 0 ? juce::String() : MIDIPortsSelector::intVersionToString (version);
}

bool FirmwareUpdater::selectMidiInputName (const juce::String& name)
{
    // The port changes before the flag is raised, so the restarted machine already works with the
    // new one. The restart is requested even when the selection fails.
    auto selected = ports.selectMidiInputByName (name);
    restartRequested = true;
    return selected;
}

bool FirmwareUpdater::selectMidiOutputName (const juce::String& name)
{
    auto selected = ports.selectMidiOutputByName (name);
    restartRequested = true;
    return selected;
}

void FirmwareUpdater::buttonClicked (const juce::String& componentId)
{
    auto* state = pendingState.load();

    if (state == nullptr)
        return;

    // The click is only noted here; the worker follows it in poll(), and the waits of an erase or
    // a transfer end early on it. If several buttons share the name, the last one with a known
    // target wins.
    for (auto& instruction : state->instructions)
        if (auto* button = dynamic_cast<const State::ButtonInstruction*> (instruction.get()))
            if (button->name == componentId && button->gotoState.isNotEmpty())
                if (auto* target = machine->findState (button->gotoState))
                    clickedTarget = target;
}

//==============================================================================
void FirmwareUpdater::run()
{
    // The worker begins as after a restart: no current state, the initial one pending.
    clickedTarget = nullptr;
    restartRequested = true;

    while (! threadShouldExit())
    {
        const auto passEnd = now() + timing.idlePassMs;
        takeRestartRequest();

        if (pendingState.load() != currentState)
        {
            enterPendingState();
            poll();
        }

        // A pass that waited for nothing (states that jump on to each other at once) still yields.
        pauseUntil (passEnd);
    }
}

// exchange() reads and clears the flag in one step, so a request raised just afterwards is kept
// for the next call. Clearing `currentState` makes run() enter the initial state again even when
// the machine was already in it.
bool FirmwareUpdater::takeRestartRequest()
{
    if (! restartRequested.exchange (false))
        return false;

    clickedTarget = nullptr;
    currentState = nullptr;
    pendingState = machine->findState (machine->initialState);
    return true;
}

// Looks without clearing anything: the click or restart that ends a wait is still there for poll()
// or run() to act on.
bool FirmwareUpdater::isInterrupted() const
{
    return clickedTarget.load() != nullptr || restartRequested || threadShouldExit();
}

void FirmwareUpdater::enterPendingState()
{
    // Taken once, because an instruction below may already make another state pending while this
    // one's list is still being carried out.
    auto& next = *pendingState.load();
    auto from = currentState != nullptr ? currentState->name : juce::String ("none");
    callBack ([&] (FirmwareUpdaterCallback& c) { c.stateChanged (from, next.name); });

    stateEnterTime = now();
    // Set before the instructions run: afterwards, a pending state that differs from the current
    // one is the sign of a jump.
    currentState = &next;
    // streamFirmware() takes progress above zero to mean that bytes went out, so an earlier
    // state's value must not remain.
    progress = 0.0;
    callBack ([] (FirmwareUpdaterCallback& c) { c.downloadingProgress (0.0); });

    processInstructions (next.instructions);
}

void FirmwareUpdater::poll()
{
    // A jump during the instructions may already have chosen the next state: its mode counts.
    auto mode = pendingState.load()->getAttribute ("pollingMode").toLowerCase();

    if (mode == "scan all ports")
    {
        ports.selectMidiInputByIndex (-1);
        ports.selectMidiOutputByIndex (-1);
        // From here on scanning is an ordinary inquiry, so probe() needs no case for it.
        mode = "midi device inquiry";
        qfu_log ("Scan all ports");
    }

    while (pendingState.load() == currentState && ! threadShouldExit())
    {
        // The restart is taken before the click, because it discards a click meant for the state
        // being left.
        if (takeRestartRequest())
            continue;

        if (auto* target = clickedTarget.exchange (nullptr))
        {
            pendingState = target;
            continue;
        }

        // A mode without a probe gives no result, so neither transitions nor time-outs apply: the
        // state then lasts until a click, a restart or the thread's end.
        if (auto result = probe (mode))
            applyPollResult (*result, currentState->transitions);
    }
}

// Makes one polling pass that lasts at least `idlePassMs`. `mode` must be in lower case; an
// unknown one gives no value.
std::optional<MIDIPortsSelector::Result> FirmwareUpdater::probe (const juce::String& mode)
{
    const auto passEnd = now() + timing.idlePassMs;
    std::optional<MIDIPortsSelector::Result> result;

    if (mode == "midi device inquiry" || mode == "midi device inquiry 2")
        result = ports.processMIDIDeviceInquiry (machine->midiDeviceId, mode.endsWith ("2"), timing.inquiryWaitMs);
    else if (mode == "panel state")
        result = ports.getPanelState();
    else if (mode == "midi ports")
        result = ports.checkMIDIPorts();

    // Without ports, or in a mode without a probe, a pass returns at once: the worker must not spin.
    pauseUntil (passEnd);
    return result;
}

void FirmwareUpdater::applyPollResult (MIDIPortsSelector::Result result, const StatesMachine::Transitions& transitions)
{
    // A poll cut short by the thread's end says nothing about the instrument and must not choose a
    // state.
    if (result == MIDIPortsSelector::aborted && threadShouldExit())
        return;

    // Time-outs count only the time in which no poll found anything.
    if (result >= MIDIPortsSelector::deviceDetected)
        stateEnterTime = now();

    // With a timeout of 10 and 1000 ms to the definition's second, transitions are followed for
    // 10000 ms after `stateEnterTime`. After that the time-out state is taken, even if the result
    // has a transition of its own.
    if (now() < stateEnterTime + machine->timeout * (double) timing.msPerDefinitionSecond)
    {
        if (auto* target = findTransition (transitions, result))
            pendingState = target;
    }
    else if (auto* target = timeoutTarget())
    {
        pendingState = target;
    }
}

// Null when the result has no transition or its state is unknown; the callers then stay in the
// current state.
const StatesMachine::State* FirmwareUpdater::findTransition (const StatesMachine::Transitions& transitions,
                                                             MIDIPortsSelector::Result result) const
{
    auto found = transitions.find (result);
    return found != transitions.end() ? machine->findState (found->second) : nullptr;
}

const StatesMachine::State* FirmwareUpdater::timeoutTarget() const
{
    // The state's own attribute goes before the machine's general time-out state.
    auto own = currentState->getAttribute ("timeoutState");
    return machine->findState (own.isNotEmpty() ? own : machine->timeoutState);
}

//==============================================================================
void FirmwareUpdater::processInstructions (const State::Instructions& instructions)
{
    // A jump does not end the list: the instructions after it still run, and the last jump decides
    // the next state.
    for (auto& instruction : instructions)
    {
        if (threadShouldExit())
            return;

        processInstruction (*instruction);
    }
}

void FirmwareUpdater::processInstruction (const State::Instruction& instruction)
{
    if (auto* field = dynamic_cast<const State::TextFieldInstruction*> (&instruction))
    {
        // "?(version)" stands for the version the instrument reported, unlike "$(version)" in
        // image names, which is the selected one.
        auto text = field->text.replace ("?(version)", ports.getFirmwareVersion());
        callBack ([&] (FirmwareUpdaterCallback& c) { c.updateTextField (field->name, text, field->visible); });
    }
    else if (auto* button = dynamic_cast<const State::ButtonInstruction*> (&instruction))
    {
        callBack ([&] (FirmwareUpdaterCallback& c) { c.updateButton (button->name, button->text, button->state == "enabled"); });
    }
    else if (auto* print = dynamic_cast<const State::PrintInstruction*> (&instruction))
    {
        callBack ([&] (FirmwareUpdaterCallback& c) { c.print (print->text); });
    }
    else if (auto* wait = dynamic_cast<const State::WaitInstruction*> (&instruction))
    {
        UpdaterThreads::pause (definitionSecondsToMs (wait->time));
    }
    else if (auto* jump = dynamic_cast<const State::GotoStateInstruction*> (&instruction))
    {
        if (auto* target = machine->findState (jump->state))
            pendingState = target;
    }
    else if (auto* check = dynamic_cast<const State::CheckInstruction*> (&instruction))
    {
        // Comparing with `value` lets one instruction serve both cases: the nested list runs on
        // equal versions when it is true, on different ones when it is false.
        if (check->name == "versionNumber" && (ports.getFirmwareVersion() == getSelectedVersionText()) == check->value)
            processInstructions (check->instructions);
    }
    else if (auto* send = dynamic_cast<const State::SendSysExInstruction*> (&instruction))
    {
        processSendSysEx (*send);
    }
}

void FirmwareUpdater::processSendSysEx (const State::SendSysExInstruction& send)
{
    if (send.isEraseCommand())
    {
        sendCommand ({ 0x11 });
        waitAfterErase();
    }
    else if (send.isPanelStateCommand())
    {
        sendCommand ({ 0x31, 0x00 });
    }
    else
    {
        streamFirmware (send);
    }
}

// Builds the body 04, device id, command; JUCE adds the F0 and F7 around it. For device id 1 the
// panel state request goes out as F0 04 01 31 00 F7. Without a selected output nothing is sent.
void FirmwareUpdater::sendCommand (std::initializer_list<juce::uint8> command)
{
    // The mask keeps the id to 7 bits, as SysEx data bytes require.
    std::vector<juce::uint8> data { 0x04, (juce::uint8) (machine->midiDeviceId & 0x7F) };
    data.insert (data.end(), command);

    if (auto port = ports.getSelectedMidiOutput())
        port->sendMessageNow (juce::MidiMessage::createSysExMessage (data.data(), (int) data.size()));
}

void FirmwareUpdater::waitAfterErase()
{
    // Waits in short steps, so that a click, a restart or the thread's end is noticed after one
    // step at most.
    for (int waited = 0; waited < timing.eraseWaitMs && ! isInterrupted(); waited += timing.eraseWaitStepMs)
        UpdaterThreads::pause (timing.eraseWaitStepMs);
}

//==============================================================================
void FirmwareUpdater::streamFirmware (const State::SendSysExInstruction& send)
{
    // The pattern is expanded as checkRequiredImages() does it, so the name matches the key under
    // which the archive keeps the image.
    auto entryName = send.messageKind.replace ("$(version)", getSelectedVersionText()) + ".syx";
    auto version = selectedVersion.load();
    juce::MemoryBlock image;
    StreamOutcome outcome;

    // Without an image the end poll still runs: the instrument then tells where it stands, where
    // the state's own port check would wait forever.
    if (version >= 0 && firmwares.readImage (version, entryName, image))
        outcome = sendImage (image, entryName, send);
    else
        qfu_log ("No firmware image '" + entryName + "'");

    // The condition groups as (broken and progress above zero). A connection lost before any byte
    // was counted takes no transition here, and the state's own polling goes on instead.
    if (auto* target = outcome.broken && progress > 0.0 ? findTransition (send.transitions, outcome.result) : nullptr)
    {
        pendingState = target;
    }
    else
    {
        // The time spent sending must not count towards the end poll's time-out.
        stateEnterTime = now();

        if (! outcome.broken && ! isInterrupted() && pendingState.load() == currentState)
            endPoll (send);
    }

    // Set again, so that the state's own polling starts with its full time as well.
    stateEnterTime = now();
}

FirmwareUpdater::StreamOutcome FirmwareUpdater::sendImage (const juce::MemoryBlock& image, const juce::String& entryName,
                                                           const State::SendSysExInstruction& send)
{
    StreamOutcome outcome;
    auto port = ports.getSelectedMidiOutput();

    if (port == nullptr || startTransfer == nullptr)
        return outcome;

    // The transfer uses `port` and `image` while it lives; declared after `port`, it is also
    // destroyed before it.
    auto transfer = startTransfer (*port, image, { send.waitTime, send.packetSize, tailBytes });

    if (transfer == nullptr)
        return outcome;

    watchTransfer (*transfer, *port, image.getSize(), entryName, outcome);

    // watchTransfer() may return while the sender is still at work, so the transfer is stopped
    // before the port's queue is waited for.
    if (! transfer->stop (timing.transferStopTimeoutMs))
        qfu_log ("Sender thread timed out waiting for exit!");

    // The last packets may still be queued: a send that fails there breaks the connection too.
    if (! outcome.broken && ! isInterrupted() && (! port->waitUntilSent (timing.transferStopTimeoutMs) || port->isDeviceGone()))
        outcome = { MIDIPortsSelector::noDevice, true };

    return outcome;
}

void FirmwareUpdater::watchTransfer (FirmwareTransfer& transfer, const QuorMidiOutputPort& port, size_t total,
                                     const juce::String& entryName, StreamOutcome& outcome)
{
    // Starting at -1 makes the first pass report even 0 %. The pause sits in the loop's step, so a
    // pass that returns does not wait.
    for (int lastPercent = -1; ! threadShouldExit() && ! transfer.hasFinished(); UpdaterThreads::pause (timing.idlePassMs))
    {
        // Only looked at, not taken: streamFirmware() must still see the click to skip the end
        // poll, and poll() then follows it.
        if (auto* target = clickedTarget.load())
        {
            qfu_log ("Exit to _pendingState = '" + target->name + "' !!!");
            return;
        }

        if (restartRequested)
            return;

        auto sent = transfer.getBytesSent();
        // An image without bytes counts as complete, which avoids dividing by zero. With 1030 of
        // 4000 bytes sent, progress is 0.2575 and the percentage 25.
        progress = total > 0 ? juce::jlimit (0.0, 1.0, (double) sent / (double) total) : 1.0;
        auto percent = (int) (progress * 100.0);

        // Reporting just the changes keeps the log and the message thread from being used on each
        // pass.
        if (percent != lastPercent)
        {
            qfu_log ("Send '" + entryName + "' : " + juce::String (percent) + " %%");
            callBack ([fraction = progress] (FirmwareUpdaterCallback& c) { c.downloadingProgress (fraction); });
            lastPercent = percent;
        }

        // A failed send leaves the device listed, but nothing reaches it any more.
        outcome.result = port.isDeviceGone() ? MIDIPortsSelector::noDevice : ports.checkMIDIPorts();

        // Stricter than applyPollResult(), which counts higher results as found too: here nothing
        // but deviceDetected lets the transfer go on.
        if (outcome.result != MIDIPortsSelector::deviceDetected)
        {
            outcome.broken = true;

            if (sent > 0)
                qfu_log ("Connection break !!!");

            return;
        }

        if (progress >= 1.0)
            return;
    }
}

void FirmwareUpdater::endPoll (const State::SendSysExInstruction& send)
{
    // These must be modes for which probe() gives a value, because the loop below uses its result
    // without a test. The results go through the instruction's transitions, not the state's.
    auto mode = send.endPollingMode.toLowerCase();

    if (mode != "midi device inquiry" && mode != "midi device inquiry 2" && mode != "midi ports")
        return;

    // A clicked button ends it too: the state's own polling then takes the click.
    while (pendingState.load() == currentState && ! isInterrupted())
        applyPollResult (*probe (mode), send.transitions);
}

//==============================================================================
void FirmwareUpdater::callBack (const std::function<void (FirmwareUpdaterCallback&)>& call)
{
    // `call` refers to locals of its callers, so it must have run before this returns.
    UpdaterThreads::callOnMessageThread ([&] { call (callback); });
}

int FirmwareUpdater::definitionSecondsToMs (double seconds) const
{
    // Clamped before the cast, because converting a double outside int's range is undefined.
    // Negative times become 0; 0.5 at 1000 ms to the second gives 500.
    return (int) juce::jlimit (0.0, (double) INT_MAX, seconds * timing.msPerDefinitionSecond);
}

double FirmwareUpdater::now()
{
    return juce::Time::getMillisecondCounterHiRes();
}

void FirmwareUpdater::pauseUntil (double time)
{
    // When `time` has already passed the difference is zero or negative, which pause() must take
    // as no wait. If 30 of 50 ms are used up, 20 remain.
    UpdaterThreads::pause ((int) (time - now()));
}
