/*
 * Loads the effect and the instrument bundle as a host would and runs the same checks on both.
 * Names and texts of the first 72 parameters are compared with a table built from the embedded
 * parameter data. Host writes reach the processor with an audio block, so the write test sets the
 * values, processes one block and then reads the texts back.
 */
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "BinaryData.h"
#include "QuorParametersManager.h"
#include "Vst3Loading.h"

namespace
{
    struct Bundle { const char* path; const char* name; bool isInstrument; };

    // GoogleTest finds this by its name and argument type; without it a failure would show the raw
    // bytes of the struct.
    void PrintTo (const Bundle& b, std::ostream* os)    { *os << b.name; }

    /** The wrapper adds a bypass switch and one parameter per MIDI controller after the instrument's 72. */
    void expectOnlyFrameworkParametersAfterTheTable (const juce::Array<juce::AudioProcessorParameter*>& parameters)
    {
        for (int k = 72; k < parameters.size(); ++k)
        {
            auto name = parameters[k]->getName (100);
            EXPECT_TRUE (name.startsWith ("MIDI CC ") || name == "Bypass") << k << ": " << name;
        }
    }

    class Vst3HostTest : public testing::TestWithParam<Bundle>
    {
    protected:
        std::unique_ptr<juce::AudioPluginInstance> load()
        {
            juce::VST3PluginFormat format;
            return testsupport::loadVst3 (format, GetParam().path);
        }

        /** Hands queued parameter changes to the plug-in, as a host's audio callback would. */
        static void processOneBlock (juce::AudioPluginInstance& instance)
        {
            // At least two channels, more if the plug-in has more outputs; 512 samples match the
            // block size given to prepareToPlay.
            juce::AudioBuffer<float> audio (juce::jmax (2, instance.getTotalNumOutputChannels()), 512);
            juce::MidiBuffer midi;
            instance.processBlock (audio, midi);
        }

        // Constant, so it keeps the initial values and can serve as the reference for both tests.
        const QuorParametersManager table { BinaryData::PARAMETERS_csv, (size_t) BinaryData::PARAMETERS_csvSize };
    };
}

TEST_P (Vst3HostTest, LoadsWithSeventyTwoNamedParameters)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), GetParam().name);
    EXPECT_EQ (instance->getPluginDescription().isInstrument, GetParam().isInstrument);
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_TRUE (instance->producesMidi());

    auto& parameters = instance->getParameters();
    ASSERT_GE (parameters.size(), 72);
    expectOnlyFrameworkParametersAfterTheTable (parameters);

    for (int k = 0; k < 72; ++k)
    {
        EXPECT_EQ (parameters[k]->getName (100), table.getParameterName (k)) << k;
        EXPECT_EQ (parameters[k]->getCurrentValueAsText(), table.getParameterText (k)) << k;
    }
}

TEST_P (Vst3HostTest, EveryHostWriteReachesTheProcessor)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (44100.0, 512);

    auto& parameters = instance->getParameters();
    ASSERT_GE (parameters.size(), 72);

    for (int k = 0; k < 72; ++k)
        parameters[k]->setValue (1.0f);

    processOneBlock (*instance);

    // The plug-in's text follows the value its processor stored, so it shows what arrived.
    QuorParametersManager expected { BinaryData::PARAMETERS_csv, (size_t) BinaryData::PARAMETERS_csvSize };
    for (int k = 0; k < 72; ++k)
    {
        expected.setHostValue (k, 1.0f);
        // Guards the next check: if the initial text equalled the text for 1, a write that got
        // lost would go unnoticed.
        ASSERT_NE (expected.getParameterText (k), table.getParameterText (k)) << "value 1 must be visible for " << k;
        // The text is asked for value 0 but expected for value 1: a text made from the argument
        // instead of the stored value would fail here.
        EXPECT_EQ (parameters[k]->getText (0.0f, 100), expected.getParameterText (k)) << table.getParameterName (k);
    }

    instance->releaseResources();
}

// Test names may hold just letters, digits and underscores, so the plug-in names with their spaces
// and hyphen cannot be used.
INSTANTIATE_TEST_SUITE_P (Bundles, Vst3HostTest,
                          testing::Values (Bundle { TEMBREL_EFFECT_VST3, "Tembrel Editor", false },
                                           Bundle { TEMBREL_INSTRUMENT_VST3, "Tembrel Editor-VI", true }),
                          [] (const auto& info) { return info.param.isInstrument ? std::string ("Instrument") : std::string ("Effect"); });
