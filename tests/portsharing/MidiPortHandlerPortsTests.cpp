/*
 * Tests MidiPortHandlerPorts against ports held in memory, so that opens can fail and devices can
 * come and go on demand. PortsUnderTest joins the handler to a FlakyPorts and collects in toPlugin
 * the trees the handler passes on. A test sets the fake's names, its number of failures or its
 * outputsGone flag, calls the handler, then reads back the attempts, the live inputs, the started
 * input and the text of what was sent.
 */
#include <gtest/gtest.h>

#include "MidiPortHandlerPorts.h"
#include "PortSharing/QuorPortSharingMessages.h"

#include <mutex>

using Messages = QuorPortSharingMessages;

namespace
{
    /** Ports in memory whose opens fail a given number of times first. Keeps count of the open
        attempts and of the ports alive, and of what reached the outputs. */
    struct FlakyPorts final : QuorMidiPortSystem
    {
        struct Input final : QuorMidiInputPort
        {
            Input (FlakyPorts& s, juce::String n, juce::MidiInputCallback& c) : system (s), name (n), callback (c)   { ++system.liveInputs; }
            ~Input() override                       { --system.liveInputs; }
            // started is a plain pointer that the destructor leaves alone, and stop() clears it
            // whichever input it is called on. For it to be right, the handler has to stop an
            // input before destroying it, and stop the old one before starting the new.
            void start() override                   { system.started = this; }
            void stop() override                    { system.started = nullptr; }
            juce::String getName() const override   { return name; }

            FlakyPorts& system;
            juce::String name;
            juce::MidiInputCallback& callback;
        };

        struct Output final : QuorMidiOutputPort
        {
            Output (FlakyPorts& s, juce::String n) : system (s), name (n)  {}
            // Records even while outputsGone is set, so an empty list means that the handler
            // passed nothing on.
            void sendMessageNow (const juce::MidiMessage& m) override  { system.sent.add (name + ": " + juce::String::toHexString (m.getRawData(), m.getRawDataSize())); }
            juce::String getName() const override  { return name; }
            bool isDeviceGone() const override     { return system.outputsGone; }

            FlakyPorts& system;
            juce::String name;
        };

        juce::StringArray getInputNames() override    { return names; }
        juce::StringArray getOutputNames() override   { return names; }

        std::unique_ptr<QuorMidiInputPort> openInput (int index, juce::MidiInputCallback& callback) override
        {
            // The index goes into the name because two ports may share one: with "X", "Y", "X" the
            // last opens as "X #2".
            return mayOpen (index) ? std::make_unique<Input> (*this, names[index] + " #" + juce::String (index), callback) : nullptr;
        }

        std::unique_ptr<QuorMidiOutputPort> openOutput (int index) override
        {
            return mayOpen (index) ? std::make_unique<Output> (*this, names[index] + " #" + juce::String (index)) : nullptr;
        }

        bool mayOpen (int index)
        {
            ++attempts;
            // The range check comes first, so an index out of range uses up none of the failures.
            // With failuresLeft at 2 the countdown gives 1, 0 and -1: two failed opens, then
            // success from the third on.
            return juce::isPositiveAndBelow (index, names.size()) && --failuresLeft < 0;
        }

        juce::StringArray names;
        int failuresLeft = 0, attempts = 0, liveInputs = 0;
        bool outputsGone = false;
        Input* started = nullptr;
        juce::StringArray sent;
    };

    struct PortsUnderTest
    {
        PortsUnderTest (juce::StringArray names)
        {
            system->names = names;
            // The handler was constructed while the fake still had no names, so it has to look
            // again.
            ports.rescanMidiPorts();
        }

        // The order of the members matters: ports takes system, and its lambda uses toPlugin and
        // the lock, so it stands last and is destroyed first.
        std::shared_ptr<FlakyPorts> system = std::make_shared<FlakyPorts>();
        std::vector<juce::ValueTree> toPlugin;
        std::mutex toPluginLock;
        MidiPortHandlerPorts ports { system, [this] (const juce::ValueTree& m) { const std::lock_guard<std::mutex> g (toPluginLock); toPlugin.push_back (m); } };
    };
}

TEST (MidiPortHandlerPorts, OpensPortsByTheirNumberedNamesAndRescansForNewOnes)
{
    PortsUnderTest p ({ "X", "Y", "X" });

    EXPECT_TRUE (p.ports.openMidiOut ("X 2"));
    p.ports.sendMessageNow (juce::MidiMessage::controllerEvent (1, 7, 100));
    EXPECT_EQ (p.system->sent, juce::StringArray ({ "X #2: b0 07 64" }));

    EXPECT_FALSE (p.ports.openMidiIn ("Z"));
    p.system->names.add ("Z");   // a device that came after the last rescan
    EXPECT_TRUE (p.ports.openMidiIn ("Z"));
    ASSERT_NE (p.system->started, nullptr);
    EXPECT_EQ (p.system->started->getName(), "Z #3");
}

TEST (MidiPortHandlerPorts, AnOpenIsTriedForAboutASecondThenFailsWithThePortClosed)
{
    PortsUnderTest p ({ "Quor Tembrel" });
    ASSERT_TRUE (p.ports.openMidiIn ("Quor Tembrel"));
    ASSERT_TRUE (p.ports.openMidiOut ("Quor Tembrel"));

    p.system->attempts = 0;
    p.system->failuresLeft = 5;   // a device that comes free after a while
    EXPECT_TRUE (p.ports.openMidiIn ("Quor Tembrel"));
    EXPECT_EQ (p.system->attempts, 6);
    // One, not two: the input opened at the start of the test was destroyed when this one replaced
    // it.
    EXPECT_EQ (p.system->liveInputs, 1);

    p.system->attempts = 0;
    p.system->failuresLeft = 1000;   // one held elsewhere for good
    auto start = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (p.ports.openMidiIn ("Quor Tembrel"));
    // 101 attempts have 100 gaps between them, so 900 ms or more in total means at least 9 ms a
    // gap on average.
    EXPECT_EQ (p.system->attempts, 101);
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 900u);
    EXPECT_EQ (p.system->liveInputs, 0);
    EXPECT_EQ (p.system->started, nullptr);

    EXPECT_FALSE (p.ports.openMidiOut ("Quor Tembrel"));
    p.ports.sendMessageNow (juce::MidiMessage::controllerEvent (1, 7, 100));
    EXPECT_TRUE (p.system->sent.isEmpty());   // the old output went with the failed open
}

TEST (MidiPortHandlerPorts, InputMessagesGoToThePluginWithoutAChannel)
{
    PortsUnderTest p ({ "Quor Tembrel" });
    ASSERT_TRUE (p.ports.openMidiIn ("Quor Tembrel"));
    ASSERT_NE (p.system->started, nullptr);

    auto& callback = p.system->started->callback;
    callback.handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (4, 7, 100));
    const juce::uint8 partial[] { 0xf0, 0x04, 0x06 };
    callback.handlePartialSysexMessage (nullptr, partial, 3, 0.0);

    // Read without waiting, so both trees have to be there by the time the callbacks return.
    ASSERT_EQ (p.toPlugin.size(), 2u);
    EXPECT_TRUE (p.toPlugin[0].isEquivalentTo (Messages::createMidiMessage (juce::MidiMessage::controllerEvent (4, 7, 100))));
    EXPECT_FALSE (p.toPlugin[0].hasProperty (Messages::channel));
    EXPECT_TRUE (p.toPlugin[1].isEquivalentTo (Messages::createMidiMessagePartial (3)));
}

TEST (MidiPortHandlerPorts, AnOutputWhoseDeviceWentClosesAndThePluginHearsOfIt)
{
    PortsUnderTest p ({ "Quor Tembrel" });
    ASSERT_TRUE (p.ports.openMidiOut ("Quor Tembrel"));

    p.system->outputsGone = true;
    p.ports.sendMessageNow (juce::MidiMessage::controllerEvent (1, 7, 100));
    // Finds the output already closed, so it must neither reach the port nor bring a second
    // notice.
    p.ports.sendMessageNow (juce::MidiMessage::controllerEvent (1, 7, 101));
    EXPECT_TRUE (p.system->sent.isEmpty());
    ASSERT_EQ (p.toPlugin.size(), 1u) << "told once, as the output closed";
    EXPECT_TRUE (p.toPlugin[0].isEquivalentTo (Messages::createString ("openMidiOut-FAIL")));

    // The device is back: the plug-in's next opening (its device watch's) brings the output back.
    p.system->outputsGone = false;
    ASSERT_TRUE (p.ports.openMidiOut ("Quor Tembrel"));
    p.ports.sendMessageNow (juce::MidiMessage::controllerEvent (1, 7, 102));
    EXPECT_EQ (p.system->sent, juce::StringArray ({ "Quor Tembrel #0: b0 07 66" }));
}
