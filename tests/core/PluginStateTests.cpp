/*
 * Saves and restores plugin state and checks what reaches the parameters, the active-instance ID
 * and the MIDI output. A state is a 420-byte preset dump followed by a record: four marker bytes,
 * a little-endian text length, XML that says whether the instance is active, and a zero byte.
 * Restoring applies the dump and then lets the record claim or release the active ID; either part
 * may be absent or damaged. restore() empties the record of sent messages first, so sentSysex()
 * afterwards shows that restore alone.
 */
#include "ProcessorFixture.h"

namespace
{
    struct PluginState : ProcessorFixture
    {
        static juce::MemoryBlock stateOf (PluginAudioProcessor& p)
        {
            juce::MemoryBlock state;
            p.getStateInformation (state);
            return state;
        }

        void restore (PluginAudioProcessor& p, const juce::MemoryBlock& state)
        {
            ports->clearSent();
            p.setStateInformation (state.getData(), (int) state.getSize());
        }

        // Keeps the order of sending and leaves out the controller messages, which
        // sentControllers() covers.
        std::vector<juce::MidiMessage> sentSysex() const
        {
            std::vector<juce::MidiMessage> result;
            for (const auto& m : ports->allSent())
                if (m.isSysEx())
                    result.push_back (m);
            return result;
        }
    };
}

TEST_F (PluginState, AFreshInstanceSavesTheBlankPresetAndItsRecord)
{
    auto p = make();
    auto state = stateOf (*p);
    // 420 bytes of dump, 8 of record header, 44 of text and the closing zero.
    ASSERT_EQ (state.getSize(), 473u);

    SysexReader blank;
    blank.fillMemoryFromPreset();
    // The dump half is compared with one built straight from an untouched SysexReader, so no
    // parameter default may leak into it.
    EXPECT_EQ (juce::MemoryBlock (state.getData(), 420), blank.getDump());

    // The marker, then 44 as a little-endian 32-bit number. The length leaves out the closing
    // zero, which therefore sits at 428 + 44 = 472.
    const juce::uint8 recordHeader[] = { 0x56, 0x43, 0x32, 0x21, 44, 0, 0, 0 };
    EXPECT_EQ (std::memcmp (state.begin() + 420, recordHeader, 8), 0);
    EXPECT_EQ (juce::String (state.begin() + 428, 44), "<PLUGINSETTINGS pluginInstanceIsActive=\"1\"/>");
    EXPECT_EQ (state[472], 0);
}

TEST_F (PluginState, ARestoredProjectLoadsAndSendsThePreset)
{
    juce::MemoryBlock saved;
    {
        // The inner scope destroys the saving instance first, so the second one restores without a
        // rival for the active ID.
        auto p = make();
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        p->setParameter (58, 1.0f);
        p->setParameter (0, 0.25f);
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
        saved = stateOf (*p);
    }

    auto p = make();
    restore (*p, saved);
    EXPECT_EQ (p->getParameterTable().getHostValue (58), 1.0f);
    // The value passes through a 14-bit word: 0.25 becomes 4095, which reads back as about
    // 0.24995, within one step.
    EXPECT_NEAR (p->getParameterTable().getHostValue (0), 0.25f, 1.0f / 16383.0f);
    EXPECT_TRUE (p->getFlags().isStateRestored());
    EXPECT_EQ (QuorPluginAudioProcessor::getActiveInstanceId(), p->getInstanceId());

    auto sysex = sentSysex();
    ASSERT_EQ (sysex.size(), 1u);
    ASSERT_EQ (sysex[0].getRawDataSize(), 420);
    EXPECT_EQ (sysex[0].getRawData()[3], 0x04);
    EXPECT_EQ (sysex[0].getRawData()[4], 0x05);
    // Each word takes three bytes from byte 23 on, and words 0 to 130 are compared. The header is
    // left out, as its bytes are set for sending and need not match the saved ones.
    EXPECT_EQ (std::memcmp (sysex[0].getRawData() + 23, saved.begin() + 23, 131 * 3), 0) << "the words the project saved";
    EXPECT_EQ (sentControllers().size(), 0u) << "parameters are loaded without control changes";
}

TEST_F (PluginState, ABareDumpIsSentWithoutClaimingTheActiveId)
{
    auto p = make();
    auto state = stateOf (*p);
    // Cuts the record off, so nothing in the state says whether the instance is active. The preset
    // goes out, but the ID stays unclaimed.
    state.setSize (420);
    restore (*p, state);
    EXPECT_EQ (sentSysex().size(), 1u);
    EXPECT_EQ (QuorPluginAudioProcessor::getActiveInstanceId(), -1);

    // An inactive instance takes the same state without sending anything.
    p->getFlags().setInstanceActive (false);
    restore (*p, state);
    EXPECT_TRUE (sentSysex().empty());
}

TEST_F (PluginState, AnInactiveRecordMakesTheInstanceInactive)
{
    auto other = make();
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    other->setParameter (58, 1.0f);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    other->getFlags().setInstanceActive (false);
    auto state = stateOf (*other);
    // "0" and "1" are equally long, so offsets and text length stay as they were.
    EXPECT_EQ (juce::String (state.begin() + 428, 44), "<PLUGINSETTINGS pluginInstanceIsActive=\"0\"/>");

    auto p = make();
    // The instance holds the ID before the restore, so the -1 below shows that the record made it
    // let go.
    QuorPluginAudioProcessor::setActiveInstanceId (p->getInstanceId());
    restore (*p, state);
    EXPECT_FALSE (p->getFlags().isInstanceActive());
    EXPECT_EQ (QuorPluginAudioProcessor::getActiveInstanceId(), -1);
    EXPECT_FALSE (p->getMidiPorts().hasOwnInput());
    EXPECT_FALSE (p->getMidiPorts().hasOwnOutput());
    EXPECT_EQ (p->getParameterTable().getHostValue (58), 1.0f) << "the preset still reaches the parameters";
    EXPECT_TRUE (ports->allSent().empty());
}

TEST_F (PluginState, ProToolsSkipsAPresetWithoutAName)
{
    host->proTools = true;
    auto p = make();
    SysexReader unnamed;
    // Word 97 belongs to parameter 58, whose maximum is 24. Had the preset been loaded, the host
    // value would be 1.0 and not the 0.0 checked below.
    unnamed.setWord (97, 24);
    unnamed.fillMemoryFromPreset();
    restore (*p, unnamed.getDump());
    EXPECT_FALSE (p->getFlags().isStateRestored());
    EXPECT_EQ (p->getParameterTable().getHostValue (58), 0.0f);
    EXPECT_TRUE (sentSysex().empty());
}

TEST_F (PluginState, AnythingElseIsRefusedWithoutACrash)
{
    auto p = make();
    auto good = stateOf (*p);
    juce::Random random (3);

    // Empty, far too short, one byte short, and the right length with nothing but zeros.
    std::vector<juce::MemoryBlock> bad { {}, juce::MemoryBlock (100, true), juce::MemoryBlock (419, true), juce::MemoryBlock (420, true) };
    auto brokenDump = good;
    // The top bit is set on one byte inside the dump, where sysex data has to be 7-bit.
    brokenDump[200] = (char) 0x90;
    bad.push_back (brokenDump);
    auto hugeRecordLength = good;
    // With the byte below, the length field reads 0x7f0000ff: about two billion, still positive as
    // an int, and far past the end of the data.
    hugeRecordLength[424] = (char) 0xff;
    hugeRecordLength[427] = (char) 0x7f;
    bad.push_back (hugeRecordLength);

    for (int i = 0; i < 300; ++i)
    {
        auto noise = good;
        // Lengths run from 400 to 599, so the cut can fall in the dump or the record, and growth
        // is filled with zeros. Eight bytes are then overwritten at random.
        noise.setSize ((size_t) random.nextInt ({ 400, 600 }), true);
        for (int flips = 0; flips < 8; ++flips)
            noise[(size_t) random.nextInt ((int) noise.getSize())] = (char) random.nextInt (256);
        bad.push_back (noise);
    }

    for (const auto& state : bad)
    {
        restore (*p, state);
        // A random state may still hold a valid dump, so refusal is not demanded. Whatever is
        // sent, though, has to be a valid preset dump.
        for (const auto& m : sentSysex())
            EXPECT_TRUE (PluginAudioProcessor::isValidPresetDump (m.getRawData(), (size_t) m.getRawDataSize()));
    }

    p->setStateInformation (nullptr, 473);
}

TEST_F (PluginState, AHostileRecordIsRefusedBeforeItIsParsed)
{
    auto p = make();
    auto dump = stateOf (*p);
    dump.setSize (420);

    auto withRecord = [&dump] (const juce::String& text)
    {
        auto state = dump;
        juce::MemoryOutputStream out (state, true);
        // Written in little-endian order, this gives the bytes 56 43 32 21 of the record marker.
        out.writeInt (0x21324356);
        // The length counts UTF-8 bytes, not characters, and leaves out the zero byte written
        // last.
        out.writeInt ((int) text.getNumBytesAsUTF8());
        out << text;
        out.writeByte (0);
        return state;
    };

    // The opening tag says inactive, so a record that is applied shows itself by switching the
    // instance off.
    const juce::String open = "<PLUGINSETTINGS pluginInstanceIsActive=\"0\">", close = "</PLUGINSETTINGS>";
    // Fills the gap between the tags with spaces until the text is exactly size bytes long; it is
    // all ASCII, so characters and bytes agree.
    auto padded = [&] (size_t size) { return open + juce::String::repeatedString (" ", (int) (size - open.length() - close.length())) + close; };

    struct Case { const char* what; juce::String record; bool applied; };
    // The cases pin both limits from each side. The root counts as a level, so 15 inner elements
    // make the 16 that pass and 16 make the 17 that fail; 65536 bytes pass and 65537 fail. The
    // huge number is accepted and leaves the instance active.
    const Case cases[] = {
        { "30,000 nested elements", open + juce::String::repeatedString ("<a>", 30000) + juce::String::repeatedString ("</a>", 30000) + close, false },
        { "100,000 elements never closed", open + juce::String::repeatedString ("<a>", 100000), false },
        { "17 levels", open + juce::String::repeatedString ("<a>", 16) + juce::String::repeatedString ("</a>", 16) + close, false },
        { "16 levels", open + juce::String::repeatedString ("<a>", 15) + juce::String::repeatedString ("</a>", 15) + close, true },
        { "64 KiB", padded (64 << 10), true },
        { "a byte more", padded ((64 << 10) + 1), false },
        { "a document type", "<!DOCTYPE x [<!ENTITY e \"&e;&e;\">]>" + open + "&e;" + close, false },
        { "a huge number", "<PLUGINSETTINGS pluginInstanceIsActive=\"99999999999\"/>", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // An applied case switches the instance off and clears the ID, so each case starts again
        // from an active one.
        p->getFlags().setInstanceActive (true);
        p->getFlags().setStateRestored (false);
        QuorPluginAudioProcessor::setActiveInstanceId (p->getInstanceId());

        restore (*p, withRecord (c.record));
        EXPECT_EQ (p->getFlags().isStateRestored(), true) << "the dump is applied in any case";
        // The ID is released where the record was both accepted and said "0". The huge number is
        // accepted as well but keeps the ID.
        EXPECT_EQ (QuorPluginAudioProcessor::getActiveInstanceId() == -1, c.applied && c.record.contains ("\"0\""));
        EXPECT_EQ (p->getFlags().isInstanceActive(), ! (c.applied && c.record.contains ("\"0\"")));
    }
}

TEST_F (PluginState, EditorsChooseTheActiveInstance)
{
    auto first = make();
    auto second = make();

    first->chooseActiveInstance();
    EXPECT_TRUE (first->getFlags().isInstanceActive());
    EXPECT_EQ (QuorPluginAudioProcessor::getActiveInstanceId(), first->getInstanceId());

    second->chooseActiveInstance();
    // The first instance still holds the ID, so the second stays inactive instead of taking over.
    EXPECT_FALSE (second->getFlags().isInstanceActive());

    first->chooseActiveInstance();
    EXPECT_TRUE (first->getFlags().isInstanceActive()) << "reopening the active instance's editor keeps it active";

    // Once the active instance is gone, the other one can take over.
    first.reset();
    // Destroying the holder frees the ID, and the same call that was turned down above now
    // succeeds.
    second->chooseActiveInstance();
    EXPECT_TRUE (second->getFlags().isInstanceActive());
    EXPECT_EQ (QuorPluginAudioProcessor::getActiveInstanceId(), second->getInstanceId());
    EXPECT_TRUE (second->getMidiPorts().hasOwnOutput()) << "it reopens its ports";
}

TEST_F (PluginState, ASoleInstanceMadeInactiveByItsProjectBecomesActiveAgain)
{
    auto p = make();
    p->setPluginActive (false);
    EXPECT_FALSE (p->getFlags().isInstanceActive());
    // No other instance holds the ID, so opening an editor is enough to undo the inactive state.
    p->chooseActiveInstance();
    EXPECT_TRUE (p->getFlags().isInstanceActive());
}

TEST_F (PluginState, TheFrameworksOwnPackedFormIsAcceptedToo)
{
    auto p = make();
    auto state = stateOf (*p);
    state.setSize (420);

    juce::XmlElement record ("PLUGINSETTINGS");
    record.setAttribute ("pluginInstanceIsActive", 0);
    juce::MemoryBlock packed;
    // JUCE writes the same marker, length and closing zero, but puts an XML declaration before the
    // element.
    juce::AudioProcessor::copyXmlToBinary (record, packed);   // with the XML declaration JUCE 7 writes
    // 53 is the size of the plugin's own record, 8 + 44 + 1. A longer one confirms that the
    // declaration is there, so the restore has to read past it.
    ASSERT_GT (packed.getSize(), 53u);
    state.append (packed.getData(), packed.getSize());

    restore (*p, state);
    EXPECT_FALSE (p->getFlags().isInstanceActive());
    EXPECT_TRUE (p->getFlags().isStateRestored());
}

TEST_F (PluginState, EveryWord130ComesBackAndEverySavedDumpIsSevenBit)
{
    // Values below 0x80, values with bit 7 set and values wider than a byte, since header byte 4
    // can carry no more than seven of the bits.
    for (int word130 : { 0x00, 0x03, 0x7f, 0x80, 0xc8, 0xff, 0x1234, 0xffff })
    {
        SCOPED_TRACE (word130);

        // An incoming dump carries the word whole in its triple; its header byte 4 stays 7-bit.
        SysexReader incoming;
        incoming.setPresetName ("Word 130");
        // Gives parameter 58 a value other than its starting 0, so the comparison at the end
        // cannot pass on an unloaded preset.
        incoming.setWord (97, 7);
        incoming.setWord (130, (juce::uint16) word130);
        // The checksum is computed before the dump is filled, so that the dump already contains
        // it.
        incoming.ComputePresetChecksum();
        incoming.fillMemoryFromPreset();
        auto dump = incoming.getDump();
        // No tested value has 6 in its low seven bits, so a reader that took word 130 from the
        // header would fail the check below.
        dump[4] = 0x06;

        auto source = make();
        restore (*source, dump);
        ASSERT_EQ (source->getCurrentPreset().getWord (130), word130);

        auto state = stateOf (*source);
        ASSERT_EQ (state.getSize(), 473u);
        auto* bytes = static_cast<const juce::uint8*> (state.getData());
        EXPECT_TRUE (PluginAudioProcessor::isValidPresetDump (bytes, 420));
        // 0xc8 is saved as 0x48 and 0x1234 as 0x34. The dump stays valid, and the full word comes
        // back from its triple.
        EXPECT_EQ (bytes[4], word130 & 0x7f) << "the low byte itself wherever it is 7-bit";

        auto target = make();
        restore (*target, state);
        EXPECT_EQ (target->getCurrentPreset().getWords(), source->getCurrentPreset().getWords());
        EXPECT_EQ (target->getParameterTable().getHostValue (58), source->getParameterTable().getHostValue (58));
        EXPECT_EQ (sentSysex().size(), 1u) << "the restored sound reaches the instrument";
    }
}

TEST_F (PluginState, ASavedStateCarriesACurrentChecksum)
{
    auto source = make();
    // Changes a word after the preset was set up: 0.3 stores 4914 in word 18, so a checksum from
    // before the change would no longer bring the sum to 0.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    source->setParameter (0, 0.3f);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    auto state = stateOf (*source);

    // A triple holds 4, 6 and 6 bits, highest first. 0x1234 is stored as 0x01, 0x08 and 0x34: 4096
    // + 512 + 52 = 4660.
    auto savedWord = [&] (int i) { return (juce::uint16) ((state[23 + 3 * i] & 0x0f) << 12 | state[24 + 3 * i] << 6 | state[25 + 3 * i]); };
    juce::uint16 sum = 0;
    for (int i = 0; i < 132; ++i)
        sum = (juce::uint16) (sum + savedWord (i));
    EXPECT_EQ (sum, 0) << "the words as saved sum to 0";

    auto target = make();
    restore (*target, state);
    // Covers all 132 words, so loading may not alter any of them, the checksum included.
    for (int i = 0; i < 132; ++i)
        EXPECT_EQ (target->getCurrentPreset().getWord ((size_t) i), savedWord (i)) << i;
}
