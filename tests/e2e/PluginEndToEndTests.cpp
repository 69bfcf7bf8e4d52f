/*
 * Loads the VST3 plug-in through JUCE's host classes and checks it against an instrument driven by
 * text commands. Host values go in with setValue and reach the instrument once process() has run a
 * block; knob turns come back as listener events, which HostSide logs as text. The instrument must
 * be running before the plug-in is loaded, and the state is saved before the first instance is
 * destroyed.
 */
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "EndToEndSupport.h"
#include "Vst3Loading.h"

namespace
{
    /** What the host hears from the plug-in: gestures and values, from whichever thread. */
    struct HostSide final : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override    { add ("set " + juce::String (index) + " " + juce::String (value, 3)); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override       { add ("begin " + juce::String (index)); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override         { add ("end " + juce::String (index)); }

        // Returns a copy taken under the lock, so the test can search it while other threads go on
        // adding.
        juce::StringArray events() const
        {
            const juce::ScopedLock lock (mutex);
            return heard;
        }

    private:
        void add (const juce::String& e)
        {
            const juce::ScopedLock lock (mutex);
            heard.add (e);
        }

        juce::CriticalSection mutex;
        juce::StringArray heard;
    };

    struct PluginEndToEnd : testing::Test
    {
        endtoend::Instrument instrument;

        static std::unique_ptr<juce::AudioPluginInstance> load()
        {
            juce::VST3PluginFormat format;
            auto instance = testsupport::loadVst3 (format, TEMBREL_EFFECT_VST3);

            if (instance != nullptr)
                instance->prepareToPlay (44100.0, 512);

            return instance;
        }

        /** One audio callback: the host's parameter changes reach the plug-in here. */
        static void process (juce::AudioPluginInstance& plugin)
        {
            // At least two channels even when the plug-in reports fewer; 512 samples matches the
            // block size given to prepareToPlay.
            juce::AudioBuffer<float> audio (juce::jmax (2, plugin.getTotalNumOutputChannels()), 512);
            juce::MidiBuffer midi;
            plugin.processBlock (audio, midi);
        }

        /** The 420-byte edit-buffer dumps the instrument received, as hex text. */
        juce::StringArray editBufferDumps() const
        {
            juce::StringArray dumps;
            for (auto& m : instrument.received())
                if (m.startsWith ("F0 04 06 04") && m.length() == 420 * 3 - 1)
                    dumps.add (m);
            return dumps;
        }
    };
}

TEST_F (PluginEndToEnd, HostAndInstrumentStayInStep)
{
    instrument.start();
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    auto& parameters = plugin->getParameters();

    // Host automation reaches the instrument.
    parameters[58]->setValue (1.0f);     // KeyboardTranspose +12
    parameters[0]->setValue (0.5f);      // VolumeEGAttack
    process (*plugin);
    EXPECT_TRUE (instrument.waitToReceive ("B0 77 18"));
    // 0.5 * 16383 is cut to 8191, which is 63 * 128 + 127. The low seven bits, 127 or 7F, travel
    // on controller 3C, and this checks that half of the pair.
    EXPECT_TRUE (instrument.waitToReceive ("B0 3C 7F"));

    // A knob on the instrument reaches the host, inside a gesture.
    HostSide host;
    plugin->addListener (&host);
    instrument.tell ("turn VolumeEGAttack 1");
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return host.events().contains ("end 0"); }, 5000))
        << host.events().joinIntoString (", ");
    auto events = host.events();
    // A missing event gives index -1, which breaks the chain begin < set < end, so absence fails
    // just as wrong order does.
    auto begin = events.indexOf ("begin 0"), set = events.indexOf ("set 0 1.000"), end = events.indexOf ("end 0");
    EXPECT_TRUE (begin >= 0 && begin < set && set < end) << events.joinIntoString (", ");
    EXPECT_EQ (parameters[0]->getValue(), 1.0f);
    plugin->removeListener (&host);

    // The project saves, and a new instance restores it into the instrument's edit buffer.
    juce::MemoryBlock project;
    plugin->getStateInformation (project);
    plugin->releaseResources();
    plugin.reset();

    // Counted before the second instance exists, so the wait below needs a dump newer than those
    // of the first instance.
    auto dumpsBefore = editBufferDumps().size();
    auto restored = load();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (project.getData(), (int) project.getSize());
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return editBufferDumps().size() > dumpsBefore; }));

    auto dump = juce::StringArray::fromTokens (editBufferDumps().strings.getLast(), " ", {});
    // Joins the three bytes of word i, which start at token 23 + 3 * i, counted from 0: word 97 is
    // tokens 314 to 316, word 18 is tokens 77 to 79.
    auto word = [&dump] (int i) { return dump.joinIntoString (" ", 23 + 3 * i, 3); };
    EXPECT_EQ (word (97), "40 00 18") << "KeyboardTranspose +12";
    EXPECT_EQ (word (18), "43 3F 3F") << "VolumeEGAttack at its top, as the instrument set it";
    EXPECT_EQ (restored->getParameters()[58]->getValue(), 1.0f);

    restored->releaseResources();
}
