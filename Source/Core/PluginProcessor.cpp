/*
 * Keeps the parameter table, the current preset's words and the instrument in step. A host change
 * enters setParameter(), which stores the value, updates the preset word and sends MIDI; a
 * controller or dump from the instrument comes back as parameter changes with sending switched
 * off. Whole presets from files, dumps or saved state pass through loadPreset(). currentPreset is
 * shared between threads under presetLock; the librarian pointer is changed on the message thread
 * under librarianLock, which the MIDI side holds while it calls the panel. An instance that is not
 * active ignores incoming MIDI.
 */
#include "PluginProcessor.h"

#include "BankDump.h"
#include "BinaryData.h"
#include "FactoryData.h"
#include "HardwareBankWriter.h"
#include "InstrumentProtocol.h"
#include "PreferencesTable.h"
#include "QuorFileWriter.h"
#include "QuorFolderListing.h"
#include "QuorNumberText.h"
#include "QuorSettingsFile.h"
#include "QuorXmlGuard.h"
#include "TembrelPortHandlerNames.h"
#include "TembrelSettingsKeys.h"

namespace
{
    // The saved record is one empty element of 44 bytes; a host may hand over anything.
    constexpr QuorXmlGuard::Limits pluginSettingsLimits { 64 << 10, 16 };

    /** Where a row of the preferences table sits in the global-settings dump; -1 for none. */
    int structureIdOf (const juce::ValueTree& row)
    {
        // Accepts plain digits only, at most five of them, so the number always fits an int: "23"
        // gives 23, while "-3", "1.5" and "123456" give -1.
        const auto text = row["StructureID"].toString().trim();
        return text.isNotEmpty() && text.containsOnly ("0123456789") && text.length() < 6 ? text.getIntValue() : -1;
    }

    float clampHostValue (float value)
    {
        // NaN is tested first because it compares false with both limits and would pass through
        // jlimit unchanged.
        return std::isnan (value) ? 0.0f : juce::jlimit (0.0f, 1.0f, value);
    }

    QuorProcessorSetup named (QuorProcessorSetup setup)
    {
        if (setup.buildName.isEmpty())
            setup.buildName = PluginAudioProcessor::defaultBuildName;

        return setup;
    }
}

//==============================================================================
PluginAudioProcessor::PluginAudioProcessor (QuorProcessorSetup setup, EditorFactory editorFactory)
    : QuorPluginAudioProcessor (BinaryData::PARAMETERS_csv, (size_t) BinaryData::PARAMETERS_csvSize, "0.9.3.0",
                                tembrelPortHandlerNames(), named (std::move (setup))),
      makeEditor (std::move (editorFactory)),
      parameterLocks (std::make_unique<std::mutex[]> ((size_t) getParameterTable().getNumParameters()))
{
    // Before anything reads the slot files: a bank write that a crash cut short is finished or undone.
    HardwareBankWriter (getFolders().getHardwareBankFolder()).recoverInterruptedWrite();
    presetCategoriesFile = getFolders().getAppFolder().getChildFile ("PresetCategories.xml");
    installCategoriesFile();
    installFactoryPresets();
    writeProductSettingsDefaults();
    startTimer (deviceWatchTimer, deviceWatchMilliseconds);

    // Must exist before MIDI delivery begins, since loadPreset() and getCurrentPreset() use it
    // without a null check.
    currentPreset = std::make_unique<SysexReader>();
    // -1 stands for no known program until the instrument reports one.
    getFlags().setInstrumentProgram (-1);
    beginMidiDelivery();

    // Asked only once delivery has begun: a quick answer would otherwise be dropped at the gate.
    if (isStandalone())
        requestPanelSound();
}

PluginAudioProcessor::~PluginAudioProcessor()
{
    // Delivery ends before anything is taken down, so that the instrument's messages no longer
    // reach a processor that is losing its preset.
    endMidiDelivery();
    stopTimer (deviceWatchTimer);
    cancellGet();
    {
        // writePresetWord() tests the pointer under this same lock, so a late parameter write
        // finds either a whole record or null.
        const juce::SpinLock::ScopedLockType lock (presetLock);
        currentPreset.reset();
    }
}

void PluginAudioProcessor::installCategoriesFile()
{
    // Written only when nothing exists at that path, so a file the user has edited survives later
    // starts.
    if (! presetCategoriesFile.exists())
        createFileAndFillFromMemory (presetCategoriesFile.getFullPathName(),
                                     FactoryData::PresetCategories_xml, (size_t) FactoryData::PresetCategories_xmlSize);
}

void PluginAudioProcessor::installFactoryPresets()
{
    auto factoryFolder = getFolders().getLibraryFolder().getChildFile ("Factory Presets");

    // A single entry, even a hidden one, counts as installed. Presets the user deleted therefore
    // stay deleted unless the folder is emptied altogether, in which case the whole set returns.
    if (! QuorFolderListing (factoryFolder, QuorFolderListing::Kind::files, QuorFolderListing::Hidden::listed).getEntries().isEmpty())
        return;

    // The false means the stream reads the built-in data in place instead of copying it; that data
    // lives as long as the program does.
    juce::MemoryInputStream archiveData (FactoryData::Factory_Presets_zip, (size_t) FactoryData::Factory_Presets_zipSize, false);
    juce::ZipFile archive (archiveData);

    for (int i = 0; i < archive.getNumEntries(); ++i)
    {
        auto* entry = archive.getEntry (i);
        auto target = getFolders().getLibraryFolder().getChildFile (entry->filename);

        // Only files inside "Factory Presets", and never over a file the user already has.
        if (! target.isAChildOf (factoryFolder) || entry->filename.endsWithChar ('/') || target.exists())
            continue;

        std::unique_ptr<juce::InputStream> in (archive.createStreamForEntry (i));
        juce::MemoryBlock content;

        // An entry that unpacks to fewer or more bytes than the archive states is skipped, so no
        // partial preset is written. Since the target is still missing then, it does not block a
        // later attempt by itself.
        if (in != nullptr && in->readIntoMemoryBlock (content) == (size_t) entry->uncompressedSize)
            QuorFileWriter::replaceWithData (target, content.getData(), content.getSize());
    }
}

void PluginAudioProcessor::writeProductSettingsDefaults()
{
    // These three are user choices, so the default of true goes in only where the key is missing.
    for (auto* key : { TembrelSettingsKeys::preferencesShouldFade, TembrelSettingsKeys::searchSubfolders, TembrelSettingsKeys::expandView })
        if (! getSettings().containsKey (key))
            getSettings().setValue (key, true);

    // These two describe the present connection, not a choice, so each start resets them.
    // handleGlobalSettingsDump() sets them again once the instrument answers.
    getSettings().setValue (TembrelSettingsKeys::hardwareIsConnected, false);
    getSettings().setValue (TembrelSettingsKeys::firmwareVersion, "Hardware Disconnected");
    getSettings().saveIfNeeded();
}

juce::AudioProcessorEditor* PluginAudioProcessor::createEditor()
{
    // Activity is settled before the editor is built, so the editor starts out with the final
    // state. Without a factory the host gets no editor.
    chooseActiveInstance();
    return makeEditor != nullptr ? makeEditor (*this) : nullptr;
}

void PluginAudioProcessor::setLibrarian (LibrarianHandle* newLibrarian)
{
    JUCE_ASSERT_MESSAGE_THREAD
    // Waits for a MIDI callback into the old librarian to end; that callback never waits for this thread.
    const std::lock_guard<std::mutex> hold (librarianLock);
    librarian = newLibrarian;
}

juce::Component* PluginAudioProcessor::getLibrarian() const noexcept
{
    return librarian != nullptr ? &librarian->getLibrarianComponent() : nullptr;
}

bool PluginAudioProcessor::isAmplifierEnvelopeShown() const
{
    return (bool) getParameterTable().getProgramsTree().getProperty ("FilterAmplifierSwitch", false);
}

void PluginAudioProcessor::showAmplifierEnvelope (bool amplifier)
{
    // Stored as 1 or 0 in the programs tree; the null undo manager keeps the switch out of any
    // undo history.
    getParameterTable().getProgramsTree().setProperty ("FilterAmplifierSwitch", amplifier ? 1 : 0, nullptr);
}

void PluginAudioProcessor::setViewExpanded (bool expanded)
{
    viewExpanded = expanded;
    getSettings().setValue (TembrelSettingsKeys::expandView, expanded);
    getSettings().saveIfNeeded();
}

// On the message thread the action runs before this returns; from any other thread it is posted
// and runs later, so callers must not rely on its result. The pointer is read here without
// librarianLock because setLibrarian() changes it on this same thread.
void PluginAudioProcessor::withLibrarian (std::function<void (LibrarianHandle&)> action)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return postToLibrarian (std::move (action));

    if (librarian != nullptr)
        action (*librarian);
}

void PluginAudioProcessor::postToLibrarian (std::function<void (LibrarianHandle&)> action)
{
    // The pointer is looked up when the action runs, not when it is posted: a panel closed in the
    // meantime is skipped, and one opened in the meantime receives the call.
    postToMessageThread ([this, action = std::move (action)]
    {
        if (librarian != nullptr)
            action (*librarian);
    });
}

//==============================================================================
void PluginAudioProcessor::timerCallback (int timerId)
{
    // A host that is merely scanning plugins must not have its MIDI ports opened.
    if (timerId != deviceWatchTimer || getHost().isPluginScanner())
        return;

    if (! getMidiPorts().haveBothCountsChanged())
        return;

    rescanMidiPorts();
    // Both ports are closed before either is opened again, so neither one stays tied to the old
    // device list.
    closeMidiPorts();

    auto savedInput = QuorSettingsFile::getText (getSettings(), TembrelSettingsKeys::defaultMidiInput);
    auto savedOutput = QuorSettingsFile::getText (getSettings(), TembrelSettingsKeys::defaultMidiOutput);
    bool inputOpened = false, outputOpened = false;

    // A saved port is opened only if it is in the fresh list; otherwise its flag stays false.
    if (savedInput.isNotEmpty() && getMidiPorts().getNames (QuorMidiConnection::Direction::input).contains (savedInput))
        inputOpened = openMidiIn (savedInput);

    if (savedOutput.isNotEmpty() && getMidiPorts().getNames (QuorMidiConnection::Direction::output).contains (savedOutput))
        outputOpened = openMidiOut (savedOutput);

    // The search for the instrument's own ports runs only when neither port was ever chosen. With
    // an input saved and no output, the output stays closed and the reconnection below is skipped.
    if (savedInput.isEmpty() && savedOutput.isEmpty())
        std::tie (inputOpened, outputOpened) = openInstrumentPorts (true);

    // Asking for settings and sound needs both directions: one port to send the request, the other
    // to hear the answer.
    if (inputOpened && outputOpened)
    {
        if (librarian != nullptr)
        {
            librarian->presetFileLoaded ({});
            librarian->connectToHardware();
        }

        requestPanelSound();

        if (auto* open = getEditor())
            open->instrumentPortsReopened();
    }

    // Sent whether or not the ports opened, because the list of devices has changed either way.
    if (auto* open = getEditor())
        open->midiPortsRescanned();
}

//==============================================================================
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

void PluginAudioProcessor::setParameter (int index, float newValue)
{
    // A host may hand over anything: out-of-range and NaN values never reach the instrument as such.
    auto value = clampHostValue (newValue);

    if (! juce::isPositiveAndBelow (index, getParameterTable().getNumParameters()))
    {
        // Nothing to store or send; a value other than 0 still counts as a change, as for any row.
        if (value != 0.0f)
            getFlags().setParametersChanged (true);

        return;
    }

    // A row's check, store, record word and messages go together: of two host threads writing
    // one row, the value stored last is the value sent last, and a value delivered again sends nothing.
    const std::lock_guard<std::mutex> lock (parameterLocks[(size_t) index]);

    if (getParameterTable().holdsHostValue (index, value))
        return;

    // The table is updated before the preset word because writePresetWord() reads the value of a
    // non-float row back from the table.
    getFlags().setParametersChanged (true);
    getParameterTable().setHostValue (index, value);
    writePresetWord (index, value);
    sendParameter (index, value);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

void PluginAudioProcessor::writePresetWord (int index, float value)
{
    // A float row is scaled to 14 bits and cut to an integer, so 0.5 gives 8191. Other rows store
    // their real value from the table instead of the host's 0..1 value.
    const auto& table = getParameterTable();
    auto word = table.getType (index) == "float" ? (int) (16383.0f * value)
                                                 : (int) table.getValue (index);
    auto structureID = table.getStructureID (index);

    // The word is worked out before the lock is taken, so the spin lock is held for a single
    // store.
    const juce::SpinLock::ScopedLockType lock (presetLock);

    // Rows whose structure ID lies outside 0..131 have no word in the preset. The pointer is null
    // while the processor is being built or taken down.
    if (currentPreset != nullptr && juce::isPositiveAndBelow (structureID, SysexReader::numWords))
        currentPreset->setWord ((size_t) structureID, (juce::uint16) word);
}

// Picks one message form per row, and the order of the tests decides: an NRPN number wins over a
// controller pair, a pair over a step size, and a step of 64 marks an on/off switch. A row with
// none of these and no controller number above 0 sends nothing.
void PluginAudioProcessor::sendParameter (int index, float value)
{
    const auto& table = getParameterTable();
    auto msb = table.getMidiCCMSB (index);
    auto step = table.getMidiStepSize (index);

    if (table.getNRPN (index) > 0)
        sendValueTo14BitsNRPN (table.getNRPN (index), value);
    else if (table.getMidiCCLSB (index) > 0)
        sendValueTo14BitsMSBLSB (msb, table.getMidiCCLSB (index), value);
    else if (step == 64)
        sendValueToOnOffMSB (msb, value);
    else if (step > 0)
        sendValueToSteppedMSB (msb, value, index, step, table.getMidiOffset (index));
    else if (msb > 0)
        sendValueTo7BitMSB (msb, value);
}

void PluginAudioProcessor::sendValueTo14BitsMSBLSB (int ccMSB, int ccLSB, float value)
{
    // The value is cut to 14 bits and split into two 7-bit halves: 0.5 gives 8191, sent as 63 and
    // 127.
    auto w = (int) (value * 16383.0);

    if (isSendingMidi())
        createCCMidiMessages ({ { ccMSB, w / 128 }, { ccLSB, w % 128 } });
}

void PluginAudioProcessor::sendValueTo14BitsNRPN (int nrpn, float value)
{
    // Controllers 99 and 98 select the parameter before 6 and 38 carry its value, so the four must
    // go out in this order. NRPN 300 is sent as 2 and 44, and a value of 1.0 as 127 and 127.
    auto w = (int) (value * 16383.0);

    if (isSendingMidi())
        createCCMidiMessages ({ { 99, nrpn / 128 }, { 98, nrpn % 128 }, { 6, w / 128 }, { 38, w % 128 } });
}

void PluginAudioProcessor::sendValueToSteppedMSB (int cc, float value, int index, int step, int offset)
{
    const auto& table = getParameterTable();
    // The 0..1 value is first turned into the row's real value, then into a controller value. With
    // a range of 0 to 2, step 32 and offset 16, 0.5 becomes 1 and is sent as 48;
    // handleControlChange() reverses this.
    auto real = table.getMin (index) + value * (table.getMax (index) - table.getMin (index));
    auto data = (int) ((float) offset + (float) step * real);

    if (isSendingMidi() && cc != -1 && data != -1)
        createCCMidiMessage (cc, data);
}

void PluginAudioProcessor::sendValueToOnOffMSB (int cc, float value)
{
    // Only 0 or 64 can result from a value in 0..1: 0.49 rounds to 0, and 0.5 rounds to 1 and
    // gives 64.
    auto data = (int) std::round (value) * 64;

    if (isSendingMidi() && cc != -1)
        createCCMidiMessage (cc, data);
}

void PluginAudioProcessor::sendValueTo7BitMSB (int cc, float value)
{
    // Cut, not rounded: 0.5 gives 63, and only a full 1.0 reaches 127.
    auto data = (int) (value * 127.0);

    if (isSendingMidi() && cc != -1 && data != -1)
        createCCMidiMessage (cc, data);
}

//==============================================================================
void PluginAudioProcessor::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    if (! getFlags().isInstanceActive())
        return;

    // handleSysex() sets the changed flag itself, because some of its paths must leave it alone.
    if (message.isSysEx())
        return handleSysex (message);

    if (message.isProgramChange())
        handleProgramChange (message.getProgramChangeNumber());
    else if (message.isController())
    {
        // False means the controller was a request or part of a completed parameter-number
        // sequence, so the flag below is not set here.
        if (! handleControlChange (message))
            return;
    }
    else if (message.isPitchWheel())
    {
        // Only the editor's wheel follows the instrument's; without an editor the value is dropped.
        if (isEditorOpen())
            getFlags().setPitchWheel (message.getPitchWheelValue());
    }

    // Reached by every remaining message, including notes and programs that matched nothing above.
    getFlags().setParametersChanged (true);
}

void PluginAudioProcessor::handleProgramChange (int program)
{
    // Recorded for any program number, though only 0 to 15 name a bank slot and go further.
    getFlags().setInstrumentProgram (program);

    if (! juce::isPositiveAndBelow (program, 16))
        return;

    // Logic is the exception: there the preset comes from the slot file on disk, through the
    // posted call below, instead of being requested from the instrument.
    if (! getHost().isLogic())
        requestPreset (program);

    // The librarian, looked up on the message thread, loads its own slot file; without one the file is loaded directly.
    postToMessageThread ([this, program, logic = getHost().isLogic()]
    {
        if (librarian == nullptr)
        {
            if (logic)
                loadPreset (slotFile (program), false);

            return;
        }

        if (logic)
            librarian->loadHardwarePreset (program);

        // Marks the bank row; -1 says that no row of the library table is the loaded one.
        librarian->setRowActive (program, -1);
    });
}

void PluginAudioProcessor::handleBankSlotDump (const juce::MidiMessage& message)
{
    // The message is decoded into a record of its own, which the posted call copies, because the
    // MIDI message need not outlive this callback.
    SysexReader record;
    record.fillPresetFromSysex (message);
    const auto slot = InstrumentProtocol::slotOf (message.getRawData());

    if (juce::isPositiveAndBelow (slot, 16))
        postToLibrarian ([record, slot] (LibrarianHandle& open) { open.bankSlotArrived (slot, record); });
}

// Turns a controller from the instrument into a parameter change. Returns true when the caller
// should mark the parameters as changed, and does so even if no row uses the controller.
bool PluginAudioProcessor::handleControlChange (const juce::MidiMessage& message)
{
    const auto& table = getParameterTable();
    auto controller = message.getControllerNumber();
    auto x = message.getControllerValue();

    // Only the values 0 and 64 of controller 95 ask for the panel sound again; with any other
    // value it is looked up like the rest.
    if (controller == 95 && (x == 0 || x == 64))
    {
        requestPanelSound();
        return false;
    }

    // The detector gathers a sequence over several calls and returns true once a value is
    // complete. Controllers that do not complete one fall through to the lookup below.
    if (rpnDetector.parseControllerMessage (message.getChannel(), controller, x, rpnMessage))
    {
        for (int k = 0; k < table.getNumParameters(); ++k)
        {
            if (table.getNRPN (k) > 0 && table.getNRPN (k) == rpnMessage.parameterNumber)
            {
                // Just 14-bit values are applied, so a 7-bit one is consumed without effect. 16383
                // gives 1.0, matching the scale used by sendValueTo14BitsNRPN().
                if (rpnMessage.is14BitValue)
                    applyChangeFromInstrument (k, (float) (rpnMessage.value / 16383.0));

                break;
            }
        }

        return false;
    }

    for (int k = 0; k < table.getNumParameters(); ++k)
    {
        // The first row with this controller takes the value; the break below keeps later rows
        // with the same number out.
        if (table.getMidiCCMSB (k) != controller)
            continue;

        auto step = table.getMidiStepSize (k);
        auto offset = table.getMidiOffset (k);
        float v;

        // An option list divides the 128 controller values evenly among its options: with rows 0
        // to 3 each covers 32, so 70 becomes about 2.19 before the conversion to 0..1. Rows with a
        // step size undo the step and offset, so 48 with step 32 and offset 16 gives 1.
        if (step < 1 && table.isOptionList (k))
            v = table.convertTo01 (k, (float) (x / (128.0 / (int) (table.getMax (k) - table.getMin (k) + 1))));
        else if (step < 1)
            v = (float) (x / 127.0);
        else if (offset < 1)
            v = table.convertTo01 (k, (float) x / (float) step);
        else
            v = table.convertTo01 (k, (float) ((x - offset) / step));

        applyChangeFromInstrument (k, v);
        break;
    }

    return true;
}

void PluginAudioProcessor::applyChangeFromInstrument (int index, float value)
{
    // Hosts hear of the change, inside a gesture, from the message thread; the instrument does not hear it back.
    auto notify = [this, index, value = clampHostValue (value)]
    {
        if (! isStandalone())
            startAutomation (index);

        // Holds for this scope only. The send methods ask isSendingMidi() before each message, so
        // the change is stored without going out again.
        const ScopedMidiSending noEcho (false);
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        setParameterNotifyingHost (index, value);
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    };

    applyFromInstrument (notify);
}

void PluginAudioProcessor::handleSysex (const juce::MidiMessage& message)
{
    auto* bytes = message.getRawData();
    auto size = (size_t) message.getRawDataSize();
    const auto kind = InstrumentProtocol::classify (bytes, size);

    // The librarian judges its answers itself: a damaged bank dump is refused there, not dropped here.
    {
        // Held for the whole call, so that setLibrarian() cannot replace the panel while it is
        // handling the answer.
        const std::lock_guard<std::mutex> hold (librarianLock);

        if (librarian != nullptr)
            librarian->answerArrived (kind, bytes, size);
    }

    // From here on the bytes are decoded or trigger actions, so anything malformed stops here,
    // after the librarian has seen it.
    if (! InstrumentProtocol::isWellFormed (bytes, size))
        return;

    switch (kind)
    {
        case InstrumentProtocol::Kind::presetDump:
        {
            SysexReader record;
            record.fillPresetFromSysex (message);
            // The record is captured by value because the load may run after this callback has
            // returned. The false keeps the sound from being sent back to where it came from.
            applyFromInstrument ([this, record] { loadPreset (record, false); });
            // The instrument answered: the editor drops its no-connection overlay.
            postToEditor ([] (QuorEditorHandle& open) { open.getEditorComponent().postCommandMessage (QuorEditorHandle::panelPresetArrivedCommand); });
            break;
        }

        case InstrumentProtocol::Kind::globalDump:
            handleGlobalSettingsDump (bytes, size);
            postToEditor ([] (QuorEditorHandle& open) { open.globalSettingsArrived(); });

            // A dump of the wrong size still reached the settings and the editor, but it changed
            // no parameter, so the flag at the end is left alone.
            if (! InstrumentProtocol::isGlobalDumpSize ((int) size))
                return;

            break;

        case InstrumentProtocol::Kind::firmwareUpdated:
            getDialogs().showInformation (" ", "Firmware successefully updated");
            break;

        case InstrumentProtocol::Kind::slotDump:
        case InstrumentProtocol::Kind::slotUpload:
            handleBankSlotDump (message);
            break;

        // Nothing more to do for these: the librarian already received them through
        // answerArrived().
        case InstrumentProtocol::Kind::bankDump:
        case InstrumentProtocol::Kind::foreign:
            break;
    }

    getFlags().setParametersChanged (true);
}

void PluginAudioProcessor::handleGlobalSettingsDump (const juce::uint8* bytes, size_t size)
{
    // An answer of the wrong size still proves that something is connected, so that is stored,
    // with the size in place of the version; no setting is taken from it.
    if (! InstrumentProtocol::isGlobalDumpSize ((int) size))
    {
        getSettings().setValue (TembrelSettingsKeys::firmwareVersion, "Invalid sysex: " + juce::String ((int) size));
        getSettings().setValue (TembrelSettingsKeys::hardwareIsConnected, true);
        return;
    }

    // A fresh record: a setting the dump does not carry keeps its value. The settings file writes
    // itself once, on the message thread, shortly after the last of these changes.
    SysexReader record;
    auto wordsCarried = record.fillGlobalsFromMemory ({ bytes, size });

    // A word counts only if the dump reached it and its index is 0 to 28 or 160 to 166. A dump of
    // 100 words therefore yields 0 to 28, and one of 165 words adds 160 to 164. The -1 from
    // structureIdOf() fails the first test.
    auto isCarried = [wordsCarried] (int i) { return i >= 0 && i <= 166 && i < wordsCarried && ! (i >= 29 && i <= 159); };

    for (const auto& row : PreferencesTable::get())
        if (const auto i = structureIdOf (row); isCarried (i))
            getSettings().setValue (row["Name"].toString(), (int) record.getGlobal ((size_t) i));

    if (isCarried (23))
    {
        // Words 23, 24 and 25 form the version text: 1, 4 and 2 give "1.4.2".
        getSettings().setValue (TembrelSettingsKeys::firmwareVersion, juce::String (record.getGlobal (23)) + "." + juce::String (record.getGlobal (24))
                                                 + "." + juce::String (record.getGlobal (25)));
        getSettings().setValue (TembrelSettingsKeys::hardwareIsConnected, true);
    }

    getFlags().setInstrumentProgram ((int) record.getGlobal (4));
    readEchoSettings();

    // Word 4 is the current slot; a value above 15 is still kept as the program but is no row of
    // the bank table.
    if (const auto slot = (int) record.getGlobal (4); juce::isPositiveAndBelow (slot, 16))
        withLibrarian ([slot] (LibrarianHandle& open) { open.currentSlotReported (slot); });
}

//==============================================================================
void PluginAudioProcessor::requestPanelSound()    { sendSysex (InstrumentProtocol::request (InstrumentProtocol::Request::editBuffer)); }
void PluginAudioProcessor::requestAllPresets()    { sendSysex (InstrumentProtocol::request (InstrumentProtocol::Request::bank)); }
void PluginAudioProcessor::requestGlobal()        { sendSysex (InstrumentProtocol::request (InstrumentProtocol::Request::globals)); }
void PluginAudioProcessor::cancellGet()           { sendSysex (InstrumentProtocol::cancel()); }
void PluginAudioProcessor::requestPreset (int slot) { sendSysex (InstrumentProtocol::request (InstrumentProtocol::Request::slot, slot)); }

void PluginAudioProcessor::sendSysex (const juce::MemoryBlock& message)
{
    sendMidiMessage (juce::MidiMessage (message.getData(), (int) message.getSize()));
}

// Sends the record's dump as it stands, so the caller must have run fillMemoryFromPreset() after
// changing words. The record is passed by value and its dump copied, so the new header never shows
// up in the caller's preset.
void PluginAudioProcessor::sendToPanelSound (SysexReader record)
{
    auto dump = record.getDump();

    // A shorter dump has no room for the header that is written over its start.
    if (dump.getSize() < (size_t) SysexReader::headerSize)
        return;

    const auto header = InstrumentProtocol::editBufferHeader();
    dump.copyFrom (header.getData(), 0, header.getSize());

    // Checked after the header is replaced, so the test covers exactly the bytes that go out.
    if (! isValidPresetDump (static_cast<const juce::uint8*> (dump.getData()), dump.getSize()))
        return;

    sendMidiMessage (juce::MidiMessage (dump.getData(), (int) dump.getSize()));
}

void PluginAudioProcessor::loadPreset (SysexReader record, bool sendToSynth)
{
    {
        // Released before the loop below: each parameter change leads to writePresetWord(), which
        // takes the same lock, and a JUCE spin lock taken twice by one thread would hang.
        const juce::SpinLock::ScopedLockType lock (presetLock);
        currentPreset->setDump (record.getDump());
        currentPreset->setWords (record.getWords());
    }

    // Applies to every change in the loop, so sendToSynth decides whether the rows go out as
    // single messages.
    const ScopedMidiSending sending (sendToSynth);
    const auto& table = getParameterTable();

    for (int k = 0; k < table.getNumParameters(); ++k)
    {
        auto structureID = table.getStructureID (k);

        // Rows without a word in the preset keep their current value.
        if (! juce::isPositiveAndBelow (structureID, SysexReader::numWords))
            continue;

        auto word = record.getWord ((size_t) structureID);
        auto step = table.getMidiStepSize (k);
        // The step size selects the scale: none means 14 bits, so 8191 gives about 0.5; 64 means a
        // switch, on for any word but 0; any other step holds the real value. A word of 65535
        // would give about 4 on the 14-bit scale, which the clamp below brings down to 1.
        auto v = step < 1 ? (float) (word / 16383.0)
               : step == 64 ? (word != 0 ? 1.0f : 0.0f)
               : table.convertTo01 (k, (float) word);

        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        setParameterNotifyingHost (k, clampHostValue (v));
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    }

    // Comes last, so the selector is rebuilt when all rows already hold the new values.
    withLibrarian ([] (LibrarianHandle& open) { open.presetLoaded(); });
}

void PluginAudioProcessor::loadPreset (const juce::File& presetFile, bool sendToSynth)
{
    // The size must match exactly; any other file is passed over without touching the current
    // sound or the selector's folder.
    if (! presetFile.existsAsFile() || presetFile.getSize() != SysexReader::dumpSize)
        return;

    // Goes ahead of the load, so the librarian knows the file before presetLoaded() makes it
    // reselect.
    withLibrarian ([presetFile] (LibrarianHandle& open) { open.presetFileLoaded (presetFile); });
    setPresetSelectorFolder (presetFile.getParentDirectory());
    getSettings().setValue (TembrelSettingsKeys::presetSelectorFolder, getFolders().getPresetSelectorFolder().getFullPathName());
    loadPreset (SysexReader (presetFile), sendToSynth);
}

juce::File PluginAudioProcessor::slotFile (int slot) const
{
    return getFolders().getHardwareBankFolder().getChildFile (BankDump::slotFileName (slot));
}

bool PluginAudioProcessor::isValidPresetDump (const juce::uint8* bytes, size_t size)
{
    return InstrumentProtocol::isPresetDump (bytes, size);
}

SysexReader PluginAudioProcessor::getCurrentPreset() const
{
    // The copy is made under the lock, so the caller gets one consistent set of words and may
    // change it freely.
    const juce::SpinLock::ScopedLockType lock (presetLock);
    return *currentPreset;
}

//==============================================================================
void PluginAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    // Parameter changes leave the checksum as it was: the saved dump carries a current one, so
    // that it restores to exactly these words.
    auto preset = getCurrentPreset();
    // Works on the copy, so saving does not alter the live record. The checksum has to come before
    // the encoding, which includes it.
    preset.ComputePresetChecksum();
    preset.fillMemoryFromPreset();
    destination = preset.getDump();

    // The framework's packed-XML form, written without the XML declaration that JUCE 7 would add,
    // so that saved projects keep their size and older readers still understand them.
    juce::XmlElement record ("PLUGINSETTINGS");
    record.setAttribute ("pluginInstanceIsActive", getFlags().isInstanceActive() ? 1 : 0);
    auto text = record.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());

    // The true appends to the 420-byte dump instead of replacing it. Two 4-byte numbers, the text
    // and a closing zero follow, so with a 44-byte text the state takes 420 + 8 + 44 + 1 = 473
    // bytes.
    juce::MemoryOutputStream out (destination, true);
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
}

void PluginAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto* bytes = static_cast<const juce::uint8*> (data);

    // Data too short for a whole dump leaves the sound, the flags and the active instance
    // untouched.
    if (data == nullptr || sizeInBytes < SysexReader::dumpSize)
        return;

    // Loads a checked dump into the panel; `claim` makes this instance the active one first.
    auto applyDump = [this, bytes] (bool claim, bool sendToInstrument)
    {
        SysexReader record;
        record.fillPresetFromMemory ({ bytes, (size_t) SysexReader::dumpSize });
        // Encodes the dump again from the decoded words, so that the dump, the words and the new
        // checksum agree before it is stored or sent.
        record.fillMemoryFromPreset();
        {
            const juce::SpinLock::ScopedLockType lock (presetLock);
            *currentPreset = record;
        }

        // In Pro Tools a dump with a blank name counts as nothing restored: the parameters keep
        // their values, and nothing is claimed or sent.
        if (getHost().isProTools() && record.getPresetName().trim().isEmpty())
        {
            getFlags().setStateRestored (false);
            return;
        }

        // Loaded without sending; if the instrument is to follow, it gets the whole dump once
        // below instead of a message for each row.
        loadPreset (record, false);
        getFlags().setStateRestored (true);

        if (claim)
            setActiveInstanceId (getInstanceId());

        if (sendToInstrument)
            sendToPanelSound (record);
    };

    if (sizeInBytes > SysexReader::dumpSize)
    {
        if (auto xml = QuorXmlGuard::parsePacked (bytes + SysexReader::dumpSize, (size_t) (sizeInBytes - SysexReader::dumpSize),
                                                  pluginSettingsLimits);
            xml != nullptr && xml->hasTagName ("PLUGINSETTINGS"))
        {
            // A record without the attribute keeps the present state.
            auto activeText = xml->getStringAttribute ("pluginInstanceIsActive", getFlags().isInstanceActive() ? "1" : "0");
            auto active = QuorNumberText::readInt (activeText, -1, 1);
            getFlags().setInstanceActive (active != 0);
            getFlags().setStateRestored (true);

            // Also gives up the shared claim and closes the ports, which clearing the flag alone
            // would not do.
            if (active == 0)
                setPluginActive (false);
        }

        // The dump counts even if the text after it could not be parsed. The flag is read after
        // the record was applied, so an instance saved as inactive loads its sound but neither
        // claims the instrument nor sends to it.
        if (isValidPresetDump (bytes, (size_t) SysexReader::dumpSize))
            applyDump (getFlags().isInstanceActive(), getFlags().isInstanceActive());
    }
    else if (isValidPresetDump (bytes, (size_t) SysexReader::dumpSize))
    {
        // Exactly 420 bytes means a state without the appended record: the sound is sent, but no
        // claim is made.
        applyDump (false, true);
    }

    getFlags().setParametersChanged (true);
}

//==============================================================================
void PluginAudioProcessor::chooseActiveInstance()
{
    // -1 means that no instance holds the claim.
    auto holder = getActiveInstanceId();

    // Gives way only if a different instance really holds the claim. A lone instance ignores a
    // leftover ID and takes over.
    if (getHowMuchInstances() > 1 && holder != -1 && holder != getInstanceId())
    {
        getFlags().setInstanceActive (false);
        return;
    }

    // No other instance talks to the instrument: this one may, even if a saved state had made it inactive.
    setActiveInstanceId (getInstanceId());

    // The saved ports are opened only when setInstanceActive() returns false, and by then the
    // claim is already made.
    if (! getFlags().setInstanceActive (true))
        openSavedPorts();
}

void PluginAudioProcessor::setPluginActive (bool active)
{
    // This method only switches off; becoming active goes through chooseActiveInstance().
    if (active)
        return;

    // Cleared first, so that handleIncomingMidiMessage() drops whatever arrives while the claim is
    // released and the ports close.
    getFlags().setInstanceActive (false);

    releaseActiveInstance();
    closeMidiPorts();
    postToEditor ([] (QuorEditorHandle& open) { open.setUiActive (false); });
}
