/*
 * Starts whole processors through the shared fixture and checks what a start, a timer tick and a
 * destruction leave in the application folder, the settings and the list of sent MIDI messages.
 * Most cases prepare the folder, the port lists or the host path first, because the constructor
 * already acts on them. A second start in the same test then shows what was kept on disk. The
 * device watch is driven by calling its timer callback directly, so no test waits for the real
 * interval.
 */
#include "BankDump.h"
#include "FactoryData.h"
#include "HostileFiles.h"
#include "ProcessorFixture.h"

#include <unistd.h>

namespace
{
    using ProductProcessor = ProcessorFixture;

    // Lists plain files of the top level, so subfolders do not count. The order of a directory
    // listing is not guaranteed; the sort makes "1-1.syx" the first entry and lets files[0] and
    // files[1] be picked by position.
    juce::Array<juce::File> factoryFiles()
    {
        auto folder = ProcessorFixture::appFolder().getChildFile ("Presets Library/Factory Presets");
        auto files = folder.findChildFiles (juce::File::findFiles, false, "*");
        files.sort();
        return files;
    }
}

TEST_F (ProductProcessor, FirstStartInstallsCategoriesAndFactoryPresetsOnce)
{
    // The returned processor is not kept, so it is destroyed at the end of this statement and the
    // later make() is a second start on the same folder.
    make();
    auto categories = appFolder().getChildFile ("PresetCategories.xml");
    ASSERT_TRUE (categories.existsAsFile());
    EXPECT_EQ (categories.getSize(), 791);

    auto files = factoryFiles();
    ASSERT_EQ (files.size(), 16);
    EXPECT_EQ (files.getFirst().getFileName(), "1-1.syx");
    EXPECT_EQ (files.getLast().getFileName(), "4-4.syx");
    for (const auto& f : files)
        EXPECT_EQ (f.getSize(), 420) << f.getFileName();

    // What the user changed stays as it is.
    ASSERT_TRUE (categories.replaceWithText ("mine"));
    ASSERT_TRUE (files[0].replaceWithText ("mine"));
    // One file goes while fifteen stay, which separates "refill when no files are left" from
    // "replace whatever is missing".
    files[1].deleteFile();
    make();
    EXPECT_EQ (categories.loadFileAsString(), "mine");
    EXPECT_EQ (files[0].loadFileAsString(), "mine");
    EXPECT_FALSE (files[1].exists()) << "a folder that still holds files is not refilled";
}

TEST_F (ProductProcessor, AFactoryFolderWithOnlySubfoldersIsRefilled)
{
    auto folder = appFolder().getChildFile ("Presets Library/Factory Presets");
    // createDirectory also makes the parent folders, so the factory folder exists before the first
    // start. What triggers the refill is the lack of files, not the lack of the folder or of
    // entries in it.
    ASSERT_TRUE (folder.getChildFile ("Mine").createDirectory());
    make();
    EXPECT_EQ (factoryFiles().size(), 16);
    EXPECT_TRUE (folder.getChildFile ("Mine").isDirectory());
}

// JUCE's own directory scanner overruns the heap on these names: a start must list on raw bytes.
TEST_F (ProductProcessor, AFactoryFolderHoldingOnlyNamesThatAreNotTextIsRefilledAndKeepsThem)
{
    auto folder = appFolder().getChildFile ("Presets Library/Factory Presets");
    hostilefiles::NonTextEntries raw;
    const auto made = raw.make (folder, ".syx");
    raw.make (appFolder().getChildFile ("Hardware bank"), ".syx");   // where a start cleans up after the bank writer

    make();

    // Each slot is looked up by its name. Listing the folder with factoryFiles() would send the
    // raw names through the scanner that cannot take them.
    for (int slot = 0; slot < BankDump::numSlots; ++slot)
        EXPECT_EQ (folder.getChildFile (BankDump::slotFileName (slot)).getSize(), 420) << slot;

    // The paths go to std::filesystem as they are, since a name that is not text would not survive
    // a juce::String.
    for (auto& path : made)
        EXPECT_TRUE (std::filesystem::exists (path)) << path;
}

TEST_F (ProductProcessor, ProductSettings)
{
    {
        auto p = make();
        p->getSettings().setValue ("expandView", false);
        p->getSettings().setValue ("HardwareIsConnected", true);
        p->getSettings().setValue ("FirmwareVersion", "1.2.3");
    }
    // The first processor went with its scope, so this one reads the settings it left. A user
    // choice such as expandView survives, an unset key gives its default, and the two values about
    // the connected hardware are reset, because they described the last session.
    auto p = make();
    EXPECT_FALSE (p->getSettings().getBoolValue ("expandView"));
    EXPECT_TRUE (p->getSettings().getBoolValue ("SearchSubfolders"));
    EXPECT_FALSE (p->getSettings().getBoolValue ("HardwareIsConnected"));
    EXPECT_EQ (p->getSettings().getValue ("FirmwareVersion"), "Hardware Disconnected");
    EXPECT_EQ (p->getFlags().getInstrumentProgram(), -1);
    EXPECT_TRUE (p->isTimerRunning (PluginAudioProcessor::deviceWatchTimer));
    EXPECT_EQ (p->getTimerInterval (PluginAudioProcessor::deviceWatchTimer), 5000);
}

TEST_F (ProductProcessor, DestructionCancelsTransfersWhileThePortIsOpen)
{
    auto p = make();
    // Drops what the start sent, so that the one expected message can only come from the
    // destructor.
    ports->clearSent();
    p.reset();
    EXPECT_EQ (sentHex(), std::vector<juce::String> { "F0040628F7" });
}

TEST_F (ProductProcessor, TheStandaloneAsksForThePanelSoundAtStart)
{
    auto p = make ("Tembrel Editor Standalone", true);
    EXPECT_EQ (sentHex(), std::vector<juce::String> { "F0040606000000000000000000000000F7" });
}

TEST_F (ProductProcessor, TheDeviceWatchActsOnlyWhenBothCountsChange)
{
    ports->inputs = {};
    ports->outputs = {};
    auto p = make();
    ASSERT_FALSE (p->getMidiPorts().hasOwnInput());

    ports->inputs = { "Quor Tembrel" };
    p->timerCallback (PluginAudioProcessor::deviceWatchTimer);
    EXPECT_FALSE (p->getMidiPorts().hasOwnInput()) << "an input alone changes nothing";

    ports->outputs = { "Quor Tembrel" };
    ports->clearSent();
    // Inputs were already at one on the previous tick, yet this tick acts. The watch therefore
    // compares with the counts of its last action: a tick that changes nothing must not store the
    // new input count, or a device whose output appears later would never be opened.
    p->timerCallback (PluginAudioProcessor::deviceWatchTimer);
    EXPECT_TRUE (p->getMidiPorts().hasOwnInput());
    EXPECT_TRUE (p->getMidiPorts().hasOwnOutput());
    EXPECT_EQ (sentHex(), std::vector<juce::String> { "F0040606000000000000000000000000F7" });

    // The instrument goes away and comes back under its saved names.
    ports->inputs = {};
    ports->outputs = {};
    p->timerCallback (PluginAudioProcessor::deviceWatchTimer);
    EXPECT_FALSE (p->getMidiPorts().hasOwnOutput());
    // The saved name now sits second among the inputs and first among the outputs, so reopening by
    // position would pick "Other" for the input.
    ports->inputs = { "Other", "Quor Tembrel" };
    ports->outputs = { "Quor Tembrel", "Other" };
    p->timerCallback (PluginAudioProcessor::deviceWatchTimer);
    EXPECT_EQ (p->getMidiPorts().getOpenName (QuorMidiConnection::Direction::input), "Quor Tembrel");
    EXPECT_TRUE (p->getMidiPorts().hasOwnOutput());
}

TEST_F (ProductProcessor, TheDeviceWatchReopensOnlyTheSavedInput)
{
    ports->inputs = { "Keys", "Quor Tembrel" };
    ports->outputs = {};
    auto p = make();
    ASSERT_TRUE (p->openMidiIn ("Keys"));
    // Opening "Keys" saved an input name; with no output name saved either, the watch has nothing
    // to reopen on the output side.
    p->getSettings().removeValue ("DefaultMidiOutput");

    // The doubled name is there for its count: inputs go from 2 to 3 and outputs from 0 to 1, so
    // both change and the watch does act.
    ports->inputs = { "Keys", "Quor Tembrel", "Quor Tembrel" };
    ports->outputs = { "Quor Tembrel" };
    ports->clearSent();
    p->timerCallback (PluginAudioProcessor::deviceWatchTimer);
    EXPECT_EQ (p->getMidiPorts().getOpenName (QuorMidiConnection::Direction::input), "Keys");
    EXPECT_FALSE (p->getMidiPorts().hasOwnOutput()) << "no search by product name while an input is saved";
    EXPECT_TRUE (ports->allSent().empty());
}

TEST_F (ProductProcessor, TheDeviceWatchSleepsInAScanner)
{
    // Set before make(), since the start must not open a port in a scanner either.
    host->path = "/x/vst2xscanner";
    auto p = make();
    p->timerCallback (PluginAudioProcessor::deviceWatchTimer);
    EXPECT_FALSE (p->getMidiPorts().hasOwnInput());
}

TEST_F (ProductProcessor, PlugInsInstallThePortHandlerProgram)
{
    // The literal is split because "\x7fE" would be read as one longer hex escape. sizeof counts
    // the closing zero byte, so it is part of the program and of the comparison.
    const char program[] = "\x7f" "ELF program bytes";
    auto s = setup();
    s.portHandlerProgram = program;
    s.portHandlerProgramSize = sizeof (program);

    auto installed = appFolder().getChildFile ("Tembrel MidiPortHandler(x64).exe");
    auto olderName = appFolder().getChildFile ("Tembrel MidiPortHandler.exe");
    ASSERT_TRUE (olderName.create());

    auto expectInstalled = [&]
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE (installed.loadFileAsData (bytes));
        EXPECT_EQ (bytes, juce::MemoryBlock (program, sizeof (program)));
        EXPECT_EQ (::access (installed.getFullPathName().toRawUTF8(), X_OK), 0);
    };

    PluginAudioProcessor first (s);
    expectInstalled();
    EXPECT_FALSE (olderName.exists());

    ASSERT_TRUE (installed.replaceWithText ("an older build"));
    PluginAudioProcessor second (s);
    expectInstalled();

    installed.deleteFile();
    PluginAudioProcessor standalone (setup ("Tembrel Editor Standalone", true));
    EXPECT_FALSE (installed.exists()) << "the standalone installs nothing";
}
