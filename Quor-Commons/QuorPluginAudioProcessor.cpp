#include "QuorPluginAudioProcessor.h"
#include "QuorFileWriter.h"

#include <array>

std::atomic<int> QuorPluginAudioProcessor::howMuchInstances { 0 };
std::atomic<int> QuorPluginAudioProcessor::instancesCounter { 0 };
std::atomic<int> QuorPluginAudioProcessor::activeInstanceID { -1 };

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

/** A lock-free queue from the audio thread to the message thread, drained by a timer. */
class QuorPluginAudioProcessor::ProgramChangeRelay final : private juce::Timer
{
public:
    explicit ProgramChangeRelay (QuorPluginAudioProcessor& p) : owner (p)   { startTimer (10); }
    ~ProgramChangeRelay() override                                          { stopTimer(); }

    void push (const juce::MidiMessage& message)
    {
        const auto scope = fifo.write (1);

        if (scope.blockSize1 > 0)
            slots[(size_t) scope.startIndex1] = message;
    }

private:
    void timerCallback() override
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

//==============================================================================
QuorPluginAudioProcessor::QuorPluginAudioProcessor (const void* tableData, size_t tableSize,
                                                    const juce::String& handlerVersion, QuorProcessorSetup setup)
    : parametersManager (tableData, tableSize),
      host (setup.host != nullptr ? setup.host : QuorHostInfo::detect()),
      buildName (setup.buildName),
      isStandalone (setup.isStandalone),
      portHandlerVersion (handlerVersion)
{
    productName = buildName.upToFirstOccurrenceOf (" Editor", false, true);

    if (! isStandalone)
    {
        ++howMuchInstances;
        instanceId = ++instancesCounter;
    }

    createFolders();
    programs = parametersManager.getProgramsTree();
    openSettings();
    presetSelectorFolder = juce::File (settings->getValue ("PresetSelectorFolder"));
    midiPortMode = 0;

    readEchoSettings();
    settingsWatcher = std::make_unique<SettingsWatcher> (*this);
    programChangeRelay = std::make_unique<ProgramChangeRelay> (*this);
}

QuorPluginAudioProcessor::~QuorPluginAudioProcessor()
{
    programChangeRelay.reset();
    closeInstanceAndMidiPorts();
    settingsWatcher.reset();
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

    settings = std::make_unique<juce::PropertiesFile> (appFolder.getChildFile (options.applicationName + ".prefs"), options);
    settings->saveIfNeeded();
    writeSettingsDefaults();
    settings->saveIfNeeded();
}

void QuorPluginAudioProcessor::writeSettingsDefaults()
{
    const std::pair<const char*, juce::var> defaults[] = {
        { "KnobBehavior", "Vertical" },
        { "MIDI_CH_IN", "" },
        { "midi_channel_in", "" },
        { "TooltipsActive", true },
        { "MidiPortWarnings", true },
        { "PresetSelectorFolder", hardwareBankFolder.getFullPathName() },
        { "CurrentWorkingDirectory", appFolder.getFullPathName() },
        { "CurrentWorkingDirectoryBank", appFolder.getFullPathName() },
        { "LibrarianBrowserFolder", libraryFolder.getFullPathName() + "/" + "Factory Presets" },
        { "AutoSend", 1 },
        { "pluginMIDIPort", "pipeConnection" },
    };

    for (const auto& [key, value] : defaults)
        if (! settings->containsKey (key))
            settings->setValue (key, value);
}

void QuorPluginAudioProcessor::readEchoSettings()
{
    echoMidiFromHost = settings->getBoolValue ("EchoMIDIFromHost");
    midiChannelSetting = (int) QuorParametersManager::readNumber (settings->getValue ("MIDI_CH_IN"));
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

void QuorPluginAudioProcessor::sendMidiMessage (const juce::MidiMessage& message)
{
    if (! pluginInstanceIsActive.load())
        return;

    std::shared_ptr<QuorMidiOutputPort> output;
    {
        const juce::SpinLock::ScopedLockType lock (outputLock);
        output = midiOutput;
    }

    if (output != nullptr)
        output->sendMessageNow (message);
}

void QuorPluginAudioProcessor::closeInstanceAndMidiPorts()
{
    if (! isStandalone)
        --howMuchInstances;

    auto mine = instanceId;

    if (activeInstanceID.compare_exchange_strong (mine, -1))
        instanceId = -1;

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

//==============================================================================
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

int QuorPluginAudioProcessor::getNumParameters()                        { return parametersManager.getNumParameters(); }
const juce::String QuorPluginAudioProcessor::getParameterName (int k)   { return parametersManager.getParameterName (k); }
float QuorPluginAudioProcessor::getParameter (int k)                    { return parametersManager.getHostValue (k); }
const juce::String QuorPluginAudioProcessor::getParameterText (int k)   { return parametersManager.getParameterText (k); }
void QuorPluginAudioProcessor::setParameter (int, float)                {}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
