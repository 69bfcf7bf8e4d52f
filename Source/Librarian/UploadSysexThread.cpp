/*
 * Uploads preset files on a worker thread behind a progress window. runWithProgressWindow blocks
 * its caller until the worker ends or the user cancels, then returns the outcome that run()
 * stored.
 */
#include "UploadSysexThread.h"

UploadSysexThread::UploadSysexThread (juce::StringArray files, ShareTransport& t, juce::URL e)
    : juce::ThreadWithProgressWindow ("Sharing Presets...", true, true, cancelTimeoutMs, {}, nullptr),
      tempFiles (std::move (files)), transport (t), endpoint (std::move (e))
{
    addListener (this);
}

UploadSysexThread::~UploadSysexThread()
{
    // The worker uses this object's fields: it ends before they do.
    stopThread (cancelTimeoutMs);
    removeListener (this);
}

void UploadSysexThread::run()
{
    // The uploader reports progress and asks about cancelling through these two callbacks, both on
    // the worker thread.
    outcome = ShareUploader::uploadAll (transport, endpoint, tempFiles,
                                        { [this] (double done) { setProgress (done); },
                                          [this] { return threadShouldExit(); } });
}

ShareUploader::Outcome UploadSysexThread::runWithProgressWindow (ShareTransport& transport, const juce::URL& endpoint,
                                                                 const juce::StringArray& tempFiles)
{
    UploadSysexThread uploads (tempFiles, transport, endpoint);

    // False means the user cancelled, so whatever run() stored is passed over.
    if (! uploads.runThread (juce::Thread::Priority::normal))
        return ShareUploader::Outcome::cancelled;

    return uploads.getOutcome();
}
