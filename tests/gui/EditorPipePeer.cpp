// Another process's editor pipe, for the pipe tests: editor-pipe-peer <stop file>. Serves the
// pipe (or keeps trying to, while another editor serves it) until the stop file appears.
#include "PluginAudioProcessorEditor.h"
#include "QuorEditorPipe.h"

int main (int argc, char** argv)
{
    if (argc != 2)
        return 2;

    const juce::File stopFile (argv[1]);
    QuorEditorPipe pipe (PluginAudioProcessorEditor::editorPipeName);
    while (! stopFile.exists())
    {
        pipe.serve();
        juce::Thread::sleep (20);
    }

    return 0;
}
