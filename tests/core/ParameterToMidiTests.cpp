/*
 * Drives the processor through setParameter and compares the controller messages that leave with
 * ones worked out independently from a route table. The fixture's set() empties the record of sent
 * messages, changes one parameter and returns what that change sent. Each test keeps one
 * processor, so values carry over from call to call, and a call that repeats the stored value
 * sends nothing; the order of values inside a test therefore matters. Later tests cover the preset
 * words, the channel, bad input, and sending from several threads.
 */
#include "ProcessorFixture.h"

#include <cmath>
#include <thread>

namespace
{
    // The kind decides how many messages one change makes: four for nrpn, two for pair, one for
    // the rest.
    enum class Kind { nrpn, pair, onOff, stepped, sevenBit };

    /** How each of the 72 parameters reaches the instrument, written out from the protocol. */
    struct Route { int id; Kind kind; int a, b, c; };   // nrpn: number; pair: msb, lsb; stepped: cc, step, offset; others: cc

    // Each ID from 0 to 71 appears once, grouped by kind rather than in order. In every pair the
    // lsb controller is the msb controller plus 32, as the MIDI standard lays them out.
    const Route routes[] = {
        { 43, Kind::nrpn, 7, 0, 0 },
        { 0, Kind::pair, 28, 60, 0 }, { 1, Kind::pair, 29, 61, 0 }, { 2, Kind::pair, 30, 62, 0 }, { 3, Kind::pair, 31, 63, 0 },
        { 4, Kind::pair, 23, 55, 0 }, { 5, Kind::pair, 24, 56, 0 }, { 6, Kind::pair, 25, 57, 0 }, { 7, Kind::pair, 26, 58, 0 },
        { 8, Kind::pair, 15, 47, 0 }, { 9, Kind::pair, 16, 48, 0 }, { 10, Kind::pair, 8, 40, 0 }, { 11, Kind::pair, 17, 49, 0 },
        { 12, Kind::pair, 9, 41, 0 }, { 13, Kind::pair, 14, 46, 0 }, { 14, Kind::pair, 12, 44, 0 }, { 15, Kind::pair, 13, 45, 0 },
        { 18, Kind::pair, 19, 51, 0 }, { 19, Kind::pair, 21, 53, 0 }, { 20, Kind::pair, 27, 59, 0 }, { 21, Kind::pair, 22, 54, 0 },
        { 22, Kind::pair, 18, 50, 0 }, { 28, Kind::pair, 3, 35, 0 }, { 31, Kind::pair, 2, 34, 0 }, { 32, Kind::pair, 4, 36, 0 },
        { 33, Kind::pair, 20, 52, 0 }, { 38, Kind::pair, 5, 37, 0 }, { 51, Kind::pair, 1, 33, 0 },
        { 16, Kind::onOff, 77, 0, 0 }, { 17, Kind::onOff, 81, 0, 0 }, { 26, Kind::onOff, 88, 0, 0 }, { 29, Kind::onOff, 102, 0, 0 },
        { 30, Kind::onOff, 93, 0, 0 }, { 36, Kind::onOff, 65, 0, 0 }, { 37, Kind::onOff, 94, 0, 0 }, { 41, Kind::onOff, 83, 0, 0 },
        { 42, Kind::onOff, 82, 0, 0 }, { 50, Kind::onOff, 70, 0, 0 }, { 57, Kind::onOff, 68, 0, 0 }, { 59, Kind::onOff, 73, 0, 0 },
        { 60, Kind::onOff, 112, 0, 0 }, { 64, Kind::onOff, 113, 0, 0 }, { 68, Kind::onOff, 114, 0, 0 }, { 69, Kind::onOff, 115, 0, 0 },
        { 70, Kind::onOff, 117, 0, 0 }, { 71, Kind::onOff, 118, 0, 0 },
        { 25, Kind::stepped, 111, 32, 0 }, { 27, Kind::stepped, 71, 16, 0 }, { 34, Kind::stepped, 107, 1, 0 }, { 35, Kind::stepped, 108, 1, 0 },
        { 39, Kind::stepped, 85, 43, 0 }, { 44, Kind::stepped, 89, 16, 0 }, { 52, Kind::stepped, 72, 43, 0 }, { 53, Kind::stepped, 74, 16, 16 },
        { 54, Kind::stepped, 75, 16, 16 }, { 55, Kind::stepped, 109, 32, 0 }, { 56, Kind::stepped, 76, 43, 0 }, { 58, Kind::stepped, 119, 1, 0 },
        { 63, Kind::stepped, 90, 32, 0 }, { 67, Kind::stepped, 91, 32, 0 },
        { 23, Kind::sevenBit, 110, 0, 0 }, { 24, Kind::sevenBit, 92, 0, 0 }, { 40, Kind::sevenBit, 78, 0, 0 }, { 45, Kind::sevenBit, 116, 0, 0 },
        { 46, Kind::sevenBit, 104, 0, 0 }, { 47, Kind::sevenBit, 106, 0, 0 }, { 48, Kind::sevenBit, 103, 0, 0 }, { 49, Kind::sevenBit, 105, 0, 0 },
        { 61, Kind::sevenBit, 86, 0, 0 }, { 62, Kind::sevenBit, 79, 0, 0 }, { 65, Kind::sevenBit, 87, 0, 0 }, { 66, Kind::sevenBit, 80, 0, 0 },
    };

    using CC = std::tuple<int, int, int>;

    /** The controller messages the instrument expects for host value v on channel 1. */
    std::vector<CC> expectedMessages (const Route& r, float v, float realMax)
    {
        // The 14-bit word is cut, not rounded: 0.5 gives 8191.5, so 8191, which splits into 63
        // (8191 / 128) and 127 (8191 % 128).
        auto w = (int) (v * 16383.0);
        switch (r.kind)
        {
            // Controllers 99 and 98 select the parameter number before 6 and 38 carry the data, so
            // the order is part of the expectation. Number 7 splits into 0 and 7.
            case Kind::nrpn:     return { { 1, 99, r.a / 128 }, { 1, 98, r.a % 128 }, { 1, 6, w / 128 }, { 1, 38, w % 128 } };
            case Kind::pair:     return { { 1, r.a, w / 128 }, { 1, r.b, w % 128 } };
            // The threshold itself counts as on, and on is sent as 64, not 127.
            case Kind::onOff:    return { { 1, r.a, v >= 0.5f ? 64 : 0 } };
            // The host value is scaled to real units first, then to steps, and the sum is cut at
            // the end. GlideType at 0.4 gives 0.8 of 2, times 43 is 34.4, so 34 is sent.
            case Kind::stepped:  return { { 1, r.a, (int) ((float) r.c + (float) r.b * (v * realMax)) } };
            case Kind::sevenBit: return { { 1, r.a, (int) (v * 127.0) } };
        }
        // Reached only by a value outside the enum, as each enumerator returns above.
        return {};
    }

    struct ParameterToMidi : ProcessorFixture
    {
        std::unique_ptr<PluginAudioProcessor> p = make();

        // Returns the controllers of this one change. An empty result means the call sent none,
        // which tests use to recognise a value that was ignored or already stored.
        std::vector<CC> set (int index, float value)
        {
            ports->clearSent();
            JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
            p->setParameter (index, value);
            JUCE_END_IGNORE_WARNINGS_GCC_LIKE
            return sentControllers();
        }
    };
}

TEST_F (ParameterToMidi, EveryParameterAndValueClassSendsItsBytes)
{
    // Without this, a route missing from the table would go untested in silence.
    ASSERT_EQ (std::size (routes), 72u);

    for (const auto& r : routes)
    {
        // Each value differs from the one before, and the first differs from the starting 0,
        // because a repeat would send nothing. On an on/off row 0.49 and 0.0 both give controller
        // value 0, yet both must send: there the host value decides, not the byte.
        for (float v : { 1.0f, 0.25f, 0.5f, 0.49f, 0.0f })
        {
            // The maximum comes from the processor's own table, so a stepped row follows the real
            // range, such as 24 for KeyboardTranspose.
            EXPECT_EQ (set (r.id, v), expectedMessages (r, v, p->getParameterTable().getMax (r.id))) << p->getParameterTable().getParameterName (r.id) << " at " << v;
        }
    }
}

TEST_F (ParameterToMidi, ExamplesFromTheProtocol)
{
    // Worked values in sending order. The 0.0 case of VCO1Octave stands last because the parameter
    // starts at 0, where a first 0.0 would send nothing. Its values 16, 32, 48 and 64 are offset
    // 16 plus 16 for each step.
    const std::vector<std::pair<std::pair<const char*, float>, std::vector<CC>>> cases {
        { { "VolumeEGAttack", 1.0f }, { { 1, 28, 127 }, { 1, 60, 127 } } },
        { { "VolumeEGAttack", 0.5f }, { { 1, 28, 63 }, { 1, 60, 127 } } },
        { { "OutputLevel", 1.0f }, { { 1, 99, 0 }, { 1, 98, 7 }, { 1, 6, 127 }, { 1, 38, 127 } } },
        { { "VCO2HardSync", 0.5f }, { { 1, 77, 64 } } },
        { { "VCO2HardSync", 0.49f }, { { 1, 77, 0 } } },
        { { "VCO1Octave", 1.0f / 3.0f }, { { 1, 74, 32 } } },
        { { "VCO1Octave", 2.0f / 3.0f }, { { 1, 74, 48 } } },
        { { "VCO1Octave", 1.0f }, { { 1, 74, 64 } } },
        { { "VCO1Octave", 0.0f }, { { 1, 74, 16 } } },
        { { "KeyboardTranspose", 0.5f }, { { 1, 119, 12 } } },
        { { "GlideType", 0.4f }, { { 1, 85, 34 } } },
        { { "FilterEGVelocityToAmplitude", 1.0f }, { { 1, 110, 127 } } },
        { { "FilterEGVelocityToAmplitude", 0.5f }, { { 1, 110, 63 } } },
    };

    for (const auto& [input, expected] : cases)
    {
        auto index = p->getParameterTable().getParameterIDFromName (input.first);
        EXPECT_EQ (set (index, input.second), expected) << input.first << " at " << input.second;
    }
}

TEST_F (ParameterToMidi, PresetWordsFollowTheValues)
{
    auto octave = p->getParameterTable().getParameterIDFromName ("VCO1Octave");
    // Preset words are indexed by structure ID, not by parameter ID: VCO1Octave is parameter 53
    // but word 90.
    auto octaveWord = (size_t) p->getParameterTable().getStructureID (octave);

    // The word holds the plain option index. One third of the maximum 3 is stored as 1, while the
    // controller for the same change carries 32.
    for (auto [v, word] : { std::pair { 1.0f / 3.0f, 1 }, { 2.0f / 3.0f, 2 }, { 1.0f, 3 }, { 0.0f, 0 } })
    {
        set (octave, v);
        EXPECT_EQ (p->getCurrentPreset().getWord (octaveWord), word);
    }

    // A float parameter stores its 14-bit word instead: 0.25 * 16383 is 4095.75, cut to 4095. Word
    // 18 is the structure ID of parameter 0.
    set (0, 0.25f);
    EXPECT_EQ (p->getCurrentPreset().getWord (18), 4095);
    set (0, 1.0f);
    EXPECT_EQ (p->getCurrentPreset().getWord (18), 16383);
}

TEST_F (ParameterToMidi, TheChannelFollowsTheInstrumentsInputChannel)
{
    // The setting counts channels from 0, so "3" means channel 4 and an empty text, read as 0,
    // means channel 1. "20" is past the range and still ends on channel 16, the same as "15".
    for (auto [setting, channel] : { std::pair { "15", 16 }, { "20", 16 }, { "", 1 }, { "3", 4 } })
    {
        p->getSettings().setValue ("MIDI_CH_IN", setting);
        // Gives anything the new setting posts to the message thread time to be handled before the
        // next send.
        testsupport::runMessageLoopFor (30);
        // Back to 0 first, so that the 1.0 below is a change on every pass and not just on the
        // first.
        set (23, 0.0f);
        auto sent = set (23, 1.0f);
        ASSERT_EQ (sent.size(), 1u);
        EXPECT_EQ (std::get<0> (sent[0]), channel) << setting;
    }
}

TEST_F (ParameterToMidi, UnchangedBadAndSilentValues)
{
    set (0, 0.3f);
    // The first set() raised the flag, so it is lowered here to show what the repeat alone does.
    p->getFlags().setParametersChanged (false);
    EXPECT_TRUE (set (0, 0.3f).empty());
    EXPECT_FALSE (p->getFlags().haveParametersChanged()) << "an unchanged value is not a change";

    // Out-of-range and NaN values are clamped, never wrapped into another controller value.
    EXPECT_EQ (set (0, 1.7f), (std::vector<CC> { { 1, 28, 127 }, { 1, 60, 127 } }));
    EXPECT_EQ (set (0, -3.0f), (std::vector<CC> { { 1, 28, 0 }, { 1, 60, 0 } }));
    // Moves away from 0, because the NaN below is taken as 0 and would otherwise count as
    // unchanged and send nothing.
    set (0, 0.5f);
    EXPECT_EQ (set (0, std::numeric_limits<float>::quiet_NaN()), (std::vector<CC> { { 1, 28, 0 }, { 1, 60, 0 } }));
    EXPECT_EQ (p->getCurrentPreset().getWord (18), 0);

    p->getFlags().setParametersChanged (false);
    // 72 is the first index past the table. Nothing is sent for it, but the change flag still
    // rises.
    EXPECT_TRUE (set (72, 0.5f).empty());
    EXPECT_TRUE (p->getFlags().haveParametersChanged());
    EXPECT_TRUE (set (-1, 0.5f).empty());

    // With sending off the table, the preset word and the flag still change.
    {
        // The switch lasts as long as this object, so the inner braces end the silence before the
        // checks that follow.
        const QuorPluginAudioProcessor::ScopedMidiSending silent (false);
        p->getFlags().setParametersChanged (false);
        EXPECT_TRUE (set (0, 1.0f).empty());
    }
    EXPECT_EQ (p->getParameterTable().getHostValue (0), 1.0f);
    EXPECT_EQ (p->getCurrentPreset().getWord (18), 16383);
    EXPECT_TRUE (p->getFlags().haveParametersChanged());
    EXPECT_FALSE (set (0, 0.0f).empty()) << "sending is back on after the scope";
}

// The sending switch belongs to the thread that sets it: one thread turns it off over and over
// while the test thread keeps sending.
TEST_F (ParameterToMidi, SendingOffOnOneThreadNeverSilencesAnother)
{
    std::atomic<bool> stop { false };
    std::thread quietThread ([&]
    {
        while (! stop)
        {
            const QuorPluginAudioProcessor::ScopedMidiSending silent (false);
            juce::Thread::yield();
        }
    });

    // i % 2 alternates 1 and 0, so each pass is a real change, and parameter 23 answers a change
    // with a single message.
    for (int i = 1; i <= 200; ++i)
        ASSERT_EQ (set (23, (float) (i % 2)).size(), 1u) << i;

    stop = true;
    quietThread.join();
}

TEST_F (ParameterToMidi, EachChangeLeavesAsOneWrite)
{
    for (const auto& r : routes)
    {
        for (float v : { 1.0f, 0.25f })
        {
            set (r.id, v);
            // The four messages of an NRPN change or the two of a pair must go out together, so
            // that nothing can come between the parts of one value.
            EXPECT_EQ (ports->getNumWrites(), 1) << p->getParameterTable().getParameterName (r.id) << " at " << v;
        }
    }
}

TEST_F (ParameterToMidi, TheSameValueDeliveredAgainSendsNothing)
{
    // A fixed seed gives the same values on each run, so a failure can be repeated.
    juce::Random random (11);

    for (const auto& r : routes)
    {
        // k / steps lands on each whole real value: KeyboardTranspose gets the 25 values 0/24 to
        // 24/24, a float row just 0 and 1. The random values add points between them, and jmax
        // keeps the divisor above zero.
        auto steps = (int) p->getParameterTable().getMax (r.id) - (int) p->getParameterTable().getMin (r.id);
        std::vector<float> values;
        for (int k = 0; k <= steps; ++k)
            values.push_back ((float) k / (float) juce::jmax (1, steps));
        for (int i = 0; i < 100; ++i)
            values.push_back (random.nextFloat());

        for (auto v : values)
        {
            // The result is ignored, since this value may already be stored. Only the second
            // delivery is checked.
            set (r.id, v);
            p->getFlags().setParametersChanged (false);
            EXPECT_TRUE (set (r.id, v).empty()) << p->getParameterTable().getParameterName (r.id) << " at " << v;
            EXPECT_FALSE (p->getFlags().haveParametersChanged());
        }
    }
}

TEST_F (ParameterToMidi, AFloatRowSendsOnlyWhenItsWordChanges)
{
    // 0.25 gives 4095.75. The next float up still cuts to 4095 and sends nothing, while one more
    // 16383rd gives 4096 and sends both halves, 32 and 0.
    set (0, 0.25f);
    EXPECT_TRUE (set (0, std::nextafter (0.25f, 1.0f)).empty()) << "the same 14-bit word";
    EXPECT_EQ (set (0, 0.25f + 1.0f / 16383.0f).size(), 2u);
}

TEST_F (ParameterToMidi, OfTwoHostThreadsTheValueStoredLastIsSentLast)
{
    auto transpose = p->getParameterTable().getParameterIDFromName ("KeyboardTranspose");

    for (int round = 0; round < 200; ++round)
    {
        ports->clearSent();
        std::atomic<int> ready { 0 };
        auto writer = [&] (float value)
        {
            ++ready;
            // Each thread spins until both have arrived, so the two setParameter calls start as
            // close together as possible.
            while (ready.load() < 2) {}
            JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
            p->setParameter (transpose, value);
            JUCE_END_IGNORE_WARNINGS_GCC_LIKE
        };

        // The two positions are 7 apart modulo 25, so the values differ in every round: round 0
        // uses 0/24 and 7/24.
        std::thread a (writer, (float) (round % 25) / 24.0f), b (writer, (float) ((round + 7) % 25) / 24.0f);
        a.join();
        b.join();

        auto sent = sentControllers();
        // Two different values cannot both equal the stored one, so at least one of the calls must
        // send.
        ASSERT_FALSE (sent.empty());
        // KeyboardTranspose has step 1 and offset 0, so its controller value is the real value. If
        // storing and sending were not kept in one order, the last message could carry the value
        // that was overwritten.
        EXPECT_EQ (std::get<2> (sent.back()), (int) p->getParameterTable().getValue (transpose)) << round;
    }
}
