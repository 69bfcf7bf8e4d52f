#pragma once

#include "MidiPortHandlerPorts.h"
#include "MidiPortHandlerWorker.h"
#include "QuorInterprocessConnection.h"
#include "TembrelPortHandlerNames.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The port-handler program: holds the MIDI ports for one plug-in instance and passes MIDI both
    ways. With no arguments, or "--pipe=<name>", it serves a pipe and ends when its keep-alive can
    no longer reach a plug-in (also when none ever joined); with the framework's child-process
    command line it is its plug-in's worker and ends with that connection. It opens no window. */
class MidiPortHandlerApplication  : public juce::JUCEApplication,
                                   private juce::Timer
{
public:
    static constexpr int keepAliveMs = 5000, keepAliveAfterQuitMs = 3000;

    MidiPortHandlerApplication() = default;

    const juce::String getApplicationName() override       { return "Tembrel MidiPortHandler"; }
    const juce::String getApplicationVersion() override    { return "0.9.3"; }
    bool moreThanOneInstanceAllowed() override             { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override                    { quit(); }
    void anotherInstanceStarted (const juce::String&) override {}

private:
    void servePipe (const juce::String& pipeName);
    void serveAsWorker (const juce::String& commandLine);

    /** Runs on the connection's thread, in either mode. */
    void handleMessage (const juce::MemoryBlock& payload);
    void reply (const juce::String& request, bool succeeded);
    bool sendToPlugin (const juce::ValueTree& message);
    bool sendPayload (const juce::MemoryBlock& payload);
    void timerCallback() override;

    const QuorPortHandlerNames names = tembrelPortHandlerNames();
    bool childProcessMode = false;
    std::unique_ptr<MidiPortHandlerPorts> ports;

    juce::CriticalSection linkLock;   // serialises sends, and keeps them off a link being made or closed
    std::unique_ptr<QuorInterprocessConnection> pipe;
    std::unique_ptr<MidiPortHandlerWorker> worker;
};
