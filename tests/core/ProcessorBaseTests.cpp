/*
 * Runs the product processor without real MIDI ports, host or dialogs and checks its settings
 * files, instance count, answers to the host, MIDI echo, and hand-over of work to the message
 * thread. testSetup supplies fakes for the surroundings, and RecordingProcessor stores outgoing
 * and incoming messages in vectors for the tests to inspect. Settings live in a real folder under
 * the user's application data, so tests that share it see each other's files and some need it to
 * start without them. Work posted to the message thread runs only when a test pumps the message
 * loop.
 */
#include <gtest/gtest.h>
#include <thread>

#include "FakeDialogs.h"
#include "FakeHostInfo.h"
#include "FakeMidiPortSystem.h"
#include "PluginProcessor.h"
#include "PresetCategoryFile.h"
#include "HostileFiles.h"
#include "TestSupport.h"

namespace
{
    /** The product processor with its outgoing and incoming MIDI recorded. */
    struct RecordingProcessor final : PluginAudioProcessor
    {
        using PluginAudioProcessor::PluginAudioProcessor;

        // The message is stored and not passed on to the base class, so nothing leaves through a
        // port.
        void sendMidiMessage (const juce::MidiMessage& m) override        { sent.push_back (m); }
        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& m) override
        {
            EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
            received.push_back (m);
        }

        std::vector<juce::MidiMessage> sent, received;
    };

    // Each call makes new fakes, so two processors in one test share neither host, ports nor
    // dialogs.
    QuorProcessorSetup testSetup (juce::String name = "Tembrel Editor", bool standalone = false)
    {
        QuorProcessorSetup setup;
        setup.buildName = name;
        setup.isStandalone = standalone;
        setup.host = std::make_shared<FakeHostInfo>();
        setup.midiPorts = std::make_shared<FakeMidiPortSystem>();
        setup.dialogs = std::make_shared<FakeDialogs>();
        return setup;
    }

    juce::File appFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Quor Inc./Tembrel");
    }

    // The result is null when the file is missing or does not parse, so callers check it before
    // use.
    std::unique_ptr<juce::XmlElement> savedSettings (const juce::String& fileName = "Tembrel Editor.prefs")
    {
        return juce::parseXML (appFolder().getChildFile (fileName));
    }

    // The samples of the new audio buffer are not initialised. That is fine here because the
    // callers look only at the MIDI.
    void runBlock (QuorPluginAudioProcessor& p, juce::MidiBuffer& midi)
    {
        juce::AudioBuffer<float> audio (2, 64);
        p.processBlock (audio, midi);
    }
}

TEST (ProcessorBase, FirstStartCreatesFoldersAndTheElevenDefaults)
{
    // The test needs a home where the application folder does not exist yet; one left by an
    // earlier run stops it here.
    ASSERT_FALSE (appFolder().exists());
    {
        RecordingProcessor p (testSetup());
        EXPECT_EQ (p.getProductName(), "Tembrel");
        EXPECT_EQ (p.getFolders().getAppFolder(), appFolder());
        // This spells out the Linux location, where JUCE's application data folder is .config in
        // the user's home.
        EXPECT_EQ (appFolder().getFullPathName(),
                   juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName() + "/.config/Quor Inc./Tembrel");
    }

    EXPECT_TRUE (appFolder().getChildFile ("Hardware bank").isDirectory());
    EXPECT_TRUE (appFolder().getChildFile ("Presets Library/User").isDirectory());

    auto xml = savedSettings();
    ASSERT_NE (xml, nullptr);
    std::map<juce::String, juce::String> values;
    for (auto* v : xml->getChildIterator())
        values[v->getStringAttribute ("name")] = v->getStringAttribute ("val");

    const auto app = appFolder().getFullPathName();
    const std::map<juce::String, juce::String> expected {
        { "KnobBehavior", "Vertical" },
        { "MIDI_CH_IN", "" },
        { "midi_channel_in", "" },
        { "TooltipsActive", "1" },
        { "MidiPortWarnings", "1" },
        { "PresetSelectorFolder", app + "/Hardware bank" },
        { "CurrentWorkingDirectory", app },
        { "CurrentWorkingDirectoryBank", app },
        { "LibrarianBrowserFolder", app + "/Presets Library/Factory Presets" },
        { "AutoSend", "1" },
        { "pluginMIDIPort", "pipeConnection" },
        // and the product's own
        { "PreferencesShouldFade", "1" },
        { "SearchSubfolders", "1" },
        { "expandView", "1" },
        { "HardwareIsConnected", "0" },
        { "FirmwareVersion", "Hardware Disconnected" },
    };
    // Whole maps are compared, so an extra setting fails just as a missing or different one does.
    // A new default has to be added to the list above.
    EXPECT_EQ (values, expected);
}

TEST (ProcessorBase, ExistingSettingsAreKept)
{
    {
        RecordingProcessor p (testSetup());
        p.getSettings().setValue ("KnobBehavior", "Rotary");
        p.getSettings().removeValue ("AutoSend");
    }
    RecordingProcessor p (testSetup());
    EXPECT_EQ (p.getSettings().getValue ("KnobBehavior"), "Rotary");
    // A missing key gets its default again at the next start, while the changed "Rotary" beside it
    // stays.
    EXPECT_EQ (p.getSettings().getValue ("AutoSend"), "1");
    EXPECT_EQ (p.getFolders().getPresetSelectorFolder(), appFolder().getChildFile ("Hardware bank"));
}

TEST (ProcessorBase, AnUnreadableSettingsFileIsKeptAsideAndTheDefaultsAreUsed)
{
    struct LogLines final : juce::Logger
    {
        LogLines()              { juce::Logger::setCurrentLogger (this); }
        // The logger has to be unset before it is destroyed, because JUCE keeps only a plain
        // pointer to the current one.
        ~LogLines() override    { juce::Logger::setCurrentLogger (nullptr); }
        void logMessage (const juce::String& line) override    { lines.add (line); }
        juce::StringArray lines;
    };

    const auto deep = juce::String::repeatedString ("<VALUE>", 30000) + juce::String::repeatedString ("</VALUE>", 30000);
    // In turn: 30000 nested elements, a value of 4 << 20 = 4194304 characters, a root element that
    // is not closed, and a wrong root element. The third does contain "Rotary", yet "Vertical" is
    // expected, so nothing may be salvaged from a file that fails to parse.
    const juce::String unreadable[] = {
        "<PROPERTIES>" + deep + "</PROPERTIES>",
        "<PROPERTIES><VALUE name=\"KnobBehavior\" val=\"" + juce::String::repeatedString ("x", 4 << 20) + "\"/></PROPERTIES>",
        "<PROPERTIES><VALUE name=\"KnobBehavior\" val=\"Rotary\"/>",
        "<SETTINGS/>",
    };

    auto file = appFolder().getChildFile ("Tembrel Editor.prefs");
    ASSERT_TRUE (appFolder().createDirectory());

    for (const auto& text : unreadable)
    {
        ASSERT_TRUE (file.replaceWithText (text));
        // A new logger for each text keeps the count of one line per start exact. It is installed
        // before the processor, whose construction is what logs.
        LogLines log;
        {
            RecordingProcessor p (testSetup());
            EXPECT_EQ (p.getSettings().getValue ("KnobBehavior"), "Vertical");
        }

        EXPECT_EQ (log.lines.size(), 1);
        EXPECT_TRUE (log.lines[0].startsWith (file.getFullPathName() + " cannot be read (")) << log.lines[0];
        auto saved = savedSettings();
        ASSERT_NE (saved, nullptr) << "the defaults are written in its place";
        EXPECT_EQ (saved->getChildByAttribute ("name", "KnobBehavior")->getStringAttribute ("val"), "Vertical");
    }

    // All four texts were put under the same file name, so the kept copies need distinct names; a
    // later one must not replace an earlier one.
    auto kept = appFolder().findChildFiles (juce::File::findFiles, false, "Tembrel Editor.prefs*.unreadable");
    EXPECT_EQ (kept.size(), (int) std::size (unreadable)) << "every unreadable file is kept";

    LogLines log;
    RecordingProcessor p (testSetup());
    EXPECT_TRUE (log.lines.isEmpty()) << "its own file reads at the next start";
}

TEST (ProcessorBase, ASpecialFileInPlaceOfTheSettingsOrCategoryFileNeitherBlocksNorIsRead)
{
    auto settingsFile = appFolder().getChildFile ("Tembrel Editor.prefs");
    auto categoryFile = appFolder().getChildFile ("PresetCategories.xml");

    for (const auto& c : hostilefiles::allKinds)
    {
        for (const auto& file : { settingsFile, categoryFile })
        {
            hostilefiles::make (file, c.kind);
            // The guard has to exist before the processor is built, since the start itself is what
            // could block.
            hostilefiles::HangGuard guard ("a start beside a special file");

            RecordingProcessor p (testSetup());
            EXPECT_EQ (p.getSettings().getValue ("KnobBehavior"), "Vertical") << c.name;
            // The special file is never taken for categories; beside it the defaults are written as usual.
            EXPECT_EQ (PresetCategoryFile (p.getPresetCategoriesFile()).size(), file == categoryFile ? 0 : 32) << c.name;
        }

        // The recursive form removes whatever is left under these names, including a folder with
        // content, before the next kind is made.
        settingsFile.deleteRecursively();
        categoryFile.deleteRecursively();
    }
}

TEST (ProcessorBase, TheStandaloneKeepsItsOwnSettingsAndIsNotCounted)
{
    // The count belongs to the whole process, so the tests compare with its value at the start and
    // not with a fixed number.
    auto before = QuorPluginAudioProcessor::getHowMuchInstances();
    RecordingProcessor p (testSetup ("Tembrel Editor Standalone", true));
    EXPECT_EQ (p.getName(), "Tembrel Editor Standalone");
    EXPECT_EQ (p.getProductName(), "Tembrel");
    EXPECT_EQ (QuorPluginAudioProcessor::getHowMuchInstances(), before);
    // The settings file is named after the build name, which keeps the standalone's settings apart
    // from the plug-in's, although both report the product name "Tembrel".
    EXPECT_NE (savedSettings ("Tembrel Editor Standalone.prefs"), nullptr);
    EXPECT_FALSE (appFolder().getChildFile ("Tembrel Editor.prefs").exists());
}

TEST (ProcessorBase, InstancesAreNumberedAndCounted)
{
    auto before = QuorPluginAudioProcessor::getHowMuchInstances();
    auto first = std::make_unique<RecordingProcessor> (testSetup());
    auto second = std::make_unique<RecordingProcessor> (testSetup ("Tembrel Editor-VI"));
    EXPECT_EQ (second->getInstanceId(), first->getInstanceId() + 1);
    EXPECT_EQ (QuorPluginAudioProcessor::getHowMuchInstances(), before + 2);
    EXPECT_EQ (second->getName(), "Tembrel Editor-VI");
    // The "-VI" build keeps its full name but shares the product name, and it counts as an
    // instance like the other build.
    EXPECT_EQ (second->getProductName(), "Tembrel");
    first.reset();
    EXPECT_EQ (QuorPluginAudioProcessor::getHowMuchInstances(), before + 1);
}

TEST (ProcessorBase, FixedAnswersToTheHost)
{
    RecordingProcessor p (testSetup());
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getNumPrograms(), 1);
    // Channel names count from 1 while the index counts from 0.
    EXPECT_EQ (p.getInputChannelName (0), "1");
    EXPECT_EQ (p.getOutputChannelName (1), "2");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_TRUE (p.producesMidi());
    // JUCE marks the index-based parameter calls as deprecated. The warning is silenced just for
    // these lines.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    EXPECT_EQ (p.getNumParameters(), 72);
    EXPECT_EQ (p.getParameterName (55), "FilterPoles");
    p.setParameter (55, 1.0f);
    EXPECT_EQ (p.getParameter (55), 1.0f);
    EXPECT_EQ (p.getParameterText (55), "4-pole");
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

TEST (ProcessorBase, EchoesHostMidiOnTheInstrumentChannel)
{
    // The setting counts channels from 0: "3" means channel 4. Values outside the range are
    // clamped for the echo, so "20" goes out on 16 and "-2" on 1, but their program changes are
    // not handled. An empty setting acts as 0 and "15.5" as 15. Adding one to 2147483647 would
    // overflow an int, and 1e300 does not fit in one at all.
    struct Case { const char* channelSetting; int expectedChannel; bool programChangeHandled; };
    const Case cases[] = { { "3", 4, true }, { "20", 16, false }, { "", 1, true }, { "-2", 1, false },
                           { "2147483647", 16, false }, { "1e300", 16, false }, { "-1e300", 1, false }, { "15.5", 16, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.channelSetting);
        RecordingProcessor p (testSetup());
        p.getSettings().setValue ("EchoMIDIFromHost", true);
        p.getSettings().setValue ("MIDI_CH_IN", c.channelSetting);
        // The settings are changed after construction, so the message loop runs for a moment
        // before the block to let the processor take them up.
        testsupport::runMessageLoopFor (50);

        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        midi.addEvent (juce::MidiMessage::programChange (1, 5), 10);
        // JUCE adds the start and end bytes itself, so only the two data bytes are given. A sysex
        // message has no channel, which is why only its type is checked later.
        midi.addEvent (juce::MidiMessage::createSysExMessage ("\x04\x06", 2), 20);
        auto original = midi;
        runBlock (p, midi);

        ASSERT_EQ (p.sent.size(), 3u);
        EXPECT_EQ (p.sent[0].getChannel(), c.expectedChannel);
        EXPECT_TRUE (p.sent[1].isProgramChange());
        EXPECT_EQ (p.sent[1].getChannel(), c.expectedChannel);
        EXPECT_TRUE (p.sent[2].isSysEx());
        EXPECT_EQ (midi.getNumEvents(), original.getNumEvents());
        EXPECT_EQ ((*midi.begin()).getMessage().getChannel(), 1) << "the host's buffer goes back unchanged";

        EXPECT_TRUE (p.received.empty()) << "program changes are handled on the message thread, not the audio thread";
        testsupport::runMessageLoopFor (60);
        // The count also shows that the note and the sysex are not handed on: at most the program
        // change arrives.
        EXPECT_EQ (p.received.size(), c.programChangeHandled ? 1u : 0u);
    }
}

TEST (ProcessorBase, NoEchoWhenOffOrInTheStandalone)
{
    for (bool standalone : { false, true })
    {
        RecordingProcessor p (testSetup (standalone ? "Tembrel Editor Standalone" : "Tembrel Editor", standalone));
        // The plug-in runs with the echo off and the standalone with it on, so the second pass
        // shows that the standalone stays silent even when the setting asks for an echo.
        p.getSettings().setValue ("EchoMIDIFromHost", standalone);
        testsupport::runMessageLoopFor (50);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        runBlock (p, midi);
        EXPECT_TRUE (p.sent.empty());
    }
}

TEST (ProcessorBase, SurplusOutputChannelsAreCleared)
{
    RecordingProcessor p (testSetup());
    // With one input and two outputs, channel 0 carries input and must pass through, while channel
    // 1 has no input behind it. Left alone, it would play whatever the buffer held, here 0.5.
    p.setPlayConfigDetails (1, 2, 44100.0, 16);
    juce::AudioBuffer<float> audio (2, 16);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (audio.getWritePointer (ch), 0.5f, 16);
    juce::MidiBuffer midi;
    p.processBlock (audio, midi);
    EXPECT_EQ (audio.getSample (0, 3), 0.5f);
    EXPECT_EQ (audio.getSample (1, 3), 0.0f);
}

TEST (ProcessorBase, PostsReachOnlyTheEditorAttachedWhenTheyRunOnTheMessageThread)
{
    struct Editor final : QuorEditorHandle
    {
        void setUiActive (bool) override {}
        juce::Component& getEditorComponent() override    { return component; }
        void globalSettingsArrived() override {}

        juce::Component component;
        int reached = 0;
    };

    RecordingProcessor p (testSetup());
    Editor first, second;
    const auto postFromAnotherThread = [&p]
    {
        std::thread poster ([&p]
        {
            p.postToEditor ([] (QuorEditorHandle& e)
            {
                EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
                // The cast to a reference throws if the post receives something other than the
                // test's editor.
                ++dynamic_cast<Editor&> (e).reached;
            });
        });
        // Joining makes sure the post is already queued when the helper returns, so the steps that
        // follow have a fixed order.
        poster.join();
    };
    const auto drainMessages = []
    {
        bool drained = false;
        // The marker is queued after the posts made so far and relies on messages running in the
        // order they were queued. Once it has run, a post that reached no editor is known to have
        // been dropped and not merely delayed.
        juce::MessageManager::callAsync ([&drained] { drained = true; });
        return testsupport::runMessageLoopUntil ([&drained] { return drained; });
    };

    EXPECT_FALSE (p.isEditorOpen());
    p.attachEditor (first);
    postFromAnotherThread();
    ASSERT_TRUE (drainMessages());
    EXPECT_EQ (first.reached, 1);

    // A host may open the next editor before it closes the last: the late detach leaves the new one.
    p.attachEditor (second);
    p.detachEditor (first);
    EXPECT_TRUE (p.isEditorOpen());
    EXPECT_EQ (p.getEditor(), &second);

    // Posted while open, run after the close: it reaches no one.
    postFromAnotherThread();
    p.detachEditor (second);
    ASSERT_TRUE (drainMessages());
    EXPECT_FALSE (p.isEditorOpen());
    EXPECT_EQ (p.getEditor(), nullptr);
    // The total is still the 1 from the first post, so neither editor got the second.
    EXPECT_EQ (first.reached + second.reached, 1);
}
