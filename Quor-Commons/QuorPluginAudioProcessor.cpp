/*
 * Ties together the host, the MIDI ports, the settings file and the editor for one plug-in
 * instance or the standalone program. MIDI from the ports enters through inputGate, and outgoing
 * messages pass sendMidiMessages on their way to midiConnection. Work for the message thread
 * travels through two queues: Messagehandler for changes and editor actions, ProgramChangeRelay
 * for program changes seen on the audio thread. The constructor builds in order of need, folders,
 * settings, connection, then ports, and the destructor stops MIDI input before it takes the rest
 * apart. Settings used while processing audio are mirrored in atomics.
 */
#include "QuorPluginAudioProcessor.h"
#include "PluginMultipleInstanceHandler.h"
#include "QuorFileWriter.h"
#include "QuorNumberText.h"
#include "QuorProgramInstaller.h"
#include "QuorSettingsFile.h"
#include "QuorSettingsKeys.h"
#include "MidiPorts/MidiDeliveryGate.h"
#include "PortSharing/QuorPortHandlerClient.h"

#include <array>
#include <mutex>

// Shared by the plug-in instances in one process. This count rises and falls with them.
std::atomic<int> QuorPluginAudioProcessor::howMuchInstances { 0 };
// Goes up and not down, so an id is not given out again after its instance has closed.
std::atomic<int> QuorPluginAudioProcessor::instancesCounter { 0 };
// Holds the id of the active instance, or -1 for none; ids start at 1, so the two cannot be
// confused.
std::atomic<int> QuorPluginAudioProcessor::activeInstanceID { -1 };

namespace
{
    // One flag per thread, so switching sending off on one thread does not silence another. A new
    // thread starts with sending on.
    thread_local bool sendingOnThisThread = true;
}

//==============================================================================
/** Keeps the settings that processBlock reads in atomics, so the audio thread never waits
    on the settings file's lock. */
class QuorPluginAudioProcessor::SettingsWatcher final : public juce::ChangeListener
{
public:
    // Registers with the owner's settings and leaves them again in the destructor, so the settings
    // must exist before this object and outlive it.
    explicit SettingsWatcher (QuorPluginAudioProcessor& p) : owner (p)   { owner.settings->addChangeListener (this); }
    ~SettingsWatcher() override                                           { owner.settings->removeChangeListener (this); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override       { owner.readEchoSettings(); }

private:
    QuorPluginAudioProcessor& owner;
};

/** A lock-free queue from the audio thread to the message thread, drained when the audio thread
    has put something in it: an instance that relays nothing costs no wake-ups. */
class QuorPluginAudioProcessor::ProgramChangeRelay final : private juce::AsyncUpdater
{
public:
    explicit ProgramChangeRelay (QuorPluginAudioProcessor& p) : owner (p)   {}
    // A drain still waiting would otherwise call into a relay that is gone.
    ~ProgramChangeRelay() override                                          { cancelPendingUpdate(); }

    void push (const juce::MidiMessage& message)
    {
        {
            // The write is published when this scope ends, which is why it closes before the
            // trigger: a drain that ran earlier would find nothing. When the queue is full there
            // is no block to write to and the message is dropped, so the audio thread does not
            // wait.
            const auto scope = fifo.write (1);

            if (scope.blockSize1 > 0)
                slots[(size_t) scope.startIndex1] = message;
        }

        triggerAsyncUpdate();
    }

private:
    void handleAsyncUpdate() override
    {
        // Several triggers can merge into one callback, so it reads until the queue is empty and
        // not just one message.
        for (;;)
        {
            // Copied out in an inner scope, so the slot is free again before the handler runs,
            // however long that takes.
            juce::MidiMessage message;
            {
                const auto scope = fifo.read (1);

                if (scope.blockSize1 == 0)
                    return;

                message = slots[(size_t) scope.startIndex1];
            }
            owner.handleIncomingMidiMessage (nullptr, message);
        }
    }

    QuorPluginAudioProcessor& owner;
    juce::AbstractFifo fifo { 64 };
    std::array<juce::MidiMessage, 64> slots;
};

/** Runs the changes that the instrument makes, in order, on the message thread. A burst of
    changes (a knob sweep) costs one posted message. Messages still queued when it is deleted
    are dropped by the framework. */
class QuorPluginAudioProcessor::Messagehandler final : public juce::MessageListener
{
public:
    void post (std::function<void()> change)
    {
        // Only the call that finds no message under way posts one. Ten changes arriving before the
        // message is handled make ten entries in pending and a single post.
        bool mustPost = false;
        {
            const std::lock_guard<std::mutex> lock (mutex);
            pending.push_back (std::move (change));
            mustPost = ! posted;
            posted = true;
        }

        // Posted after the mutex is released, so the message queue is not entered while other
        // threads wait to add changes.
        if (mustPost)
            postMessage (new juce::Message());
    }

    void handleMessage (const juce::Message&) override
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            // The batch is taken out under the lock and run without it, so a change may itself
            // call post. Since posted is cleared here too, such a late change gets a message of
            // its own and runs after this batch.
            running.swap (pending);
            posted = false;
        }

        for (auto& change : running)
            change();

        // Destroys the finished functions, with whatever they captured, on the message thread; the
        // vector keeps its storage for the next swap.
        running.clear();
    }

private:
    std::mutex mutex;
    std::vector<std::function<void()>> pending, running;
    bool posted = false;
};

//==============================================================================
QuorPluginAudioProcessor::ScopedMidiSending::ScopedMidiSending (bool shouldSend)
    : previous (sendingOnThisThread)
{
    sendingOnThisThread = shouldSend;
}

QuorPluginAudioProcessor::ScopedMidiSending::~ScopedMidiSending()
{
    // Restores the earlier state and does not simply switch on, so scopes can be nested: when an
    // inner scope ends inside one that is off, sending stays off. The scope must end on the thread
    // where it began.
    sendingOnThisThread = previous;
}

bool QuorPluginAudioProcessor::isSendingMidi() noexcept
{
    return sendingOnThisThread;
}

//==============================================================================
QuorPluginAudioProcessor::QuorPluginAudioProcessor (const void* tableData, size_t tableSize,
                                                    const juce::String& handlerVersion, QuorPortHandlerNames handlerNames,
                                                    QuorProcessorSetup setup)
    : buildName (setup.buildName),
      productName (buildName.upToFirstOccurrenceOf (" Editor", false, true)),
      standalone (setup.isStandalone),
      portHandlerVersion (handlerVersion),
      portHandlerNames (std::move (handlerNames)),
      host (setup.host != nullptr ? setup.host : QuorHostInfo::detect()),
      machinePorts (setup.midiPorts != nullptr ? setup.midiPorts : QuorMidiPortSystem::createForThisMachine()),
      dialogs (setup.dialogs != nullptr ? setup.dialogs : QuorDialogs::createWithoutDisplay()),
      fileManager (setup.fileManager != nullptr ? setup.fileManager : QuorFileManager::createForThisMachine()),
      parametersManager (tableData, tableSize),
      inputGate (std::make_unique<MidiDeliveryGate> (*this))
{
    // The standalone program takes no part in the instance count, and closeInstanceAndMidiPorts
    // makes the same distinction when it counts down.
    if (! standalone)
        registerInstance();

    // Comes first because the port-handler program and the settings file both live in these
    // folders.
    folders = QuorLibraryFolders::createFor (productName);

    if (! standalone)
        installPortHandler (setup.portHandlerProgram, setup.portHandlerProgramSize, setup.choosesPortMode);

    // Writes the missing defaults too, so the preset selector folder read next has a value even at
    // the first start.
    openSettings();
    folders.setPresetSelectorFolder (juce::File (settings->getValue (QuorSettingsKeys::presetSelectorFolder)));
    // Keeps references to the settings and the gate, so both have to exist by now.
    midiConnection = std::make_unique<QuorMidiConnection> (machinePorts, *settings, *inputGate, host->isPluginScanner());

    // Has to precede opening the saved ports, since the port mode decides who opens them.
    if (setup.choosesPortMode && ! standalone)
        choosePortMode (setup.portHandlerProgram, setup.portHandlerProgramSize);

    openSavedPorts();

    // Changes sent to applyFromInstrument by a plug-in before this point find no handler and are
    // dropped.
    messageHandler = std::make_unique<Messagehandler>();
    automationTimers = std::make_unique<QuorAutomationTimers> (*this);

    // Read once by hand, because the watcher created next hears of later changes only.
    readEchoSettings();
    settingsWatcher = std::make_unique<SettingsWatcher> (*this);
    programChangeRelay = std::make_unique<ProgramChangeRelay> (*this);
}

QuorPluginAudioProcessor::~QuorPluginAudioProcessor()
{
    // Input is stopped first, so that a port does not deliver into members that are about to go.
    endMidiDelivery();
    // Its pending drain calls back into this processor, so it is removed before the ports and the
    // handler.
    programChangeRelay.reset();
    closeInstanceAndMidiPorts();
    // Follows the closing of the ports, which could still bring changes to post. Changes that have
    // not run by now are dropped.
    messageHandler.reset();
    automationTimers.reset();
    // Unregisters from the settings, so it goes explicitly while they still exist.
    settingsWatcher.reset();
}

void QuorPluginAudioProcessor::registerInstance()
{
    ++howMuchInstances;
    instanceId = ++instancesCounter;
    instanceHandler = PluginMultipleInstanceHandler::getInstance();

    if (instanceHandler != nullptr)
        instanceHandler->addActionListener (this);
}

juce::File QuorPluginAudioProcessor::getPortHandlerFile() const
{
    return folders.getAppFolder().getChildFile (productName + " MidiPortHandler(x64).exe");
}

void QuorPluginAudioProcessor::installPortHandler (const void* program, size_t size, bool willRunIt)
{
    // The program is installed under the name with "(x64)"; a file under the name without it is
    // deleted at this point.
    folders.getAppFolder().getChildFile (productName + " MidiPortHandler.exe").deleteFile();

    // These builds can read no file version. The size tells another build apart; the bytes are
    // compared as well only where a port mode runs the program, since elsewhere nothing runs it.
    if (program != nullptr)
        QuorProgramInstaller::install (getPortHandlerFile(), program, size, willRunIt);
}

void QuorPluginAudioProcessor::choosePortMode (const void* program, size_t size)
{
    auto mode = QuorPortHandlerClient::getMode (settings->getValue (QuorSettingsKeys::pluginMidiPort), host->isAbletonLive() || host->isSonar());
    QuorPortHandlerClient::Callbacks callbacks;
    // Messages from the program take the same way through the gate as those from an own port, so
    // starting and stopping delivery governs both.
    callbacks.incomingMidi = [this] (const juce::MidiMessage& m) { inputGate->handleIncomingMidiMessage (nullptr, m); };
    // Just the byte count is passed on. There is no data pointer, so a receiver must not read the
    // bytes.
    callbacks.partialSysex = [this] (int bytesSoFar) { inputGate->handlePartialSysexMessage (nullptr, nullptr, bytesSoFar, 0.0); };
    // A restarted program holds no ports, so the saved ones are opened again through it.
    callbacks.programRestarted = [this] { openSavedPorts(); };

    // The client is handed over before the check below, because isProgramConnected asks the
    // connection for it. The warning concerns the pipe mode alone and can be switched off in the
    // settings.
    midiConnection->useProgram ((int) mode, QuorPortHandlerClient::create (mode, { getPortHandlerFile(), program, size, portHandlerNames }, std::move (callbacks)));

    if (mode == QuorPortHandlerClient::Mode::pipeConnection && ! midiConnection->isProgramConnected()
        && settings->getBoolValue (QuorSettingsKeys::midiPortWarnings, true))
        dialogs->showWarning ("Warning : Quor " + productName,
                              " Could not connect to " + productName + " MidiPortHandler !\nPlease make sure that the file \n"
                                  + getPortHandlerFile().getFullPathName()
                                  + " is present on your computer.\n\nThis warning can be disabled in preferences, by clicking on the Quor logo.");
}

void QuorPluginAudioProcessor::openSettings()
{
    juce::PropertiesFile::Options options;
    options.applicationName = productName + (standalone ? " Editor Standalone" : " Editor");
    options.folderName = "Quor Inc./" + productName + "/";
    options.filenameSuffix = "prefs";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    // A change is written up to three seconds later; saveIfNeeded is there for what must reach the
    // disk at once.
    options.millisecondsBeforeSaving = 3000;

    // A file that cannot be read is kept aside rather than read at every start; one that cannot
    // even be moved is left alone and the settings live in memory for this run.
    auto file = folders.getAppFolder().getChildFile (options.applicationName + ".prefs");

    if (! QuorXmlGuard::setAsideIfUnreadable (file, "PROPERTIES", QuorSettingsFile::limits))
    {
        // Both steps belong together: no file to write to and no saving, so the defaults written
        // below cannot replace the user's unreadable file.
        options.doNotSave = true;
        file = juce::File();
    }

    settings = std::make_unique<QuorSettingsFile> (file, options);
    settings->saveIfNeeded();
    writeSettingsDefaults();
    settings->saveIfNeeded();
}

void QuorPluginAudioProcessor::writeSettingsDefaults()
{
    const std::pair<const char*, juce::var> defaults[] = {
        { QuorSettingsKeys::knobBehavior, "Vertical" },
        { QuorSettingsKeys::midiChannelIn, "" },
        { QuorSettingsKeys::unreadMidiChannelIn, "" },
        { QuorSettingsKeys::tooltipsActive, true },
        { QuorSettingsKeys::midiPortWarnings, true },
        { QuorSettingsKeys::presetSelectorFolder, folders.getHardwareBankFolder().getFullPathName() },
        { QuorSettingsKeys::currentWorkingDirectory, folders.getAppFolder().getFullPathName() },
        { QuorSettingsKeys::currentWorkingDirectoryBank, folders.getAppFolder().getFullPathName() },
        { QuorSettingsKeys::librarianBrowserFolder, folders.getLibraryFolder().getFullPathName() + "/" + "Factory Presets" },
        { QuorSettingsKeys::autoSend, 1 },
        { QuorSettingsKeys::pluginMidiPort, "pipeConnection" },
    };

    // Writes a key that is missing and leaves a present one alone, so the user's choices survive
    // each start.
    for (const auto& [key, value] : defaults)
        if (! settings->containsKey (key))
            settings->setValue (key, value);
}

void QuorPluginAudioProcessor::readEchoSettings()
{
    // Runs in the constructor and again on each change of the settings. The audio thread sees the
    // results through the two atomics without touching the file object.
    echoMidiFromHost = settings->getBoolValue (QuorSettingsKeys::echoMidiFromHost);
    // -1 and 16 behave as every value beyond them does (channel 1, channel 16 without program changes).
    midiChannelSetting = QuorNumberText::readInt (settings->getValue (QuorSettingsKeys::midiChannelIn), -1, 16);
}

int QuorPluginAudioProcessor::getMidiChannel() const noexcept
{
    // The setting counts channels from 0 and MIDI from 1: 0 gives channel 1 and 9 gives channel
    // 10. Both ends are held in range, so -1 gives 1 and 16 gives 16.
    auto n = midiChannelSetting.load();
    return n < 0 ? 1 : juce::jmin (n + 1, 16);
}

void QuorPluginAudioProcessor::createFileAndFillFromMemory (const juce::String& path, const void* data, size_t size)
{
    QuorFileWriter::replaceWithData (juce::File (path), data, size);
}

//==============================================================================
bool QuorPluginAudioProcessor::releaseActiveInstance() noexcept
{
    // A copy, because a failed exchange overwrites its first argument with the id it found, and
    // instanceId must not change. The exchange clears the active id if it is still this
    // instance's, so one that has become active meanwhile keeps its place.
    auto mine = instanceId;
    return activeInstanceID.compare_exchange_strong (mine, -1);
}

void QuorPluginAudioProcessor::notifyNewPluginActive()
{
    if (instanceHandler != nullptr)
        instanceHandler->sendActionMessage ("newInstanceActive:" + juce::String (instanceId));
}

void QuorPluginAudioProcessor::actionListenerCallback (const juce::String&)
{
    // "newInstanceActive:<id>" from an instance that became active: each instance keeps its own state.
}

void QuorPluginAudioProcessor::closeInstanceAndMidiPorts()
{
    // Counted down before the test further on, so that the last plug-in instance sees 0 there and
    // deletes the shared handler.
    if (! standalone)
        --howMuchInstances;

    if (releaseActiveInstance())
        instanceId = -1;

    midiConnection->disconnectProgram();

    if (instanceHandler != nullptr)
    {
        // The listener is taken off before the handler may be deleted, and the pointer is cleared
        // so that notifyNewPluginActive no longer uses it.
        instanceHandler->removeActionListener (this);
        instanceHandler = nullptr;

        if (howMuchInstances.load() == 0)
            PluginMultipleInstanceHandler::deleteInstance();
    }

    closeMidiPorts();
}

//==============================================================================
void QuorPluginAudioProcessor::beginMidiDelivery()
{
    inputGate->start();
}

void QuorPluginAudioProcessor::endMidiDelivery()
{
    // The gate stops before the device does, so a message arriving while the input shuts down
    // already meets a stopped gate.
    inputGate->stop();
    midiConnection->stopInput();
}

void QuorPluginAudioProcessor::applyFromInstrument (std::function<void()> change)
{
    // The standalone program applies the change at once on the calling thread. A plug-in queues
    // it, so it runs later on the message thread, in order with the others; the function must
    // therefore own what it captures.
    if (standalone)
        change();
    else if (messageHandler != nullptr)
        messageHandler->post (std::move (change));
}

void QuorPluginAudioProcessor::postToMessageThread (std::function<void()> action)
{
    if (messageHandler != nullptr)
        messageHandler->post (std::move (action));
}

void QuorPluginAudioProcessor::attachEditor (QuorEditorHandle& newEditor)
{
    JUCE_ASSERT_MESSAGE_THREAD
    editor = &newEditor;
    editorOpen = true;
}

void QuorPluginAudioProcessor::detachEditor (QuorEditorHandle& closingEditor)
{
    // A new editor can be attached before the old one has finished closing. The late call from the
    // old one then fails the comparison and leaves the new editor in place.
    JUCE_ASSERT_MESSAGE_THREAD
    if (editor != &closingEditor)
        return;

    // The flag and the pointer are cleared before editorDetached runs, so that call already finds
    // no editor.
    editorOpen = false;
    editor = nullptr;
    editorDetached();
}

void QuorPluginAudioProcessor::postToEditor (std::function<void (QuorEditorHandle&)> action)
{
    // The editor is looked up when the action runs, on the message thread where editors close.
    postToMessageThread ([this, action = std::move (action)]
    {
        // An editor closed between posting and running makes the action lapse. If another has
        // opened since, the action goes to that one.
        if (editor != nullptr)
            action (*editor);
    });
}

void QuorPluginAudioProcessor::rescanMidiPorts()
{
    midiConnection->rescan();
}

bool QuorPluginAudioProcessor::openMidiPort (QuorMidiConnection::Direction direction, const juce::String& name)
{
    // An inactive instance opens nothing, and since open is not reached, the saved port names stay
    // as they are.
    return flags.isInstanceActive() && midiConnection->open (direction, name);
}

void QuorPluginAudioProcessor::openSavedPorts()
{
    // A port is looked up by name in the last listing, so that listing has to be fresh.
    rescanMidiPorts();

    auto savedInput = QuorSettingsFile::getText (*settings, QuorSettingsKeys::defaultMidiInput);
    auto savedOutput = QuorSettingsFile::getText (*settings, QuorSettingsKeys::defaultMidiOutput);

    // In Pro Tools the saved input stays closed, while the saved output is opened as in other
    // hosts.
    if (savedInput.isNotEmpty() && ! host->isProTools())
        openMidiIn (savedInput);

    if (savedOutput.isNotEmpty())
        openMidiOut (savedOutput);

    // The search by product name is for the case where neither port is saved. A saved port that is
    // merely unplugged does not start it, so the choice is not replaced by another port.
    if (savedInput.isEmpty() && savedOutput.isEmpty())
        openInstrumentPorts (! host->isProTools());
}

std::pair<bool, bool> QuorPluginAudioProcessor::openInstrumentPorts (bool withInput)
{
    // Searches from the end, so with several matching ports the one listed last wins.
    auto lastMatching = [this] (const juce::StringArray& names)
    {
        for (int i = names.size(); --i >= 0;)
            if (names[i].contains ("Quor " + productName))
                return names[i];

        return juce::String();
    };

    auto input = lastMatching (midiConnection->getNames (QuorMidiConnection::Direction::input));
    auto output = lastMatching (midiConnection->getNames (QuorMidiConnection::Direction::output));

    // The two ports are taken as a pair: if one is not listed, the other is not opened either.
    if (input.isEmpty() || output.isEmpty())
        return { false, false };

    // With withInput false the input is not tried and counts as not opened, yet the output still
    // opens.
    auto inputOpened = withInput && openMidiIn (input);
    return { inputOpened, openMidiOut (output) };
}

void QuorPluginAudioProcessor::closeMidiPorts()
{
    midiConnection->close();
}

bool QuorPluginAudioProcessor::isMidiInputOpen() const
{
    return midiConnection->isOpen (QuorMidiConnection::Direction::input);
}

bool QuorPluginAudioProcessor::isMidiOutputOpen() const
{
    return midiConnection->isOpen (QuorMidiConnection::Direction::output);
}

QuorMidiConnection::SentMark QuorPluginAudioProcessor::markMidiSent() const
{
    return midiConnection->markSent();
}

QuorMidiConnection::Delivery QuorPluginAudioProcessor::getMidiDelivery (const QuorMidiConnection::SentMark& mark) const
{
    return midiConnection->getDelivery (mark);
}

void QuorPluginAudioProcessor::sendMidiMessage (const juce::MidiMessage& message)
{
    sendMidiMessages (&message, 1);
}

void QuorPluginAudioProcessor::sendMidiMessages (const juce::MidiMessage* messages, size_t count)
{
    // The other send methods here end in this one, so its check of the active instance covers them
    // as well.
    if (flags.isInstanceActive())
        midiConnection->send (messages, count);
}

juce::MidiMessage QuorPluginAudioProcessor::controlChange (int controller, int value) const
{
    // Both numbers are cut to the seven bits that MIDI data bytes have, so 130 would go out as 2.
    return juce::MidiMessage::controllerEvent (getMidiChannel(), controller & 0x7f, value & 0x7f);
}

void QuorPluginAudioProcessor::createCCMidiMessage (int controller, int value)
{
    sendMidiMessage (controlChange (controller, value));
}

void QuorPluginAudioProcessor::createCCMidiMessages (std::initializer_list<std::pair<int, int>> controllersAndValues)
{
    // A fixed array needs no allocation for the list itself. Pairs beyond maxControlChangesAtOnce
    // are left out.
    std::array<juce::MidiMessage, maxControlChangesAtOnce> messages;
    size_t count = 0;

    // A -1 as controller or value marks a pair that is not used. The remaining ones keep their
    // order, which matters where a coarse and a fine controller belong together.
    for (auto [controller, value] : controllersAndValues)
        if (controller != -1 && value != -1 && count < messages.size())
            messages[count++] = controlChange (controller, value);

    // Handed over in one call, so the messages reach an own output as one write.
    if (count > 0)
        sendMidiMessages (messages.data(), count);
}

// Reads bytes written in hex with a single separator between them: "F0 7F 1" gives F0, 7F and 01.
juce::MemoryBlock QuorPluginAudioProcessor::hexTextToBytes (const juce::String& hexText)
{
    juce::MemoryBlock bytes;

    // Without this, the append after the loop would turn an empty text into one zero byte.
    if (hexText.isEmpty())
        return bytes;

    juce::uint8 current = 0;

    for (auto c : hexText)
    {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
        {
            bytes.append (&current, 1);
            current = 0;
            continue;
        }

        auto digit = juce::CharacterFunctions::getHexDigitValue (c);

        // Shifts the earlier digit up: "7F" becomes 7, then 7 * 16 + 15 = 127. Characters that are
        // not hex digits are passed over, and of more than two digits the last two remain.
        if (digit >= 0)
            current = (juce::uint8) ((current << 4) | digit);
    }

    // The last byte has no separator after it, so it is added here.
    bytes.append (&current, 1);
    return bytes;
}

void QuorPluginAudioProcessor::createAndSendSysex (const juce::String& hexText)
{
    auto bytes = hexTextToBytes (hexText);

    // An empty text leads to no message at all.
    if (! bytes.isEmpty())
        sendMidiMessage (juce::MidiMessage (bytes.getData(), (int) bytes.getSize()));
}

void QuorPluginAudioProcessor::handlePartialSysexMessage (juce::MidiInput*, const juce::uint8*, int numBytesSoFar, double)
{
    // Keeps just the progress of a long message; the bytes themselves are not looked at here.
    flags.setSysexBytesReceived (numBytesSoFar);
}

//==============================================================================
void QuorPluginAudioProcessor::prepareToPlay (double, int)
{
    // A host may call releaseResources and later prepare again: MIDI input must come back.
    midiConnection->startInput();
}

void QuorPluginAudioProcessor::releaseResources()
{
    // Stops delivery but leaves the port open, so prepareToPlay can start it again without
    // searching for it.
    midiConnection->stopInput();
}

void QuorPluginAudioProcessor::processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    if (! standalone && echoMidiFromHost.load())
    {
        for (const auto event : midi)
        {
            // A copy, so that changing the channel leaves the host's own buffer as it was.
            auto copy = event.getMessage();
            auto n = midiChannelSetting.load();
            copy.setChannel (getMidiChannel());
            sendMidiMessage (copy);

            // The relay moves the program change off the audio thread. Since the copy's channel
            // lies in 1..16, the test holds for settings 0 to 15: at -1 the channel is 1 against
            // 0, at 16 it is 16 against 17, and nothing is relayed.
            if (copy.isProgramChange() && copy.getChannel() == n + 1)
                programChangeRelay->push (copy);
        }
    }

    // Output channels without a matching input may hold leftover data from the host and are
    // silenced; the others pass through unchanged. With two inputs and two outputs the loop does
    // not run.
    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        audio.clear (channel, 0, audio.getNumSamples());
}

void QuorPluginAudioProcessor::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) {}

//==============================================================================
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

int QuorPluginAudioProcessor::getNumParameters()                        { return parametersManager.getNumParameters(); }
const juce::String QuorPluginAudioProcessor::getParameterName (int k)   { return parametersManager.getParameterName (k); }
// The host is given the 0..1 form, while the table keeps real values.
float QuorPluginAudioProcessor::getParameter (int k)                    { return parametersManager.getHostValue (k); }
const juce::String QuorPluginAudioProcessor::getParameterText (int k)   { return parametersManager.getParameterText (k); }
void QuorPluginAudioProcessor::setParameter (int, float)                {}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
