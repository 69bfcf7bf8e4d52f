#include "QuorPluginAudioProcessor.h"
#include "PluginMultipleInstanceHandler.h"
#include "QuorFileWriter.h"
#include "QuorNumberText.h"
#include "QuorXmlGuard.h"
#include "QuorProgramInstaller.h"
#include "QuorSettingsKeys.h"
#include "MidiPorts/MidiDeliveryGate.h"
#include "PortSharing/QuorPortHandlerClient.h"
#include "PortSharing/QuorPortNames.h"

#include <array>
#include <mutex>

std::atomic<int> QuorPluginAudioProcessor::howMuchInstances { 0 };
std::atomic<int> QuorPluginAudioProcessor::instancesCounter { 0 };
std::atomic<int> QuorPluginAudioProcessor::activeInstanceID { -1 };

namespace
{
    thread_local bool sendingOnThisThread = true;

    // The settings file holds a few dozen short values, one level below its root.
    constexpr QuorXmlGuard::Limits settingsFileLimits { 4 << 20, 64 };
}

//==============================================================================
/** Keeps the settings that processBlock reads in atomics, so the audio thread never waits
    on the settings file's lock. */
class QuorPluginAudioProcessor::SettingsWatcher final : public juce::ChangeListener
{
public:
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
    ~ProgramChangeRelay() override                                          { cancelPendingUpdate(); }

    void push (const juce::MidiMessage& message)
    {
        {
            const auto scope = fifo.write (1);

            if (scope.blockSize1 > 0)
                slots[(size_t) scope.startIndex1] = message;
        }

        triggerAsyncUpdate();
    }

private:
    void handleAsyncUpdate() override
    {
        for (;;)
        {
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
        bool mustPost = false;
        {
            const std::lock_guard<std::mutex> lock (mutex);
            pending.push_back (std::move (change));
            mustPost = ! posted;
            posted = true;
        }

        if (mustPost)
            postMessage (new juce::Message());
    }

    void handleMessage (const juce::Message&) override
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            running.swap (pending);
            posted = false;
        }

        for (auto& change : running)
            change();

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
    : parametersManager (tableData, tableSize),
      host (setup.host != nullptr ? setup.host : QuorHostInfo::detect()),
      midiPorts (setup.midiPorts != nullptr ? setup.midiPorts : QuorMidiPortSystem::createForThisMachine()),
      dialogs (setup.dialogs != nullptr ? setup.dialogs : QuorDialogs::createForThisMachine()),
      fileManager (setup.fileManager != nullptr ? setup.fileManager : QuorFileManager::createForThisMachine()),
      buildName (setup.buildName),
      isStandalone (setup.isStandalone),
      portHandlerVersion (handlerVersion),
      portHandlerNames (std::move (handlerNames)),
      inputGate (std::make_unique<MidiDeliveryGate> (*this))
{
    productName = buildName.upToFirstOccurrenceOf (" Editor", false, true);

    if (! isStandalone)
        registerInstance();

    createFolders();

    if (! isStandalone)
        installPortHandler (setup.portHandlerProgram, setup.portHandlerProgramSize, setup.choosesPortMode);

    programs = parametersManager.getProgramsTree();
    openSettings();
    presetSelectorFolder = juce::File (settings->getValue (QuorSettingsKeys::presetSelectorFolder));
    midiPortMode = 0;

    if (setup.choosesPortMode && ! isStandalone)
        choosePortMode (setup.portHandlerProgram, setup.portHandlerProgramSize);

    openSavedPorts();

    messageHandler = std::make_unique<Messagehandler>();
    automationTimers = std::make_unique<QuorAutomationTimers> (*this);

    readEchoSettings();
    settingsWatcher = std::make_unique<SettingsWatcher> (*this);
    programChangeRelay = std::make_unique<ProgramChangeRelay> (*this);
}

QuorPluginAudioProcessor::~QuorPluginAudioProcessor()
{
    endMidiDelivery();
    programChangeRelay.reset();
    closeInstanceAndMidiPorts();
    messageHandler.reset();
    automationTimers.reset();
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

juce::File QuorPluginAudioProcessor::getApplicationFolder (const juce::String& product)
{
    auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
   #if JUCE_MAC
    return appData.getChildFile ("Application Support").getChildFile ("Quor Inc.").getChildFile (product);
   #else
    return appData.getChildFile ("Quor Inc.").getChildFile (product);
   #endif
}

void QuorPluginAudioProcessor::createFolders()
{
    appFolder = getApplicationFolder (productName);
    hardwareBankFolder = appFolder.getChildFile ("Hardware bank");
    libraryFolder = appFolder.getChildFile ("Presets Library");
    userFolder = libraryFolder.getChildFile ("User");

    for (auto& folder : { appFolder, hardwareBankFolder, userFolder })
        folder.createDirectory();
}

juce::File QuorPluginAudioProcessor::getPortHandlerFile() const
{
    return appFolder.getChildFile (productName + " MidiPortHandler(x64).exe");
}

void QuorPluginAudioProcessor::installPortHandler (const void* program, size_t size, bool willRunIt)
{
    appFolder.getChildFile (productName + " MidiPortHandler.exe").deleteFile();

    // These builds can read no file version. The size tells another build apart; the bytes are
    // compared as well only where a port mode runs the program, since elsewhere nothing runs it.
    if (program != nullptr)
        QuorProgramInstaller::install (getPortHandlerFile(), program, size, willRunIt);
}

void QuorPluginAudioProcessor::choosePortMode (const void* program, size_t size)
{
    auto mode = QuorPortHandlerClient::getMode (settings->getValue (QuorSettingsKeys::pluginMidiPort), host->isAbletonLive() || host->isSonar());
    midiPortMode = (int) mode;

    QuorPortHandlerClient::Callbacks callbacks;
    callbacks.incomingMidi = [this] (const juce::MidiMessage& m) { inputGate->handleIncomingMidiMessage (nullptr, m); };
    callbacks.partialSysex = [this] (int bytesSoFar) { inputGate->handlePartialSysexMessage (nullptr, nullptr, bytesSoFar, 0.0); };
    callbacks.programRestarted = [this] { openSavedPorts(); };

    portHandler = QuorPortHandlerClient::create (mode, { getPortHandlerFile(), program, size, portHandlerNames }, std::move (callbacks));

    if (mode == QuorPortHandlerClient::Mode::pipeConnection && (portHandler == nullptr || ! portHandler->isConnected())
        && settings->getBoolValue (QuorSettingsKeys::midiPortWarnings, true))
        dialogs->showWarning ("Warning : Quor " + productName,
                              " Could not connect to " + productName + " MidiPortHandler !\nPlease make sure that the file \n"
                                  + getPortHandlerFile().getFullPathName()
                                  + " is present on your computer.\n\nThis warning can be disabled in preferences, by clicking on the Quor logo.");
}

void QuorPluginAudioProcessor::openSettings()
{
    juce::PropertiesFile::Options options;
    options.applicationName = productName + (isStandalone ? " Editor Standalone" : " Editor");
    options.folderName = "Quor Inc./" + productName + "/";
    options.filenameSuffix = "prefs";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = 3000;

    // A file that cannot be read is kept aside rather than read at every start; one that cannot
    // even be moved is left alone and the settings live in memory for this run.
    auto file = appFolder.getChildFile (options.applicationName + ".prefs");

    if (! QuorXmlGuard::setAsideIfUnreadable (file, "PROPERTIES", settingsFileLimits))
    {
        options.doNotSave = true;
        file = juce::File();
    }

    settings = std::make_unique<juce::PropertiesFile> (file, options);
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
        { QuorSettingsKeys::presetSelectorFolder, hardwareBankFolder.getFullPathName() },
        { QuorSettingsKeys::currentWorkingDirectory, appFolder.getFullPathName() },
        { QuorSettingsKeys::currentWorkingDirectoryBank, appFolder.getFullPathName() },
        { QuorSettingsKeys::librarianBrowserFolder, libraryFolder.getFullPathName() + "/" + "Factory Presets" },
        { QuorSettingsKeys::autoSend, 1 },
        { QuorSettingsKeys::pluginMidiPort, "pipeConnection" },
    };

    for (const auto& [key, value] : defaults)
        if (! settings->containsKey (key))
            settings->setValue (key, value);
}

void QuorPluginAudioProcessor::readEchoSettings()
{
    echoMidiFromHost = settings->getBoolValue (QuorSettingsKeys::echoMidiFromHost);
    // -1 and 16 behave as every value beyond them does (channel 1, channel 16 without program changes).
    midiChannelSetting = QuorNumberText::readInt (settings->getValue (QuorSettingsKeys::midiChannelIn), -1, 16);
}

int QuorPluginAudioProcessor::getMidiChannel() const noexcept
{
    auto n = midiChannelSetting.load();
    return n < 0 ? 1 : juce::jmin (n + 1, 16);
}

void QuorPluginAudioProcessor::createFileAndFillFromMemory (const juce::String& path, const void* data, size_t size)
{
    QuorFileWriter::replaceWithData (juce::File (path), data, size);
}

//==============================================================================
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
    if (! isStandalone)
        --howMuchInstances;

    auto mine = instanceId;

    if (activeInstanceID.compare_exchange_strong (mine, -1))
        instanceId = -1;

    portHandler.reset();   // says "quit" to the program and closes the connection

    if (instanceHandler != nullptr)
    {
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
    inputGate->stop();

    if (midiInput != nullptr)
        midiInput->stop();
}

void QuorPluginAudioProcessor::applyFromInstrument (std::function<void()> change)
{
    if (isStandalone)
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
    JUCE_ASSERT_MESSAGE_THREAD
    if (editor != &closingEditor)
        return;

    editorOpen = false;
    editor = nullptr;
    editorDetached();
}

void QuorPluginAudioProcessor::postToEditor (std::function<void (QuorEditorHandle&)> action)
{
    // The editor is looked up when the action runs, on the message thread where editors close.
    postToMessageThread ([this, action = std::move (action)]
    {
        if (editor != nullptr)
            action (*editor);
    });
}

bool QuorPluginAudioProcessor::portsAreOffLimits() const
{
    return host->isPluginScanner();
}

void QuorPluginAudioProcessor::rescanMidiPorts()
{
    if (portHandler != nullptr)
        portHandler->rescanMidiPorts();

    if (portsAreOffLimits())
        return;

    midiInputNames = QuorPortNames::numberDuplicates (midiPorts->getInputNames());
    midiOutputNames = QuorPortNames::numberDuplicates (midiPorts->getOutputNames());
}

bool QuorPluginAudioProcessor::rememberOpenedPort (const juce::String& key, const juce::String& name)
{
    settings->setValue (key, name);
    settings->saveIfNeeded();
    return true;
}

bool QuorPluginAudioProcessor::openMidiIn (const juce::String& name)
{
    if (! pluginInstanceIsActive.load() || portsAreOffLimits())
        return false;

    if (midiPortMode != 0)
    {
        if (portHandler == nullptr || ! portHandler->openMidiIn (name))
            return false;

        currentMidiInputName = name;
        return rememberOpenedPort (QuorSettingsKeys::defaultMidiInput, name);
    }

    if (midiInput != nullptr)
    {
        midiInput->stop();
        midiInput.reset();
    }

    auto index = midiInputNames.indexOf (name);

    if (index < 0)
        return false;

    midiInput = midiPorts->openInput (index, *inputGate);

    if (midiInput == nullptr)
        return false;

    midiInput->start();
    currentMidiInputName = name;
    return rememberOpenedPort (QuorSettingsKeys::defaultMidiInput, name);
}

bool QuorPluginAudioProcessor::openMidiOut (const juce::String& name)
{
    if (! pluginInstanceIsActive.load() || portsAreOffLimits())
        return false;

    if (midiPortMode != 0)
    {
        if (portHandler == nullptr || ! portHandler->openMidiOut (name))
            return false;

        currentMidiOutputName = name;
        return rememberOpenedPort (QuorSettingsKeys::defaultMidiOutput, name);
    }

    auto index = midiOutputNames.indexOf (name);

    if (index < 0)
        return false;

    std::shared_ptr<QuorMidiOutputPort> opened (midiPorts->openOutput (index));
    {
        const juce::SpinLock::ScopedLockType lock (outputLock);
        std::swap (opened, midiOutput);
    }
    opened.reset();   // the port it replaced closes outside the lock

    if (midiOutput == nullptr)
        return false;

    currentMidiOutputName = name;
    return rememberOpenedPort (QuorSettingsKeys::defaultMidiOutput, name);
}

void QuorPluginAudioProcessor::openSavedPorts()
{
    rescanMidiPorts();

    auto savedInput = settings->getValue (QuorSettingsKeys::defaultMidiInput);
    auto savedOutput = settings->getValue (QuorSettingsKeys::defaultMidiOutput);

    if (savedInput.isNotEmpty() && ! host->isProTools())
        openMidiIn (savedInput);

    if (savedOutput.isNotEmpty())
        openMidiOut (savedOutput);

    if (savedInput.isEmpty() && savedOutput.isEmpty())
        openInstrumentPorts (! host->isProTools());
}

std::pair<bool, bool> QuorPluginAudioProcessor::openInstrumentPorts (bool withInput)
{
    auto lastMatching = [this] (const juce::StringArray& names)
    {
        for (int i = names.size(); --i >= 0;)
            if (names[i].contains ("Quor " + productName))
                return names[i];

        return juce::String();
    };

    auto input = lastMatching (midiInputNames);
    auto output = lastMatching (midiOutputNames);

    if (input.isEmpty() || output.isEmpty())
        return { false, false };

    auto inputOpened = withInput && openMidiIn (input);
    return { inputOpened, openMidiOut (output) };
}

void QuorPluginAudioProcessor::closeMidiPorts()
{
    if (midiInput != nullptr)
    {
        midiInput->stop();
        midiInput.reset();
    }

    std::shared_ptr<QuorMidiOutputPort> closing;
    {
        const juce::SpinLock::ScopedLockType lock (outputLock);
        std::swap (closing, midiOutput);
    }
}

bool QuorPluginAudioProcessor::isMidiInputOpen() const
{
    if (midiPortMode != 0)
        return portHandler != nullptr && portHandler->isConnected() && currentMidiInputName.isNotEmpty();

    return midiInput != nullptr;
}

bool QuorPluginAudioProcessor::isMidiOutputOpen() const
{
    // The program holds the ports in the port modes: a name it opened counts while it is there.
    if (midiPortMode != 0)
        return portHandler != nullptr && portHandler->isConnected() && currentMidiOutputName.isNotEmpty();

    const juce::SpinLock::ScopedLockType lock (outputLock);
    return midiOutput != nullptr;
}

bool QuorPluginAudioProcessor::waitUntilMidiSent (int timeoutMs)
{
    if (midiPortMode != 0)
        return true;

    std::shared_ptr<QuorMidiOutputPort> output;
    {
        const juce::SpinLock::ScopedLockType lock (outputLock);
        output = midiOutput;
    }

    return output != nullptr && output->waitUntilSent (timeoutMs) && ! output->isDeviceGone();
}

void QuorPluginAudioProcessor::sendMidiMessage (const juce::MidiMessage& message)
{
    sendMidiMessages (&message, 1);
}

void QuorPluginAudioProcessor::sendMidiMessages (const juce::MidiMessage* messages, size_t count)
{
    if (! pluginInstanceIsActive.load())
        return;

    if (midiPortMode != 0)
    {
        if (portHandler != nullptr)
            std::for_each (messages, messages + count, [this] (auto& m) { portHandler->sendMidiMessage (m); });

        return;
    }

    // Held over the queueing, which is brief, so that no sending thread is left to close a port.
    const juce::SpinLock::ScopedLockType lock (outputLock);

    if (midiOutput != nullptr)
        midiOutput->sendMessagesNow (messages, count);
}

juce::MidiMessage QuorPluginAudioProcessor::controlChange (int controller, int value) const
{
    return juce::MidiMessage::controllerEvent (getMidiChannel(), controller & 0x7f, value & 0x7f);
}

void QuorPluginAudioProcessor::createCCMidiMessage (int controller, int value)
{
    sendMidiMessage (controlChange (controller, value));
}

void QuorPluginAudioProcessor::createCCMidiMessages (std::initializer_list<std::pair<int, int>> controllersAndValues)
{
    std::array<juce::MidiMessage, maxControlChangesAtOnce> messages;
    size_t count = 0;

    for (auto [controller, value] : controllersAndValues)
        if (controller != -1 && value != -1 && count < messages.size())
            messages[count++] = controlChange (controller, value);

    if (count > 0)
        sendMidiMessages (messages.data(), count);
}

juce::MemoryBlock QuorPluginAudioProcessor::hexTextToBytes (const juce::String& hexText)
{
    juce::MemoryBlock bytes;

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

        if (digit >= 0)
            current = (juce::uint8) ((current << 4) | digit);
    }

    bytes.append (&current, 1);
    return bytes;
}

void QuorPluginAudioProcessor::createAndSendSysex (const juce::String& hexText)
{
    auto bytes = hexTextToBytes (hexText);

    if (! bytes.isEmpty())
        sendMidiMessage (juce::MidiMessage (bytes.getData(), (int) bytes.getSize()));
}

void QuorPluginAudioProcessor::handlePartialSysexMessage (juce::MidiInput*, const juce::uint8*, int numBytesSoFar, double)
{
    sysexBytesSoFar = numBytesSoFar;
}

//==============================================================================
void QuorPluginAudioProcessor::prepareToPlay (double, int)
{
    // A host may call releaseResources and later prepare again: MIDI input must come back.
    if (midiInput != nullptr)
        midiInput->start();
}

void QuorPluginAudioProcessor::releaseResources()
{
    if (midiInput != nullptr)
        midiInput->stop();
}

void QuorPluginAudioProcessor::processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    if (! isStandalone && echoMidiFromHost.load())
    {
        for (const auto event : midi)
        {
            auto copy = event.getMessage();
            auto n = midiChannelSetting.load();
            copy.setChannel (getMidiChannel());
            sendMidiMessage (copy);

            if (copy.isProgramChange() && copy.getChannel() == n + 1)
                programChangeRelay->push (copy);
        }
    }

    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        audio.clear (channel, 0, audio.getNumSamples());
}

void QuorPluginAudioProcessor::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) {}

//==============================================================================
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

int QuorPluginAudioProcessor::getNumParameters()                        { return parametersManager.getNumParameters(); }
const juce::String QuorPluginAudioProcessor::getParameterName (int k)   { return parametersManager.getParameterName (k); }
float QuorPluginAudioProcessor::getParameter (int k)                    { return parametersManager.getHostValue (k); }
const juce::String QuorPluginAudioProcessor::getParameterText (int k)   { return parametersManager.getParameterText (k); }
void QuorPluginAudioProcessor::setParameter (int, float)                {}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
