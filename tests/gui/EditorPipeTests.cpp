#include "EditorTestSupport.h"
#include "QuorEditorPipe.h"
#include "QuorFileWriter.h"
#include "RecordedProbeActions.h"

#include <sys/stat.h>

namespace
{
    /** An editor pipe in another process, until stop(). */
    class PeerProcess
    {
    public:
        PeerProcess()
        {
            stopFile.deleteFile();
            started = process.start (juce::StringArray { TEMBREL_EDITOR_PIPE_PEER, stopFile.getFullPathName() });
        }

        ~PeerProcess()    { stop(); }

        void stop()
        {
            QuorFileWriter::replaceWithText (stopFile, "stop");
            process.waitForProcessToFinish (10000);
        }

        bool started = false;

    private:
        juce::File stopFile = juce::File::createTempFile (".stop");
        juce::ChildProcess process;
    };

    struct EditorPipeProbe : EditorFixture {};

    bool probeOnce()
    {
        QuorEditorPipe standalone (PluginAudioProcessorEditor::editorPipeName);
        return standalone.probe();
    }
}

TEST (EditorPipe, AnEditorThatDoesNotServeThePipeLeavesItToTheOneThatDoes)
{
    QuorEditorPipe first (PluginAudioProcessorEditor::editorPipeName);
    ASSERT_TRUE (first.serve());

    {
        QuorEditorPipe second (PluginAudioProcessorEditor::editorPipeName);
        EXPECT_FALSE (second.serve());
    }

    EXPECT_TRUE (probeOnce());

    // Once the serving editor has gone, the next one takes the pipe over.
    QuorEditorPipe third (PluginAudioProcessorEditor::editorPipeName);
    EXPECT_FALSE (third.serve());
    first.disconnect();
    EXPECT_TRUE (third.serve());
    EXPECT_TRUE (probeOnce());
}

TEST (EditorPipe, TheFilesOfACrashedEditorAnswerNoProbe)
{
    EXPECT_FALSE (probeOnce()) << "no pipe at all";

    const auto path = QuorPipeConnection::getPipePath (PluginAudioProcessorEditor::editorPipeName);
    for (auto* suffix : { "_in", "_out" })
        ASSERT_EQ (::mkfifo ((path + suffix).toRawUTF8(), 0600), 0);

    EXPECT_FALSE (probeOnce()) << "nobody reads them";

    QuorEditorPipe next (PluginAudioProcessorEditor::editorPipeName);
    EXPECT_TRUE (next.serve()) << "the next editor takes them over";
    EXPECT_TRUE (probeOnce());
}

TEST (EditorPipe, WorksBetweenProcesses)
{
    QuorEditorPipe local (PluginAudioProcessorEditor::editorPipeName);

    {
        PeerProcess peer;
        ASSERT_TRUE (peer.started);
        // Wait until the peer reads its pipe: its files appear a moment before, when a server
        // starting here would still take them for abandoned ones.
        ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return probeOnce(); }, 20000));
        EXPECT_FALSE (local.serve());

        // Closing this process's editor takes nothing from the peer that serves the pipe.
        local.disconnect();
        EXPECT_TRUE (probeOnce());
        peer.stop();
    }

    EXPECT_FALSE (probeOnce());
    EXPECT_TRUE (local.serve());
}

TEST_F (EditorPipeProbe, TheStandalonesProbeFindsAnEditorOfAnotherProcessAndQuits)
{
    std::vector<juce::String> log;
    auto& e = openEditor();   // the standalone's own editor serves the pipe at first
    ASSERT_TRUE (e.servesEditorPipe());
    e.startProbingForPluginEditor (std::make_unique<RecordedProbeActions> (log));

    // Alone, it never finds itself.
    testsupport::runMessageLoopFor (2500);
    EXPECT_TRUE (log.empty());
    EXPECT_FALSE (e.servesEditorPipe());
   #if ! JUCE_WINDOWS
    EXPECT_FALSE (e.isTimerRunning (QuorPluginProcessorEditor::secondTimer)) << "with no pipe to keep, its tick has nothing to do";
   #endif

    PeerProcess peer;
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return ! log.empty(); }, 20000));
    ASSERT_EQ (log.size(), 2u);
    EXPECT_EQ (log[0], "Warning : Quor Tembrel|Editor Plug-in has been loaded,\n The Standalone will now quit.");
    EXPECT_EQ (log[1], "quit");
    EXPECT_FALSE (e.isTimerRunning (QuorPluginProcessorEditor::probeTimer));
}
